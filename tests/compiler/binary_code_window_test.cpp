// The binary code window as a person uses it: the dump of a program's bytes, the decoder
// stepping through an instruction with "-->", skipping, finding and going to a byte, and
// the counts behind the instruction statistics.

#include "compiler/window/binary_code_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "shell/platform.h"

namespace pentavore::testing {
namespace {

// Presses a button of the window each time the decoder waits for "-->", as a person does
// while the window waits: Action says what to press (by default "-->").
class StepPresser {
 public:
  StepPresser(FakePlatform& Platform, BinaryCodeForm& Window) : Window_(Window) {
    Ticker_.Attach(Platform);
    Ticker_.Tick = [this] {
      if (!Window_.GoCommand.Enabled()) return;
      Seen.push_back({Window_.OpCodeText.Text(), Window_.Opnd1Text.Text(), Window_.Opnd2Text.Text(),
                      Window_.AddressText.Text(), Window_.NextInstructionCommand.Enabled(),
                      Window_.SkipToNextCommand.Enabled()});
      // A test that never ends its waits fails rather than hangs.
      if (Seen.size() > 10) ADD_FAILURE() << "the decoder waited more than ten times";
      if (Action && Seen.size() <= 10)
        Action();
      else
        Press();
    };
    Ticker_.SetEnabled(true);
  }
  struct Fields {
    std::string Opcode, Opnd1, Opnd2, Address;
    bool NextEnabled, SkipEnabled;
  };
  std::vector<Fields> Seen;
  std::function<void()> Action;

 private:
  void Press() { Window_.GoCommand.RaiseClick(); }
  BinaryCodeForm& Window_;
  Timer Ticker_{"StepPresser", 1};
};

class BinaryCodeWindow : public CompilerFixture {
 protected:
  BinaryCodeWindow() { S.GeneratingCode = true; }

  BinaryCodeForm& Binary = Sim.BinaryCodeWindow();
  RichText& Data = Binary.BinaryCodeDataText;
  RichText& Addresses = Binary.BinaryCodeAddrText;

  void Emit(const char* Mnemonic, const char* Op1 = "", const char* Op2 = "") {
    ASSERT_GE(Compiler.Emitter.EmitInstruction(Mnemonic, Op1, Op2), 0) << Mnemonic;
  }
  int16_t CodeSize() const { return S.NextCodeAddress; }

