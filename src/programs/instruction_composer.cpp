/*
 * Turns an operand choice for each side into instruction text with its type and byte count, and
 * turns a decoded operand back into such a choice. ComposeInstruction looks up the opcode to learn
 * whether a label or a prediction mark is allowed, has ComposeOperand check and write each side,
 * and then joins the parts. A refusal is thrown before any result is returned, so the caller never
 * gets half an instruction. Nothing is kept between calls.
 */
#include "programs/instruction_composer.h"

#include <algorithm>

#include "programs/jump_label_check.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

using SupportModule::TrimBlanks;

// The error numbers and messages of one side, so that ComposeOperand can serve source and
// destination with the same checks.
struct SideErrors {
  int16_t Missing;
  int16_t NotNumeric;
  const char* MissingText;
  const char* NotNumericText;
};

constexpr SideErrors kSourceErrors{kSourceValueMissingError, kSourceValueNeededError,
                                   "You need to supply a value for source operand",
                                   "Numeric value is required for source operand"};
constexpr SideErrors kDestinationErrors{kDestinationValueMissingError, kDestinationValueNeededError,
                                        "You need to supply a value for destination operand",
                                        "Numeric value is required for destination operand"};

// Bytes an operand adds: its mode byte and its data (a register or a distance take one).
int16_t OperandByteCount(ModeOption Option) {
  switch (Option) {
    case ModeOption::RegDirect:
    case ModeOption::RegIndirect:
    case ModeOption::RelDirectMem:
      return 2;
    default:
      return 3;
  }
}

// A relative distance is a sign and a decimal number. Its code holds it in one signed byte:
// a distance beyond -128..127 would jump elsewhere than the row shows, and is refused.
std::string RelativeText(std::string_view Value) {
  constexpr int kLowestDistance = -128;
  constexpr int kHighestDistance = 127;
  std::string text(Value);
  // An unsigned distance counts as positive: "5" becomes "+5". After this the first character is a
  // sign, which the substr(1) below relies on.
  if (text.empty() || (text.front() != '+' && text.front() != '-')) text.insert(0, "+");
  int16_t distance = 0;
  if (!SupportModule::ReadWholeNumber16(std::string_view(text).substr(1), distance)) throw ConversionFault();
  // The sign is applied before the range check because the range is lopsided: "-128" passes, while
  // "128" is refused.
  const int signedDistance = text.front() == '-' ? -distance : distance;
  if (signedDistance < kLowestDistance || signedDistance > kHighestDistance) throw OverflowFault();
  return text;
}

std::string ValueOperandText(ModeOption Mode, std::string_view Value) {
  switch (Mode) {
    case ModeOption::LiteralValue:
      return "#" + std::string(Value);
    case ModeOption::IndirectMem:
      return "@" + std::string(Value);
    case ModeOption::RelDirectMem:
      return RelativeText(Value);
    default:
      return std::string(Value);
  }
}

std::string RegisterOperandText(ModeOption Mode, const std::string& Register, bool Up) {
  const std::string sign = Up ? "-" : "+";
  switch (Mode) {
    case ModeOption::RegIndirect:
      return "@" + Register;
    case ModeOption::RelRegDirect:
      return sign + Register;
    case ModeOption::RelRegIndirect:
      return sign + "@" + Register;
    default:
      return Register;
  }
}

// Present stays false when a side adds nothing; Text and Mode then keep their defaults and must
// not be used.
struct ComposedOperand {
  bool Present = false;
  std::string Text;
  ModeOption Mode = ModeOption::None;
};

// A source value that is no number is a label for a jump: "$" and a label of the program.
void CheckLabelValue(std::string_view Value, const OperandChoice& Side, const ProgramLabelCheck& IsProgramLabel) {
  // Value must not be empty, which ComposeOperand has already ruled out. The label is a string of
  // its own because the check takes it by reference and may change it.
  std::string label(TrimBlanks(Value.substr(1)));
  // An empty check function accepts no label; calling it would throw. This test comes first, so an
  // unknown label in a wrong mode is reported as unknown.
  if (!IsProgramLabel || !IsProgramLabel(label))
    throw SimError(kBadJumpLabelError, std::string(Value) + " is not a valid jump instruction label");
  if (Side.ValueMode != ModeOption::DirectMem)
    throw SimError(kLabelNeedsDirectModeError, "Jump instruction label requires direct memory addressing mode selected");
}

