// The console as programs and people use it: output of characters, numbers and typed
// cells, the key ring, echo, INT1 and the OS wake-up, and its buttons and dialogs.

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "app/sim_form.h"
#include "cpu/io_device_form.h"
#include "cpu/keyboard_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// A data memory of loose bytes by page and offset.
class FakeDataMemory : public DataCellReader {
 public:
  // The map's operator[] creates a missing byte as 0, so memory that was never put reads as zeros.
  uint8_t FetchMemoryByte(int16_t PageNo, int16_t Addr) override { return Bytes[{PageNo, Addr}]; }
  std::string ReadMemoryString(int16_t PageNo, int16_t Addr, bool) override {
    std::string text;
    // Addr is the cell's tag, so the text starts one byte later. It ends at the first zero, which
    // an unset byte also supplies.
    for (int16_t at = Addr + 1; Bytes[{PageNo, at}] != 0; ++at) text += static_cast<char>(Bytes[{PageNo, at}]);
    return text;
  }
  // The offset simply counts up and does not carry into the next page, so a cell across two pages
  // needs two calls.
  void Put(int16_t page, int16_t addr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t byte : bytes) Bytes[{page, addr++}] = byte;
  }
  std::map<std::pair<int16_t, int16_t>, uint8_t> Bytes;
};

// Records what the console asks of the interrupt windows and the OSes.
class FakeConnections : public ConsoleConnections {
 public:
  DataCellReader* DataMemoryOf(int16_t CPUNo, int16_t ProcessId) override {
    // The request is noted before the answer, so one that gets no memory is recorded too.
    MemoryRequests.push_back({CPUNo, ProcessId});
    return HasMemory ? &Memory : nullptr;
  }
  void TriggerInt1(int16_t CPUNo, int16_t ProcessId) override { Int1Requests.push_back({CPUNo, ProcessId}); }
  void InputDataAvailableNotification(int16_t CPUNo) override { Notified.push_back(CPUNo); }

  FakeDataMemory Memory;
  bool HasMemory = true;
  std::vector<std::pair<int16_t, int16_t>> MemoryRequests, Int1Requests;
  std::vector<int16_t> Notified;
};

class Console : public SimulatorFixture {
 protected:
  // Links and Device are both initialised before this body runs, whatever their place in the
  // class.
  Console() : Device(*Sim.IODeviceFrm) { Device.Connections = &Links; }

  // The process id is the record's position in the table. A runningCpu of -1 means it runs on no
  // CPU.
  int16_t AddProcess(const std::string& name, int16_t runningCpu = -1, int16_t kind = 0) {
    ProcessRecord record;
    record.InUse = true;
    record.ProcessName = name;
    record.RunningCPU = runningCpu;
    record.RecordKind = kind;
    Sim.ProcessTable.push_back(record);
    return static_cast<int16_t>(Sim.ProcessTable.size() - 1);
  }
  // The fifth argument changes its meaning with the flags after it: a character code with false,
  // the number itself with true and true, and the offset of a typed cell in page 1 with true
  // alone.
  void Write(int16_t code, int16_t pid = -1) { Device.OutputToDisplay(0, pid, 0, 0, code, false); }
  void WriteNumber(int16_t value) { Device.OutputToDisplay(0, -1, 0, 0, value, true, true); }
  void WriteCell(int16_t offset, int16_t pid = 0, int16_t cpu = 0) {
    Device.OutputToDisplay(cpu, pid, 1, 0, offset, true);
  }
  void Type(int16_t key) { Device.GetKeyPressedVal(key); }
  const std::string& Screen() const { return Device.OutputTextBox.Text(); }

  FakeConnections Links;
  IODeviceForm& Device;
};

TEST_F(Console, CharactersAndNumbersAreWrittenOneAfterTheOther) {
  Write('A');
  Write(10);
  Write('B');
  Write(13);
  WriteNumber(-5);
  Write(0xE9);
  // Code 10 becomes a carriage return and line feed, 13 stays a lone carriage return, and 0xE9 is
  // written as its two UTF-8 bytes.
  EXPECT_EQ(Screen(), "A\r\nB\r-5\xC3\xA9");
}