  // Forty bytes: a four-byte instruction at 14 crosses the first line break.
  void ShowFortyBytes(bool UpdateTotal = true) {
    Emit("MOV", "#5", "R01");   // 0, 6 bytes
    Emit("ADD", "R01", "R02");  // 6, 5 bytes
    Emit("PSH", "R01");         // 11, 3 bytes
    Emit("PSH", "#7");          // 14, 4 bytes
    Emit("MOV", "#1", "R03");   // 18
    Emit("MOV", "#2", "R04");   // 24
    Emit("MOV", "#3", "R05");   // 30
    Emit("PSH", "R01");         // 36
    Emit("HLT");                // 39
    ASSERT_EQ(CodeSize(), 40);
    Binary.DisplayCodeData(UpdateTotal, CodeSize());
  }
  // The digits of bytes From to From + Count - 1 as the data box shows them, line breaks included.
  std::string DigitsOf(int From, int Count) const {
    const int start = Data.LineIndex(From / 16) + (From % 16) * 2;
    std::string digits;
    for (int at = start; static_cast<int>(digits.size()) < Count * 2; ++at)
      if (Data.Text()[static_cast<size_t>(at)] != '\r' && Data.Text()[static_cast<size_t>(at)] != '\n')
        digits += Data.Text()[static_cast<size_t>(at)];
    return digits;
  }
  std::string SelectedDigits() const {
    std::string digits;
    for (const char c : Data.SelText())
      if (c != '\r' && c != '\n') digits += c;
    return digits;
  }
  int Marked(const std::array<OptionButton, 5>& Group) const {
    for (size_t i = 0; i < Group.size(); ++i)
      if (Group[i].Value()) return static_cast<int>(i);
    return -1;
  }
  void Go(const std::string& Text) {
    Binary.GoToAddrText.SetText(Text);
    Binary.GoToAddrCommand.RaiseClick();
  }
  void Find(const std::string& Text) {
    Binary.FindInstAtAddrText.SetText(Text);
    Binary.FindInstCommand.RaiseClick();
  }
};

TEST_F(BinaryCodeWindow, TheDumpShowsSixteenBytesALineBesideTheirAddresses) {
  ShowFortyBytes();
  EXPECT_EQ(Addresses.Text(), "0000: \r\n0016: \r\n0032: \r\n");
  ASSERT_EQ(Data.LineCount(), 4);
  EXPECT_EQ(Data.LineLength(0), 32);
  EXPECT_EQ(Data.LineLength(1), 32);
  EXPECT_EQ(Data.LineLength(2), 16);
  EXPECT_EQ(Data.Text().substr(0, 12), "000000050101");  // MOV #5, R01
  EXPECT_EQ(Data.Text().substr(Data.Text().size() - 4), "2F\r\n");
  EXPECT_EQ(Binary.DumpLineCount, 3);
  EXPECT_EQ(Binary.CodeListVScrollBar.Max(), 3);
  EXPECT_EQ(Binary.CodeSizeText.Text(), "40");
  EXPECT_EQ(Binary.StartAddrText.Text(), "0");
  // The first instruction is decoded and shown at once.
  EXPECT_EQ(Binary.OpCodeText.Text(), "MOV");
  EXPECT_EQ(Binary.Opnd1Text.Text(), "#5");
  EXPECT_EQ(Binary.Opnd2Text.Text(), "R01");
  EXPECT_EQ(Binary.DecodePosition, 6);
  EXPECT_EQ(SelectedDigits(), DigitsOf(0, 6));
  EXPECT_TRUE(Binary.ResetCommand.Enabled());
}

TEST_F(BinaryCodeWindow, ASelectionAcrossALineBreakTakesTheBreakToo) {
  ShowFortyBytes();
  Find("14");  // PSH #7: bytes 14 and 15 end line 0, 16 and 17 begin line 1
  EXPECT_EQ(Data.SelStart(), 28);
  EXPECT_EQ(Data.SelLength(), 10);
  EXPECT_EQ(Data.SelText(), DigitsOf(14, 2) + "\r\n" + DigitsOf(16, 2));
  EXPECT_EQ(Binary.OpCodeText.Text(), "PSH");
  EXPECT_EQ(Binary.Opnd1Text.Text(), "#7");
  EXPECT_EQ(Binary.AddressText.Text(), "0014");
  EXPECT_EQ(Binary.DecodePosition, 18);
  EXPECT_EQ(Binary.CodeListVScrollBar.Value(), 1);
  // The selection lies before the caret the scroll bar left on line 1: the address box
  // follows its start.
  EXPECT_EQ(Addresses.SelStart(), Addresses.LineIndex(0));
}

TEST_F(BinaryCodeWindow, GoSelectsTheByteOrSaysWhyNot) {
  ShowFortyBytes();
  Go("24");
  EXPECT_EQ(Binary.CodeListVScrollBar.Value(), 1);
  EXPECT_EQ(Data.SelStart(), Data.LineIndex(1) + 16);
  EXPECT_EQ(Data.SelText(), DigitsOf(24, 1));
  Go("2.6");  // rounded to byte 3
  EXPECT_EQ(Data.SelStart(), 6);
  EXPECT_TRUE(Platform.Boxes.empty());

  struct Refusal {
    const char* Typed;
    Notice Expected;
  };
  const std::vector<Refusal> refusals = {
      {"40", {"Bad address range 2", 48}},      // after the last byte of the last line
      {"48", {"Bad address range 2", 48}},      // the empty line after the dump
      {"64", {"Bad address offset 64", 48}},    // no such line
      {"100000", {"Bad address offset 100000", 48}},
      {"abc", {"Numeric address is required", 48}},
      {"", {"Numeric address is required", 48}},
      {"-1", {"Positive numeric address is required", 48}},
      {"-100000", {"Positive numeric address is required", 48}},
  };
  for (const Refusal& refusal : refusals) {
    Platform.Boxes.clear();
    Go(refusal.Typed);
    EXPECT_EQ(Platform.Boxes, std::vector<Notice>{refusal.Expected}) << refusal.Typed;
    EXPECT_LE(Binary.CodeListVScrollBar.Value(), Binary.DumpLineCount) << refusal.Typed;
  }
}

TEST_F(BinaryCodeWindow, ASteppingDecodeWaitsAfterTheOpcodeAndEachOperand) {
  ShowFortyBytes();
  StepPresser presser(Platform, Binary);
  Binary.NextInstructionCommand.RaiseClick();  // ADD R01, R02 at 6
  ASSERT_EQ(presser.Seen.size(), 3u);
  EXPECT_EQ(presser.Seen[0].Opcode, "ADD");
  EXPECT_EQ(presser.Seen[0].Opnd1, "");
  EXPECT_EQ(presser.Seen[0].Address, "0006");
  EXPECT_EQ(presser.Seen[1].Opnd1, "R01");
  EXPECT_EQ(presser.Seen[1].Address, "0007");
  EXPECT_EQ(presser.Seen[2].Opnd2, "R02");
  EXPECT_EQ(presser.Seen[2].Address, "0009");
  for (const auto& seen : presser.Seen) EXPECT_FALSE(seen.NextEnabled || seen.SkipEnabled);
  // Idle again, the whole instruction shown.
  EXPECT_EQ(Binary.AddressText.Text(), "0006");
  EXPECT_EQ(Binary.DecodePosition, 11);
  EXPECT_EQ(SelectedDigits(), DigitsOf(6, 5));
  EXPECT_FALSE(Binary.GoCommand.Enabled());
  EXPECT_TRUE(Binary.NextInstructionCommand.Enabled());
  EXPECT_TRUE(Binary.SkipToNextCommand.Enabled());
  EXPECT_TRUE(Binary.StepGo);
  EXPECT_EQ(Marked(Binary.Opnd1Option), 1);
  EXPECT_EQ(Marked(Binary.Opnd2Option), 1);

  // An instruction without operands waits once.
  Find("36");
  presser.Seen.clear();
  Binary.NextInstructionCommand.RaiseClick();  // HLT at 39
  EXPECT_EQ(presser.Seen.size(), 1u);
  EXPECT_EQ(Binary.OpCodeText.Text(), "HLT");
}

TEST_F(BinaryCodeWindow, ResetDuringAWaitAbandonsTheDecode) {
  ShowFortyBytes();
  Binary.ResetCommand.RaiseClick();
  StepPresser presser(Platform, Binary);
  presser.Action = [this] { Binary.ResetCommand.RaiseClick(); };
  Binary.NextInstructionCommand.RaiseClick();  // MOV #5, R01 at 0: the first wait is reset
  ASSERT_EQ(presser.Seen.size(), 1u);
  EXPECT_EQ(presser.Seen[0].Opcode, "MOV");
  // Nothing more was written: the fields are as the reset left them.
  EXPECT_EQ(Binary.DecodePosition, 0);
  EXPECT_EQ(Binary.OpCodeText.Text(), "");
  EXPECT_EQ(Binary.Opnd1Text.Text(), "");
  EXPECT_EQ(Binary.AddressText.Text(), "0000");
  EXPECT_EQ(Marked(Binary.Opnd1Option), -1);
  EXPECT_FALSE(Binary.GoCommand.Enabled());
  for (const Button* on : {&Binary.NextInstructionCommand, &Binary.SkipToNextCommand, &Binary.SkipToPreviousCommand})
    EXPECT_TRUE(on->Enabled()) << on->Name();
  // The decoder goes on from the start.
  presser.Action = nullptr;
  Binary.NextInstructionCommand.RaiseClick();
  EXPECT_EQ(Binary.DecodePosition, 6);
  EXPECT_EQ(Binary.Opnd2Text.Text(), "R01");
}

// CPU 0's close while the decoder waits for "-->" ends the application: the wait returns
// at once, the decode writes nothing more, and the windows go only after it has returned.
TEST_F(BinaryCodeWindow, ClosingCpuZeroDuringAWaitEndsTheDecodeAndThenEveryWindowGoes) {
  ShowFortyBytes();
  Binary.ResetCommand.RaiseClick();
  bool closed = false, writtenAfterClose = false, windowGone = false;
  for (Control* field : std::initializer_list<Control*>{&Binary.AddressText, &Binary.OpCodeText, &Binary.Opnd1Text,
                                                        &Binary.GoCommand, &Binary.NextInstructionCommand,
                                                        &Binary.Opnd1Option[0]})
    field->Subscribe([&](Control&, Change) { writtenAfterClose = writtenAfterClose || closed; });
  Binary.Subscribe([&](Form::Event what) { windowGone = windowGone || what == Form::Event::Destroyed; });
  // The user closes CPU 0's window while the decoder waits, and says Yes to stopping.
  Timer closer{"Closer", 1};
  closer.Attach(Platform);
  closer.Tick = [&] {
    if (closed || !Binary.GoCommand.Enabled()) return;
    closed = true;
    closer.SetEnabled(false);
    Platform.ScriptAnswer(Answer::Yes);
    Cpu0.QueryClose();
    EXPECT_FALSE(windowGone) << "the windows went while the decoder still waited";
  };
  closer.SetEnabled(true);
  Binary.NextInstructionCommand.RaiseClick();  // MOV #5, R01 at 0 waits after its opcode
  ASSERT_TRUE(closed);
  EXPECT_FALSE(writtenAfterClose);
  EXPECT_TRUE(windowGone);
  EXPECT_EQ(Sim.Cpu(0), nullptr);
  EXPECT_EQ(Sim.CompilerUserFrm, nullptr);
  EXPECT_EQ(Sim.BinaryCodeFrm, nullptr);
}

TEST_F(BinaryCodeWindow, SkippingWalksTheCodeBothWays) {
  ShowFortyBytes();
  Binary.SkipToPreviousCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Start of code is reached", 48}));

  Binary.SkipToNextCommand.RaiseClick();  // ADD at 6
  Binary.SkipToNextCommand.RaiseClick();  // PSH R01 at 11
  EXPECT_EQ(Binary.CurrentInstructionAddress, 11);
  Binary.SkipToPreviousCommand.RaiseClick();
  EXPECT_EQ(Binary.CurrentInstructionAddress, 6);
  EXPECT_EQ(Binary.DecodePosition, 11);
  EXPECT_EQ(Binary.OpCodeText.Text(), "ADD");
  EXPECT_EQ(Binary.AddressText.Text(), "0006");
  EXPECT_EQ(SelectedDigits(), DigitsOf(6, 5));

  Platform.Boxes.clear();
  for (int i = 0; i < 7; ++i) Binary.SkipToNextCommand.RaiseClick();
  EXPECT_EQ(Binary.DecodePosition, 40);
  EXPECT_TRUE(Platform.Boxes.empty());
  Binary.NextInstructionCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"End of code reached", 16}));
}