ComposedOperand ComposeOperand(const OperandChoice& Side, const SideErrors& Errors, bool LabelsAllowed,
                               const ProgramLabelCheck& IsProgramLabel) {
  // A chosen value wins over a chosen register. The result stays absent if neither is chosen or
  // the chosen one has no mode.
  ComposedOperand operand;
  if (Side.ValueChosen) {
    const std::string_view value = TrimBlanks(Side.ValueText);
    if (value.empty()) {
      // An empty value is an error only while the box can be typed in; with the box disabled the
      // side simply has no operand.
      if (Side.ValueBoxEnabled) throw SimError(Errors.Missing, Errors.MissingText);
      return operand;
    }
    int16_t number = 0;
    // The parsed number only proves that the value is numeric. The operand is built from the text
    // as typed, so "H1F" stays hexadecimal.
    if (!SupportModule::ParseNumber16(value, number)) {
      if (!LabelsAllowed) throw SimError(Errors.NotNumeric, Errors.NotNumericText);
      CheckLabelValue(value, Side, IsProgramLabel);
    }
    // This follows the value checks, so bad text is refused even when no mode is selected.
    if (Side.ValueMode == ModeOption::None) return operand;
    operand = {true, ValueOperandText(Side.ValueMode, value), Side.ValueMode};
  } else if (Side.RegisterChosen && Side.RegisterMode != ModeOption::None) {
    operand = {true, RegisterOperandText(Side.RegisterMode, Side.RegisterText, Side.Up), Side.RegisterMode};
  }
  return operand;
}

}  // namespace

ComposedInstruction ComposeInstruction(const InstructionChoice& Choice, const OpcodeTableType& OpcodeTable,
                                       const ProgramLabelCheck& IsProgramLabel) {
  const int16_t opcode = OpcodeTable.FindOpCode(Choice.Mnemonic);
  // A negative opcode means the mnemonic was not found. It must not index the table, and the
  // instruction is then treated as no jump.
  const bool isJump = opcode >= 0 && OpcodeTable[opcode].JumpKind >= 1;
  const bool conditional = opcode >= 0 && OpcodeTable[opcode].JumpKind == static_cast<int16_t>(JumpKindType::Conditional);
  const ComposedOperand source = ComposeOperand(Choice.Source, kSourceErrors, isJump, IsProgramLabel);
  // Labels are never allowed here, even for a jump. Both sides are composed before either is
  // tested for presence, so a bad destination is refused even without a source.
  const ComposedOperand destination = ComposeOperand(Choice.Destination, kDestinationErrors, false, IsProgramLabel);

  // The count starts at 1 for the instruction without operands. With source "#5" and destination
  // "R01" it grows to 1 + 3 + 2 = 6.
  ComposedInstruction composed{Choice.Mnemonic, Choice.Group, 1};
  // Without a source there is no destination either.
  if (!source.Present) return composed;
  composed.Text += (Choice.PredictTaken && conditional ? " &" : " ") + source.Text;
  composed.InstBytes = static_cast<int16_t>(composed.InstBytes + OperandByteCount(source.Mode));
  if (!destination.Present) return composed;
  composed.Text += ", " + destination.Text;
  composed.InstBytes = static_cast<int16_t>(composed.InstBytes + OperandByteCount(destination.Mode));
  return composed;
}

OperandShown ShownOperand(const OperandFields& Operand) {
  OperandShown shown;
  shown.Present = Operand.Present;
  if (!Operand.Present) return shown;
  // The position of a mode in kModeOfOption is the value of its option: mode 6 stands at position
  // 5, RelRegDirect. A mode that is not in the table leaves None.
  const auto mode = std::find(kModeOfOption.begin(), kModeOfOption.end(), Operand.Mode);
  if (mode != kModeOfOption.end()) shown.Mode = static_cast<ModeOption>(mode - kModeOfOption.begin());
  shown.IsRegister = Operand.IsRegister;
  if (Operand.IsRegister) {
    shown.RegisterNo = RegisterNumberOf(Operand);
    shown.Up = Operand.Sign < 0;
  } else {
    // A jump keeps naming its label and a hexadecimal number stays hexadecimal; any other
    // value shows as its number.
    const std::string& written = Operand.Text.str();
    const bool keepsItsText = !written.empty() && (written.front() == '$' || written.front() == 'H');
    shown.ValueText = keepsItsText ? written : Operand.Val.str();
  }
  return shown;
}

// With the special registers on top, SP (253) is at 0, SR at 1 and PC at 2, which moves R00 to 3.
int RegisterListPosition(int16_t RegisterNo, bool SpecialsOnTop) {
  if (!SpecialsOnTop) return RegisterNo;
  return IsSpecialRegisterNo(RegisterNo) ? RegisterNo - kStackPointerRegister : RegisterNo + 3;
}

}  // namespace pentavore