TEST_F(Console, EachItemCarriesThePrefixOfItsCpuAndProcess) {
  const int16_t pid = AddProcess("P1");
  Device.DisplayIdTagCheck.SetValue(1);
  for (char c : std::string("Hi")) Write(c, pid);
  Write('!');
  // An item is one call, so each letter of Hi gets its own prefix; without a process only the CPU
  // number is shown.
  EXPECT_EQ(Screen(), "0/P1: H0/P1: i0: !");
}

TEST_F(Console, WithNoOutputDisplayNothingIsWrittenAndWritingLaterGoesOnWhereItStopped) {
  Write('A');
  Device.StopDisplayCheck.SetValue(1);
  // B is dropped, not held back: it does not appear once output is allowed again.
  Write('B');
  EXPECT_EQ(Screen(), "A");
  Device.StopDisplayCheck.SetValue(0);
  Write('C');
  EXPECT_EQ(Screen(), "AC");
}

// Tags 1, 2 and 4 are words in the CPU's byte order: BIG stores the low byte first.
TEST_F(Console, TypedCellsShowTheirValueByTag) {
  const int16_t pid = AddProcess("P1");
  auto& memory = Links.Memory;
  memory.Put(1, 0, {2, 0x01, 0x2C});       // 300, high byte first
  memory.Put(1, 3, {1, 0xFF, 0xFE});       // -2
  memory.Put(1, 6, {4, 0x00, 0x01});       // true
  memory.Put(1, 9, {4, 0x00, 0x00});       // false
  memory.Put(1, 12, {3, 'a', 'b', 'c', 0});
  memory.Put(1, 17, {5, 7, 7});            // nothing
  for (int16_t offset : {0, 3, 6, 9, 12, 17}) {
    WriteCell(offset, pid);
    Write(' ');
  }
  // The two blanks at the end are the one after abc and the one after the cell with tag 5, which
  // writes nothing itself.
  EXPECT_EQ(Screen(), "300 -2 True False abc  ");
  EXPECT_EQ(Links.MemoryRequests.front(), (std::pair<int16_t, int16_t>{0, pid}));

  Device.ClearCommandButtonClick();
  // The same two bytes, 01 and 2C, now count the other way round: 44 * 256 + 1 is 11265.
  Sim.CPUTable[0].ByteOrder = 1;
  WriteCell(0, pid);
  EXPECT_EQ(Screen(), "11265");  // 0x2C01
}

TEST_F(Console, AWordAtTheEndOfAPageGoesOnInTheNextPage) {
  // A page has 256 bytes. The tag lies at 254 and the high byte at 255, so the low byte, 0x2A, has
  // to come from offset 0 of page 2.
  Links.Memory.Put(1, 254, {2, 0x00});
  Links.Memory.Put(2, 0, {0x2A});
  WriteCell(254);
  EXPECT_EQ(Screen(), "42");
}

TEST_F(Console, WithoutAProcessTheCpuWindowsMemoryIsRead) {
  Links.Memory.Put(1, 0, {2, 0, 9});
  WriteCell(0, -1, 0);
  EXPECT_EQ(Links.MemoryRequests.back(), (std::pair<int16_t, int16_t>{0, -1}));
  EXPECT_EQ(Screen(), "9");
}

TEST_F(Console, AnUnknownTagIsReportedAndNothingIsWritten) {
  // Prefixes are switched on so that one written before the tag was checked would be seen on the
  // screen.
  Device.DisplayIdTagCheck.SetValue(1);
  Links.Memory.Put(1, 7, {9});
  WriteCell(7);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Bad data type tag 9 at page 1, offset 7", 16, "Error 3000"}));
  EXPECT_EQ(Screen(), "");
}