TEST_F(BinaryCodeWindow, FindDecodesOnlyAtTheStartOfAnInstruction) {
  ShowFortyBytes();
  Find("18");
  EXPECT_EQ(Binary.OpCodeText.Text(), "MOV");
  EXPECT_EQ(Binary.Opnd1Text.Text(), "#1");
  EXPECT_EQ(Binary.AddressText.Text(), "0018");
  EXPECT_EQ(Binary.DecodePosition, 24);
  EXPECT_TRUE(Platform.Boxes.empty());

  const std::vector<std::pair<const char*, Notice>> refusals = {
      {"15", {"End of code reached", 48}},
      {"40", {"End of code reached", 48}},
      {"70000", {"End of code reached", 48}},
      {"x", {"Numeric value is required", 48}},
      {"-2", {"Value must be >= 0", 48}},
  };
  for (const auto& [typed, expected] : refusals) {
    Platform.Boxes.clear();
    Find(typed);
    EXPECT_EQ(Platform.Boxes, std::vector<Notice>{expected}) << typed;
    EXPECT_EQ(Binary.DecodePosition, 24) << typed;
  }
}

TEST_F(BinaryCodeWindow, AFailedDecodeStopsTheDecoderUntilAReset) {
  Emit("MOV", "#5", "R01");
  Emit("HLT");
  S.CodeBuffer[1].Code.Bytes[0] = 250;  // names no instruction
  Binary.DisplayCodeData(true, CodeSize());
  Binary.SkipToNextCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Style, 48);
  EXPECT_EQ(Binary.DecodePosition, -1);
  Binary.NextInstructionCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Bad instruction address", 16}));
  Binary.SkipToPreviousCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Bad instruction address ", 16}));
  Binary.ResetCommand.RaiseClick();
  EXPECT_EQ(Binary.DecodePosition, 0);
  Binary.SkipToNextCommand.RaiseClick();
  EXPECT_EQ(Binary.DecodePosition, 6);
}

