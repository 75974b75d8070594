/*
 * Checks where an error report ends up and what message boxes do to windows that stay on top. A
 * report passes through Sim.ReportProgramError, and its number, the quiet flag and a running
 * compilation decide between a box, the compiler's progress text and silence. The StayOnTop tests
 * register one cache window in the simulator's table and read the moves the platform records. They
 * clear those moves after registering where only the later ones count.
 */
#include <gtest/gtest.h>

#include "cache/cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using ErrorReporter = SimulatorFixture;

TEST_F(ErrorReporter, NumbersOfZeroOrLessAreIgnoredAltogether) {
  // The hourglass is set beforehand because a report that is not ignored resets the pointer.
  Platform.SetMousePointer(MousePointer::Hourglass);
  Sim.ReportProgramError(0, "nothing");
  Sim.ReportProgramError(-3, "nothing");
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Hourglass);
}

TEST_F(ErrorReporter, SystemErrorsShowTheirNumberAndSourceInTheTitle) {
  Sim.ReportProgramError(2500, "Stack overflow, i.e. stack memory is full!");
  Sim.ReportProgramError(2500, "Could not write", "Save Error");
  // An empty source counts as none: the title has no dash after the number.
  Sim.ReportProgramError(2500, "Empty source", "");
  ASSERT_EQ(Platform.Boxes.size(), 3u);
  EXPECT_EQ(Platform.Boxes[0], (Notice{"Stack overflow, i.e. stack memory is full!", 16, "Error 2500"}));
  EXPECT_EQ(Platform.Boxes[1].Title, "Error 2500 - Save Error");
  EXPECT_EQ(Platform.Boxes[2].Title, "Error 2500");
}

TEST_F(ErrorReporter, QuietSystemErrorsShowNothingButStillResetThePointer) {
  Platform.SetMousePointer(MousePointer::Hourglass);
  Sim.ReportProgramError(1080, "Maximum code lines is exceeded!", "", true);
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
}

TEST_F(ErrorReporter, UnexpectedFaultsAskToBeReported) {
  // The quiet flag is set here too, yet the box appears: it silences system errors such as 1080,
  // not unexpected faults.
  Sim.ReportProgramError(6, "Overflow", "", true);
  EXPECT_EQ(
      Platform.LastNotice(),
      (Notice{"*** FOLLOWING SIMULATOR PROGRAM ERROR DETECTED: \"(6) Overflow\". PLEASE REPORT THIS ERROR!", 16}));
}

TEST_F(ErrorReporter, UnexpectedFaultsDuringACompilationGoIntoTheProgressBox) {
  auto& compiler = *Sim.CompilerUserFrm;
  // Set by hand, as no compilation really runs; this flag sends the report to the progress box.
  compiler.CompilingSourceCode = true;
  Sim.ReportProgramError(9, "Subscript out of range", "", true);
  EXPECT_TRUE(Platform.Boxes.empty());
  const auto& runs = compiler.ProgressTextBox[0]->Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(compiler.ProgressTextBox[0]->Text(),
            "\r\nCompiler encountered an unexpected error - Please report the following error: (9) Subscript out of "
            "range\r\n");
  // Of the three runs only the middle one is checked for colour and weight.
  EXPECT_EQ(runs[1].Colour, 0x0000FFu);
  EXPECT_TRUE(runs[1].Bold);
}

// The table finds a window by its handle, and the recorded moves name it by its caption, so both
// are set. It is shown because hidden windows are passed over.
class StayOnTop : public SimulatorFixture {
 protected:
  StayOnTop() {
    Cache.SetCaption("Cache");
    Cache.HWnd = 900;
    Cache.Show();
  }
  InstCacheForm Cache{Sim};
};

TEST_F(StayOnTop, MessageBoxLowersVisibleRegisteredWindowsAndPutsThemBack) {
  Sim.SetStayOnTop(1, Cache);
  Platform.WindowMoves.clear();
  Sim.ShowMessage("Hello", 64);
  EXPECT_EQ(Platform.WindowMoves, (std::vector<std::string>{"nottopmost:Cache", "topmost:Cache"}));
  EXPECT_FALSE(Sim.StayOnTop.Entries[0].WasTopMost);
}

TEST_F(StayOnTop, HiddenWindowsAreLeftAloneAndKeepTheirMark) {
  Sim.SetStayOnTop(1, Cache);
  // The mark is set by hand, so that a pass which wrongly cleared it would be noticed.
  Sim.StayOnTop.Entries[0].WasTopMost = true;
  Cache.Hide();
  Platform.WindowMoves.clear();
  Sim.ShowMessage("Hello", 64);
  Sim.ToggleStayOnTopWindows();
  EXPECT_TRUE(Platform.WindowMoves.empty());
  EXPECT_TRUE(Sim.StayOnTop.Entries[0].WasTopMost);
}

TEST_F(StayOnTop, TickingTwiceKeepsOneEntryAndTickingAgainAfterUntickTakesAnother) {
  Sim.SetStayOnTop(1, Cache);
  Sim.SetStayOnTop(1, Cache);
  EXPECT_EQ(Sim.StayOnTop.StayOnTopCount, 1);
  Sim.SetStayOnTop(2, Cache);  // greyed counts as unticked
  EXPECT_EQ(Sim.StayOnTop.Entries[0].HWnd, -1);
  // The freed entry is not reused while the table has room, so the count goes from 1 to 2.
  Sim.SetStayOnTop(1, Cache);
  EXPECT_EQ(Sim.StayOnTop.StayOnTopCount, 2);
}

TEST_F(StayOnTop, UntickingAWindowNeverRegisteredChangesNothing) {
  Sim.SetStayOnTop(0, Cache);
  EXPECT_TRUE(Platform.WindowMoves.empty());
  EXPECT_EQ(Sim.StayOnTop.StayOnTopCount, 0);
}

TEST_F(StayOnTop, AFullTableReusesFreedEntriesAndNeverWritesPastItsEnd) {
  // Each round uses up a fresh entry until the table is full; from then on the count stands still
  // and freed entries serve again.
  for (int i = 0; i < 40; ++i) {
    Sim.SetStayOnTop(1, Cache);
    Sim.SetStayOnTop(0, Cache);
  }
  EXPECT_EQ(Sim.StayOnTop.StayOnTopCount, StayOnTopTable::kCapacity);
  Sim.SetStayOnTop(1, Cache);
  int registered = 0;
  // Counts the entries holding the window's handle: the last tick must have found exactly one
  // place.
  for (const auto& entry : Sim.StayOnTop.Entries) registered += entry.HWnd == Cache.HWnd;
  EXPECT_EQ(registered, 1);
}

TEST_F(StayOnTop, ATogglePairSendsWindowsBackAndBringsThemForward) {
  Sim.SetStayOnTop(1, Cache);
  Platform.WindowMoves.clear();
  // The first call sends the window back and the second brings it forward, so calls have to come
  // in pairs.
  Sim.ToggleStayOnTopWindows();
  Sim.ToggleStayOnTopWindows();
  EXPECT_EQ(Platform.WindowMoves, (std::vector<std::string>{"back:Cache", "front:Cache"}));
}

TEST_F(StayOnTop, ReportingAnUnexpectedFaultLeavesTheMarksClear) {
  Sim.SetStayOnTop(1, Cache);
  // The report shows a box, which lowers and raises the window; no mark may remain afterwards.
  Sim.ReportProgramError(6, "Overflow");
  EXPECT_FALSE(Sim.StayOnTop.Entries[0].WasTopMost);
}

}  // namespace
}  // namespace pentavore