TEST_F(Console, ACellWithNoMemoryBehindItIsReported) {
  Links.HasMemory = false;
  WriteCell(0);
  EXPECT_NE(Platform.LastNotice().Text.find("There is no data memory to read the value from"), std::string::npos);
  EXPECT_EQ(Screen(), "");
}

TEST_F(Console, ThirtyTwoKeysAreReadBackInOrder) {
  for (int16_t key = 65; key < 65 + 32; ++key) Type(key);
  std::string read;
  while (Device.InputDataValid) read += static_cast<char>(Device.GetInputData(0, -1, false));
  EXPECT_EQ(read, "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`");
}

TEST_F(Console, TheThirtyThirdKeyReplacesTheFirstAndTheOthersAreLost) {
  for (int16_t key = 1; key <= 33; ++key) Type(key);
  // The ring holds 32 keys, so key 33 lands on key 1. After that single read the ring counts as
  // empty, and keys 2 to 32 can no longer be read.
  EXPECT_EQ(Device.GetInputData(0, -1, false), 33);
  EXPECT_FALSE(Device.InputDataValid);
}

TEST_F(Console, EchoShowsPrintableKeysOnly) {
  Type('x');
  Type(7);
  // The echo belongs to the read, not to the typing: the third argument asks for it. Code 7 is
  // still returned but leaves no mark on the screen.
  EXPECT_EQ(Device.GetInputData(0, -1, true), 'x');
  EXPECT_EQ(Device.GetInputData(0, -1, true), 7);
  EXPECT_EQ(Screen(), "x");
}

TEST_F(Console, AKeyRequestsInt1ForEveryWaitingProcessFromEveryCpuInUse) {
  Sim.StartCpu();
  const int16_t waiting = AddProcess("P1");
  const int16_t running = AddProcess("P2", 0);
  const int16_t sharedOnCpu1 = AddProcess("P3", 1, 1);
  Sim.ProcessTable[waiting].InputAvailable = true;
  Type('k');
  // P1 runs nowhere and has its flag set, so both CPUs are asked on its behalf, and the key clears
  // the flag. P2, running with kind 0, gets no request. P3 has kind 1 and gets one from its own
  // CPU only, though this test never sets its flag.
  EXPECT_EQ(Links.Int1Requests, (std::vector<std::pair<int16_t, int16_t>>{{0, waiting}, {1, waiting}, {1, sharedOnCpu1}}));
  EXPECT_FALSE(Sim.ProcessTable[waiting].InputAvailable);
  EXPECT_TRUE(Links.Notified.empty());
  (void)running;

  // The first key notified nobody; with a blocking read pending, the next one notifies both CPUs.
  Device.BlockingIO = true;
  Type('l');
  EXPECT_EQ(Links.Notified, (std::vector<int16_t>{0, 1}));
}

TEST_F(Console, ClearEmptiesScreenAndRingButAWaitingReadStaysWaiting) {
  Write('A');
  Type('k');
  Device.BlockingIO = true;
  // Clearing and Initialise are opposites in what they keep: this one wipes the screen and leaves
  // BlockingIO set, while Initialise leaves the screen and resets BlockingIO. Both empty the ring.
  Device.ClearCommandButtonClick();
  EXPECT_EQ(Screen(), "");
  EXPECT_FALSE(Device.InputDataValid);
  EXPECT_TRUE(Device.BlockingIO);
  Write('B');
  EXPECT_EQ(Screen(), "B");
}

TEST_F(Console, InitialiseEmptiesTheRingAndForgetsTheWaitingRead) {
  Type('k');
  Device.BlockingIO = true;
  Write('A');
  Device.Initialise();
  EXPECT_FALSE(Device.InputDataValid);
  EXPECT_FALSE(Device.BlockingIO);
  EXPECT_EQ(Screen(), "A");
  Type('z');
  EXPECT_EQ(Device.GetInputData(0, -1, false), 'z');
}