TEST_F(BinaryCodeWindow, EachOperandMarksItsModeAndAGroupKeepsItsMark) {
  struct ModeCase {
    const char* Mnemonic;
    const char* Op1;
    int Button;
    const char* Shown;
  };
  // A relative distance marks the direct address; a relative register operand marks none.
  const std::vector<ModeCase> cases = {{"PSH", "#7", 0, "#7"},     {"PSH", "R01", 1, "R01"}, {"JMP", "100", 2, "100"},
                                       {"JMP", "@R03", 3, "@R03"}, {"JMP", "@100", 4, "@100"}, {"JEQ", "+5", 2, "+5"},
                                       {"JMP", "+R03", -1, "+R3"}};
  Emit("ADD", "R01", "R02");
  for (const ModeCase& c : cases) Emit(c.Mnemonic, c.Op1);
  Binary.DisplayCodeData(true, CodeSize());
  for (const ModeCase& c : cases) {
    Binary.SkipToNextCommand.RaiseClick();
    EXPECT_EQ(Marked(Binary.Opnd1Option), c.Button) << c.Mnemonic << " " << c.Op1;
    EXPECT_EQ(Binary.Opnd1Text.Text(), c.Shown);
    EXPECT_EQ(Binary.Opnd2Text.Text(), "");
    EXPECT_EQ(Marked(Binary.Opnd2Option), 1) << "operand 2 keeps the ADD's register mark";
  }
}

