// The binary code window's decoder: what the window shows while an instruction is read,
// the wait for "-->" between its parts, and the commands that decode, skip, find and go.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "app/simulator.h"
#include "compiler/code_files/window_decoder.h"
#include "compiler/window/binary_code_form.h"
#include "programs/rounded_number.h"
#include "shell/number_text.h"
#include "shell/platform.h"
#include "shell/scoped_value.h"
#include "shell/sim_error.h"

namespace pentavore {

namespace {

constexpr int kBytesPerLine = 16;
// Operand modes 0 to 4 have a button of their own; a relative operand (5) marks the direct one.
constexpr int16_t kRelativeMode = 5;
constexpr int16_t kDirectModeButton = 2;

std::string AddressTextOf(int32_t Position) { return SupportModule::PaddedNumber(Position, 4); }

// A reset, a new program or the application's end while a decode waits: the decode gives
// up without showing more.
struct DecodeAbandoned {};

// A position typed in "GO" or "FIND", rounded; nothing when the text is no number. A
// number beyond 16 bits lies before or past every position of the code.
std::optional<int32_t> ReadTypedPosition(const std::string& Text) {
  try {
    if (const std::optional<int16_t> value = ReadRoundedNumber(Text)) return *value;
    return std::nullopt;
  } catch (const SimError&) {
    const std::string number(SupportModule::TrimBlanks(Text));
    const double value = std::nearbyint(std::strtod(number.c_str(), nullptr));
    return static_cast<int32_t>(std::clamp(value, -1.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
  }
}

}  // namespace

class BinaryCodeForm::DecodeSteps : public WindowDecodeSteps {
 public:
  DecodeSteps(BinaryCodeForm& Window, bool SkipIt, bool Silent) : Window_(Window), SkipIt_(SkipIt), Silent_(Silent) {}

  void OpcodeRead(int16_t Address, const std::string& Mnemonic) override {
    Window_.ShowOpcode(Address, Mnemonic, Silent_);
    if (!Window_.WaitForStepGo(SkipIt_)) throw DecodeAbandoned{};
  }
  void OperandRead(int Number, const WindowOperand& Operand) override {
    Window_.ShowOperand(Number, Operand.Position, Operand.Length, Operand.Text, Operand.Mode, SkipIt_, Silent_);
    if (!Window_.WaitForStepGo(SkipIt_)) throw DecodeAbandoned{};
  }

 private:
  BinaryCodeForm& Window_;
  bool SkipIt_, Silent_;
};

// ---------------------------------------------------------------------------
// The decoder and its effects on the window

std::string BinaryCodeForm::DisassembleCode(int16_t& Address, int16_t& Length, bool& SkipIt, bool Silent) {
  // Another decode that waits for "-->" would go on with this one's fields: it is given up.
  if (Waiting_) AbandonWaitingDecode();
  const int16_t start = Address;
  DecodeSteps steps(*this, SkipIt, Silent);
  try {
    std::string text = DecodeInstructionAt(Sim, CodeBytes, Address, Length, &steps);
    if (!text.empty() && !SkipIt) AddressText.SetText(AddressTextOf(start));
    return text;
  } catch (const DecodeAbandoned&) {
    // Nothing more is written; the position stays where the decode began.
    Address = start;
    return {};
  }
}

void BinaryCodeForm::ShowOpcode(int16_t Address, const std::string& Mnemonic, bool Silent) {
  if (!Silent) HighlightCodeBytes(Address, 1);
  OpCodeText.SetText(Mnemonic);
  Opnd1Text.SetText("");
  Opnd2Text.SetText("");
}

void BinaryCodeForm::ShowOperand(int Number, int16_t Start, int16_t Length, const std::string& Text, int16_t Mode,
                                 bool SkipIt, bool Silent) {
  if (!Silent) HighlightCodeBytes(Start, Length);
  if (!SkipIt) AddressText.SetText(AddressTextOf(Start));
  (Number == 1 ? Opnd1Text : Opnd2Text).SetText(Text);
  MarkMode(Number == 1 ? Opnd1Option : Opnd2Option, Mode);
}

// The relative register modes (6 and 7) have no button: the group shows none rather than
// the mode of an earlier operand.
void BinaryCodeForm::MarkMode(std::array<OptionButton, 5>& Group, int16_t Mode) {
  const int16_t button = Mode == kRelativeMode ? kDirectModeButton : Mode;
  if (button >= 0 && button < static_cast<int16_t>(Group.size())) {
    Group[static_cast<size_t>(button)].SetValue(true);
    return;
  }
  for (OptionButton& option : Group) option.SetValue(false);
}

// While a decode waits, "-->" is the way on; the commands that share the decoder's state wait.
void BinaryCodeForm::EnableStepping(bool Waiting) {
  GoCommand.SetEnabled(Waiting);
  NextInstructionCommand.SetEnabled(!Waiting);
}

bool BinaryCodeForm::WaitForStepGo(bool SkipIt) {
  if (!SkipIt) {
    if (Sim.Ending()) return false;
    const uint32_t generation = DecodeGeneration_;
    // Cleared before "-->" is enabled, so that a press as soon as it is enabled counts.
    StepGo = false;
    Waiting_ = true;
    SkipToNextCommand.SetEnabled(false);
    SkipToPreviousCommand.SetEnabled(false);
    EnableStepping(true);
    Sim.Host().WaitUntil([this, generation] { return StepGo || generation != DecodeGeneration_ || Sim.Ending(); });
    // The reset that abandoned the decode has put the buttons back already; at the
    // application's end the window is about to go and is left as it is.
    if (generation != DecodeGeneration_ || Sim.Ending()) return false;
    Waiting_ = false;
    SkipToNextCommand.SetEnabled(true);
    SkipToPreviousCommand.SetEnabled(true);
  }
  StepGo = true;
  EnableStepping(false);
  return true;
}

// The decode that waits for "-->" writes nothing more, and the decoder is idle again.
void BinaryCodeForm::AbandonWaitingDecode() {
  ++DecodeGeneration_;
  if (Waiting_) {
    Waiting_ = false;
    SkipToNextCommand.SetEnabled(true);
    SkipToPreviousCommand.SetEnabled(true);
  }
  StepGo = true;
  EnableStepping(false);
}

void BinaryCodeForm::ResetDecodePosition() {
  AbandonWaitingDecode();
  DecodePosition = 0;
  AddressText.SetText("0000");
  for (TextBox* field : {&OpCodeText, &Opnd1Text, &Opnd2Text}) field->SetText("");
  for (auto* group : {&Opnd1Option, &Opnd2Option})
    for (OptionButton& option : *group) option.SetValue(false);
  CodeListVScrollBar.SetValue(0);
  HighlightCodeBytes(0, 1);
}

// ---------------------------------------------------------------------------
// Decoding commands

// The one decode that waits. The application's end may come during its waits: the windows
// go once it has returned, here, unless something else is still on its way out.
void BinaryCodeForm::NextInstructionCommandClick() {
  {
    const ScopedCount underway(SteppingDecodes_);
    DecodeNextInstruction(false);
  }
  if (Sim.Ending()) Sim.ReleaseWindowsWhenIdle();  // may destroy this window: nothing may follow
}

void BinaryCodeForm::DecodeAtCurrentPosition() { DecodeNextInstruction(true); }

void BinaryCodeForm::DecodeNextInstruction(bool SkipIt) {
  // Its buttons are disabled while a decode waits: the waiting one goes on with "-->".
  if (Waiting_) return;
  if (DecodePosition == -1) {
    Sim.ShowMessage("Bad instruction address", MessageStyle::Critical);
    return;
  }
  if (DecodePosition >= CodeByteCount) {
    Sim.ShowMessage("End of code reached", MessageStyle::Critical);
    return;
  }
  const uint32_t generation = DecodeGeneration_;
  CurrentInstructionAddress = DecodePosition;
  AddressText.SetText(AddressTextOf(CurrentInstructionAddress));
  int16_t position = DecodePosition;
  int16_t length = 0;
  const std::string text = DisassembleCode(position, length, SkipIt);
  if (generation != DecodeGeneration_ || Sim.Ending()) return;
  DecodePosition = position;
  if (text.empty()) return;
  CodeListVScrollBar.SetValue(CurrentInstructionAddress / kBytesPerLine);
  HighlightCodeBytes(CurrentInstructionAddress, length);
}

std::optional<BinaryCodeForm::FoundInstruction> BinaryCodeForm::ScanInstructions(bool ByEnd, int32_t Target) {
  const RedrawPause frozen(BinaryCodeDataText);
  bool skip = true;
  for (int16_t position = 0; position >= 0 && position < CodeByteCount;) {
    const int16_t start = position;
    CurrentInstructionAddress = start;
    int16_t length = 0;
    if (DisassembleCode(position, length, skip, true).empty()) return std::nullopt;
    const int32_t reached = ByEnd ? position : start;
    if (reached == Target) return FoundInstruction{start, position};
    // Positions only grow: once past the target, no instruction can meet it.
    if (reached > Target) break;
  }
  Sim.ShowMessage("End of code reached", MessageStyle::Exclamation);
  return std::nullopt;
}

void BinaryCodeForm::ShowFoundInstruction(const FoundInstruction& Instruction) {
  DecodePosition = Instruction.End;
  CodeListVScrollBar.SetValue(DecodePosition / kBytesPerLine);
  HighlightCodeBytes(Instruction.Start, Instruction.End - Instruction.Start);
  AddressText.SetText(AddressTextOf(Instruction.Start));
}

void BinaryCodeForm::SkipToPreviousCommandClick() {
  if (Waiting_) return;
  if (DecodePosition == -1) {
    Sim.ShowMessage("Bad instruction address ", MessageStyle::Critical);
    return;
  }
  if (CurrentInstructionAddress == 0) {
    Sim.ShowMessage("Start of code is reached", MessageStyle::Exclamation);
    return;
  }
  if (const auto found = ScanInstructions(true, CurrentInstructionAddress)) ShowFoundInstruction(*found);
}

void BinaryCodeForm::FindInstCommandClick() {
  if (BinaryCodeDataText.TextLength() == 0) return;
  const std::optional<int32_t> value = ReadTypedPosition(FindInstAtAddrText.Text());
  if (!value) {
    Sim.ShowMessage("Numeric value is required", MessageStyle::Exclamation);
    return;
  }
  if (*value < 0) {
    Sim.ShowMessage("Value must be >= 0", MessageStyle::Exclamation);
    return;
  }
  // The search takes the decoder over, as a reset does: a decode that waits for "-->" is
  // given up rather than finished with the found instruction's parts.
  AbandonWaitingDecode();
  if (const auto found = ScanInstructions(false, *value)) ShowFoundInstruction(*found);
}

void BinaryCodeForm::GoToAddrCommandClick() {
  if (BinaryCodeDataText.TextLength() == 0) return;
  const std::optional<int32_t> value = ReadTypedPosition(GoToAddrText.Text());
  if (!value) {
    Sim.ShowMessage("Numeric address is required", MessageStyle::Exclamation);
    return;
  }
  if (*value < 0) {
    Sim.ShowMessage("Positive numeric address is required", MessageStyle::Exclamation);
    return;
  }
  // The scroll bar keeps to the dump's lines; the highlight says when the byte is not there.
  CodeListVScrollBar.SetValue(*value / kBytesPerLine);
  HighlightCodeBytes(*value, 1);
}

}  // namespace pentavore