TEST_F(Console, AKeyTypedInTheInputBoxIsSentAndShown) {
  Device.InputTextBoxKeyPress('q');
  EXPECT_EQ(Device.InputTextBox.Text(), "q");
  // Enter goes to the ring like any other key but is not added to the box.
  Device.InputTextBoxKeyPress(13);
  EXPECT_EQ(Device.InputTextBox.Text(), "q");
  EXPECT_EQ(Device.GetInputData(0, -1, false), 'q');
  EXPECT_EQ(Device.GetInputData(0, -1, false), 13);
}

TEST_F(Console, PrintingListsTheScreenWithLineNumbers) {
  Write('A');
  Write(10);
  Write('B');
  // The answer has to be queued before the click that asks for it.
  Platform.PrintAnswers.push_back(true);
  Device.PrintCommandClick();
  ASSERT_EQ(Platform.Printed.size(), 1u);
  const auto& lines = Platform.Printed[0].Pages[0].Lines;
  EXPECT_EQ(lines[0].Text, "     Console");
  // The listing's first screen line is at index 5, below the title. The line feed written above
  // splits the text, so B gets number 2.
  EXPECT_EQ(lines[5].Text, "     0001    A");
  EXPECT_EQ(lines[6].Text, "     0002    B");
}

TEST_F(Console, TheColourDialogStartsFromTheChosenColourAndChangesOnlyIt) {
  Device.FrgColourOption.SetValue(true);
  // The second answer, nullopt, is a cancelled dialog: the background stays at 0 and no notice
  // appears.
  Platform.ColourAnswers = {0x0000FF00, std::nullopt};
  Device.SetColourCommandClick();
  EXPECT_EQ(Platform.ColourRequests.back(), 0x00FFFFFFu);
  EXPECT_EQ(Device.OutputTextBox.ForeColour, 0x0000FF00u);
  Device.BkgColourOption.SetValue(true);
  Device.SetColourCommandClick();
  EXPECT_EQ(Platform.ColourRequests.back(), 0u);
  EXPECT_EQ(Device.OutputTextBox.BackColour, 0u);
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(Console, OnlyTheFontSizeCanBeChanged) {
  Platform.FontAnswers = {FontChoice{"Courier New", 16, true, false}, FontChoice{"Serif", 9, false, true}};
  Device.SetFontsCommandClick();
  EXPECT_EQ(Platform.FontRequests.back(), (FontChoice{"Courier New", 12, true, false}));
  EXPECT_EQ(Device.OutputTextBox.FontSize, 16);
  EXPECT_TRUE(Platform.Boxes.empty());
  // The second choice differs in name and italics, which brings the notice and is ignored, but its
  // size of 9 is still taken over. The first differed in size alone and passed silently.
  Device.SetFontsCommandClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Only the font size can be changed!", 48}));
  EXPECT_EQ(Device.OutputTextBox.FontSize, 9);
  EXPECT_EQ(Device.OutputTextBox.FontName, "Courier New");
  EXPECT_FALSE(Device.OutputTextBox.FontItalic);
}

TEST_F(Console, TheKeyboardOpensUnderTheConsolesLowerLeftCornerAndClosesWithIt) {
  KeyboardForm& keyboard = *Device.KeyboardFrm;
  Device.MoveTo(3000, 2000);
  Device.Show();
  Device.KbdCommandClick();
  EXPECT_TRUE(keyboard.Visible());
  EXPECT_EQ(keyboard.Left, 3000);
  // The lower edges line up: the keyboard's top is the console's top and height less the
  // keyboard's own height.
  EXPECT_EQ(keyboard.Top + keyboard.Height(), 2000 + Device.Height());
  EXPECT_EQ(Platform.WindowMoves.back(), "fore:Keyboard");

  Device.CloseCommandButtonClick();
  EXPECT_FALSE(keyboard.Visible());
  EXPECT_FALSE(Device.Visible());
}

TEST_F(Console, StayOnTopKeepsTheKeyboardOnTopToo) {
  Device.StayOnTopCheck.SetValue(1);
  EXPECT_EQ(Platform.WindowMoves, (std::vector<std::string>{"topmost:Console", "topmost:Keyboard"}));
}

}  // namespace
}  // namespace pentavore