TEST_F(BinaryCodeWindow, TheBoxesAndTheScrollBarKeepToOneLine) {
  ShowFortyBytes();
  Binary.Show();
  Data.SetSelection(Data.LineIndex(2) + 5);
  Data.RaiseClick();
  EXPECT_EQ(Binary.CodeListVScrollBar.Value(), 2);
  EXPECT_EQ(Addresses.SelStart(), Addresses.LineIndex(2));
  EXPECT_EQ(Platform.Focused.back(), "BinaryCodeForm.BinaryCodeDataText");

  Binary.CodeListVScrollBar.SetValue(1);
  EXPECT_EQ(Addresses.SelStart(), Addresses.LineIndex(1));
  EXPECT_EQ(Data.SelStart(), Data.LineIndex(1));

  // Down in the address box moves the bar and the data box's caret with it; a letter does nothing.
  EXPECT_TRUE(Addresses.KeyDown(KeyCode::Down));
  EXPECT_EQ(Binary.CodeListVScrollBar.Value(), 2);
  EXPECT_EQ(Data.SelStart(), Data.LineIndex(2));
  EXPECT_FALSE(Addresses.KeyDown('A'));
  EXPECT_FALSE(Data.KeyDown(KeyCode::Delete));

  // Right at the end of a full data line goes on to the next line.
  Data.SetSelection(Data.LineIndex(0) + 32);
  EXPECT_TRUE(Data.KeyDown(KeyCode::Right));
  EXPECT_EQ(Binary.CodeListVScrollBar.Value(), 1);
  EXPECT_EQ(Addresses.SelStart(), Addresses.LineIndex(1));

  Binary.CodeListVScrollBar.DragThumb(2);
  EXPECT_EQ(Data.SelStart(), Data.LineIndex(2));
  Binary.CodeListVScrollBar.SetValue(50);  // kept within the dump
  EXPECT_EQ(Binary.CodeListVScrollBar.Value(), 3);
}

