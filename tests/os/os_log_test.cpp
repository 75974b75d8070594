// The OS activity log: stamped lines under the detail level, the clock and its texts, and
// CLEAR, SAVE... and PRINT....

#include <algorithm>
#include <fstream>
#include <sstream>

#include "os/os_fixture.h"
#include "support/scratch_folder.h"

namespace pentavore {
namespace {

using OSLog = OSFixture;

TEST_F(OSLog, TheDetailLevelDecidesWhichLinesAreWritten) {
  struct Case {
    int Chosen;
    std::vector<int> Written;  // of the levels 0 to 3
  };
  // A line is written when its level is not above the chosen one, so choice 2 keeps levels 0 to 2
  // and drops 3. The log is emptied for each case, or the lines of the case before would count
  // too.
  for (const Case& c : {Case{0, {0}}, Case{1, {0, 1}}, Case{2, {0, 1, 2}}, Case{3, {0, 1, 2, 3}}}) {
    Log.ClearLog();
    Log.LogDetailCombo.SetListIndex(c.Chosen);
    for (int level = 0; level <= 3; ++level) Log.WriteToLog(0, "level " + std::to_string(level), level);
    std::vector<std::string> expected;
    for (int level : c.Written) expected.push_back("[OS0: 00000000]: level " + std::to_string(level));
    EXPECT_EQ(LogLines(), expected) << "chosen " << c.Chosen;
  }
}

TEST_F(OSLog, ALineCarriesTheClockTheOSAndItsTickCount) {
  // 62 s carry into the minutes: 1 min 2 s and 7 ms, hence 02:01:02.007.
  Log.Clock.Set(26 * 3600000 + 62 * 1000 + 7);  // 26 h wraps to 02
  OS.TickCount = 123;
  Log.WriteToLog(0, "first");
  // The tick count is padded to eight digits, not cut to them: 123 gets five zeros, while nine
  // digits are written whole.
  OS.TickCount = 123456789;
  Log.WriteToLog(0, "second");
  EXPECT_EQ(Log.LogTextBox.Text(),
            "02:01:02.007 [OS0: 00000123]: first\r\n02:01:02.007 [OS0: 123456789]: second\r\n");
  Log.WriteSimpleToLog("plain");
  EXPECT_EQ(LogLines()[2], "plain");  // no stamp: the fixture's cut leaves short lines whole
}

TEST_F(OSLog, TheClockCountsTicksAndStartsAgainAfterItsLargestValue) {
  const int32_t start = Log.GetSystemUpTime();
  Platform.Advance(5);
  EXPECT_EQ(Log.GetSystemUpTime(), start + 5);
  // One tick past the largest value gives 0, not a negative time.
  Log.Clock.Set(LogClock::kLargest);
  Platform.Advance(1);
  EXPECT_EQ(Log.GetSystemUpTime(), 0);
  EXPECT_EQ(Log.WriteSystemTime(), "00:00:00.000");
}

TEST(LogClockText, TimesAreSplitWithTheHoursModulo24AndNegativePartsKeepTheirSign) {
  EXPECT_EQ(ClockText(25 * 3600000 + 61001), "01:01:01.001");
  EXPECT_EQ(OSLogForm::WriteTimeElapsed(1000, 62500), "00:01:01.500");
  EXPECT_EQ(OSLogForm::WriteTimeElapsed(26 * 3600000, 2 * 26 * 3600000), "02:00:00.000");
  // The difference is -61500 ms: no whole hour, then -1 min, -1 s and -500 ms, each part with its
  // own sign.
  EXPECT_EQ(OSLogForm::WriteTimeElapsed(62500, 1000), "00:-01:-01.-500");
}

TEST_F(OSLog, NewLinesGoToTheEndAndLeaveTheUsersSelectionAlone) {
  Log.WriteSimpleToLog("one");
  Log.WriteSimpleToLog("two");
  // Selects "ne" of "one"; appending at the end must neither move nor drop it.
  Log.LogTextBox.SetSelection(1, 2);
  Log.WriteSimpleToLog("three");
  EXPECT_EQ(Log.LogTextBox.Text(), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(Log.LogTextBox.SelStart(), 1);
  EXPECT_EQ(Log.LogTextBox.SelLength(), 2);
}

TEST_F(OSLog, SaveWritesTheLogAsOneQuotedItem) {
  ScratchFolder folder;
  Log.SaveCommand.RaiseClick();  // empty: no dialog
  EXPECT_TRUE(Platform.FileRequests.empty());

  Log.WriteSimpleToLog("A");
  Log.WriteSimpleToLog("B");
  const std::string path = (folder / "log.txt").string();
  // The answer has to be queued before the click that opens the dialog.
  Platform.ScriptSaveDialog(FileDialogChoice{path, 1});
  Log.SaveCommand.RaiseClick();
  ASSERT_EQ(Platform.FileRequests.size(), 1u);
  EXPECT_EQ(Platform.FileRequests[0].Filter, "Text (*.txt)|*.txt|All (*.*)|*.*");
  EXPECT_EQ(Platform.FileRequests[0].DefaultExt, ".txt");
  // Binary mode, so that the line breaks are compared exactly as they were written.
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  // The quotes enclose the log with its last line break; one more break ends the item.
  EXPECT_EQ(content.str(), "\"A\r\nB\r\n\"\r\n");

  Platform.ScriptSaveDialog(std::nullopt);  // a cancel stays silent
  Log.SaveCommand.RaiseClick();
  EXPECT_TRUE(Platform.Boxes.empty());
  // The folder "missing" was never made, so the file cannot be opened and the user is told the
  // path.
  Platform.ScriptSaveDialog(FileDialogChoice{(folder / "missing/log.txt").string(), 1});
  Log.SaveCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text, "Unable to save the log to " + (folder / "missing/log.txt").string());
}

TEST_F(OSLog, PrintAndClearWorkOnTheWholeLog) {
  Log.WriteSimpleToLog("A");
  Platform.PrintAnswers.push_back(true);
  Log.PrintCommand.RaiseClick();
  ASSERT_EQ(Platform.Printed.size(), 1u);
  Log.ClearCommand.RaiseClick();
  EXPECT_EQ(Log.LogTextBox.Text(), "");
}

// A long session's log takes a large room at once; CLEAR gives it back, and the log then
// fills and takes its room again as before.
TEST_F(OSLog, ClearGivesTheLogsRoomBack) {
  const std::string text(100, 'x');
  // A stamped line takes 132 characters (13 for the time, 17 for the OS and its ticks, 100 of
  // text, 2 for the break), so 7944 lines pass 1 MiB.
  const auto fill = [&] {
    while (Log.LogTextBox.TextLength() < (1 << 20)) Log.WriteToLog(0, text);
  };
  fill();
  ASSERT_GE(Log.LogTextBox.Text().capacity(), size_t{16} << 20);
  Log.ClearCommand.RaiseClick();
  EXPECT_EQ(Log.LogTextBox.Text(), "");
  EXPECT_LT(Log.LogTextBox.Text().capacity(), size_t{4} << 10);
  // An empty log still counts as one line.
  EXPECT_EQ(Log.LogTextBox.LineCount(), 1);
  fill();
  EXPECT_GE(Log.LogTextBox.Text().capacity(), size_t{16} << 20);
  const std::string& written = Log.LogTextBox.Text();
  // The text ends with a line break, and the empty line after it counts, hence the one more.
  EXPECT_EQ(Log.LogTextBox.LineCount(), std::count(written.begin(), written.end(), '\n') + 1);
}

}  // namespace
}  // namespace pentavore