TEST_F(BinaryCodeWindow, AnEmptyDisplayKeepsTheDumpAndAResetEmptiesTheView) {
  ShowFortyBytes();
  const std::string dump = Data.Text();
  S.ProgramStartAddress = 12;
  Binary.DisplayCodeData(true, 0);
  EXPECT_EQ(Data.Text(), dump);
  EXPECT_EQ(Binary.CodeSizeText.Text(), "0");
  EXPECT_EQ(Binary.StartAddrText.Text(), "12");

  Binary.ResetCodeView();
  EXPECT_EQ(Data.Text(), "");
  EXPECT_EQ(Addresses.Text(), "");
  EXPECT_EQ(Binary.StartAddrText.Text(), "");
  EXPECT_EQ(Binary.CodeSizeText.Text(), "");
  for (const Button* off : {&Binary.NextInstructionCommand, &Binary.SkipToNextCommand,
                            &Binary.SkipToPreviousCommand, &Binary.ResetCommand})
    EXPECT_FALSE(off->Enabled()) << off->Name();
  Platform.Boxes.clear();
  Go("3");
  Find("0");
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(BinaryCodeWindow, TheCpuWindowDecodesAWholeProgramWithoutAView) {
  ShowFortyBytes();
  Binary.ResetCodeView();
  Binary.InitialiseCodeDataArea(CodeSize());
  std::vector<std::string> texts;
  bool skip = true;
  for (int16_t at = 0, length = 0; at >= 0 && at < CodeSize();) texts.push_back(Binary.DisassembleCode(at, length, skip, true));
  EXPECT_EQ(texts, (std::vector<std::string>{"MOV #5, R01", "ADD R01, R02", "PSH R01", "PSH #7", "MOV #1, R03",
                                             "MOV #2, R04", "MOV #3, R05", "PSH R01", "HLT"}));
  EXPECT_EQ(Data.Text(), "");
  EXPECT_TRUE(Platform.Boxes.empty());
}

// Every control that moves the decode, used while "DECODE NEXT INSTRUCTION" waits for "-->"
// after ADD's opcode, each started as a task as the application starts it: it is refused
// (the waiting decode goes on with "-->"), or it gives the waiting decode up as RESET does,
// or it does not touch the decode (GO). Either way the fields, the position and the
// highlight end up describing one instruction.
struct DecodeMoverCase {
  const char* Name;
  std::function<void(BinaryCodeForm&)> Act;
  // What the window shows once "-->" has been pressed while it is enabled.
  const char *Opcode, *Opnd1, *Opnd2, *Address;
  int16_t Position;
  int HighlightFrom, HighlightLength;  // length 0: the dump is empty
};
void PrintTo(const DecodeMoverCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DecodeMovers : public BinaryCodeWindow, public ::testing::WithParamInterface<DecodeMoverCase> {};

TEST_P(DecodeMovers, NeverMixTwoInstructions) {
  const DecodeMoverCase& c = GetParam();
  ShowFortyBytes();  // MOV #5, R01 is decoded: the next decode is ADD R01, R02 at 6
  Platform.Tasks().Start([this] { Binary.NextInstructionCommand.RaiseClick(); });
  Platform.Advance(10);
  ASSERT_TRUE(Binary.GoCommand.Enabled());
  ASSERT_EQ(Binary.OpCodeText.Text(), "ADD");
  Platform.Tasks().Start([&] { c.Act(Binary); });
  Platform.Advance(10);
  for (int press = 0; press < 5 && Binary.GoCommand.Enabled(); ++press) {
    Platform.Tasks().Start([this] { Binary.GoCommand.RaiseClick(); });
    Platform.Advance(10);
  }
  EXPECT_FALSE(Binary.GoCommand.Enabled());
  EXPECT_EQ(Platform.Tasks().WaitingCount(), 0u);
  EXPECT_EQ(Binary.OpCodeText.Text(), c.Opcode);
  EXPECT_EQ(Binary.Opnd1Text.Text(), c.Opnd1);
  EXPECT_EQ(Binary.Opnd2Text.Text(), c.Opnd2);
  EXPECT_EQ(Binary.AddressText.Text(), c.Address);
  EXPECT_EQ(Binary.DecodePosition, c.Position);
  if (c.HighlightLength > 0) EXPECT_EQ(SelectedDigits(), DigitsOf(c.HighlightFrom, c.HighlightLength));
}

INSTANTIATE_TEST_SUITE_P(
    WhileADecodeWaits, DecodeMovers,
    ::testing::Values(
        DecodeMoverCase{"Find",
                        [](BinaryCodeForm& w) {
                          w.FindInstAtAddrText.SetText("14");
                          w.FindInstCommand.RaiseClick();
                        },
                        "PSH", "#7", "", "0014", 18, 14, 4},
        DecodeMoverCase{"DecodeNextAgain", [](BinaryCodeForm& w) { w.NextInstructionCommand.RaiseClick(); }, "ADD",
                        "R01", "R02", "0006", 11, 6, 5},
        DecodeMoverCase{"SkipToNext", [](BinaryCodeForm& w) { w.SkipToNextCommand.RaiseClick(); }, "ADD", "R01", "R02",
                        "0006", 11, 6, 5},
        DecodeMoverCase{"SkipToPrevious", [](BinaryCodeForm& w) { w.SkipToPreviousCommand.RaiseClick(); }, "ADD", "R01",
                        "R02", "0006", 11, 6, 5},
        DecodeMoverCase{"Go",
                        [](BinaryCodeForm& w) {
                          w.GoToAddrText.SetText("30");
                          w.GoToAddrCommand.RaiseClick();
                        },
                        "ADD", "R01", "R02", "0006", 11, 6, 5},
        DecodeMoverCase{"Reset", [](BinaryCodeForm& w) { w.ResetCommand.RaiseClick(); }, "", "", "", "0000", 0, 0, 1},
        // A compilation or a code file loaded meanwhile shows its program from the start.
        DecodeMoverCase{"NewDisplay", [](BinaryCodeForm& w) { w.DisplayCodeData(false, 40); }, "MOV", "#5", "R01",
                        "0000", 6, 0, 6},
        // The last source tab closed.
        DecodeMoverCase{"EmptiedView", [](BinaryCodeForm& w) { w.ResetCodeView(); }, "", "", "", "0000", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Closing the window only hides it: the decode that waits goes on once it is shown again.
TEST_F(BinaryCodeWindow, ADecodeWaitsThroughTheWindowsCloseAndGoesOnWhenItIsShownAgain) {
  ShowFortyBytes();
  Binary.Show();
  Platform.Tasks().Start([this] { Binary.NextInstructionCommand.RaiseClick(); });
  Platform.Advance(10);
  Platform.Tasks().Start([this] { Binary.CloseCommand.RaiseClick(); });
  Platform.Advance(10);
  EXPECT_FALSE(Binary.Visible());
  EXPECT_TRUE(Binary.GoCommand.Enabled());
  Platform.Tasks().Start([this] { Sim.CompilerUserFrm->ShowCodeCommandClick(); });
  for (int press = 0; press < 5 && Binary.GoCommand.Enabled(); ++press) {
    Platform.Tasks().Start([this] { Binary.GoCommand.RaiseClick(); });
    Platform.Advance(10);
  }
  EXPECT_TRUE(Binary.Visible());
  EXPECT_EQ(Binary.Opnd2Text.Text(), "R02");
  EXPECT_EQ(Binary.DecodePosition, 11);
}

}  // namespace
}  // namespace pentavore::testing
