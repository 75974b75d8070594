#pragma once
// Building an instruction text from the choices of the instruction dialog, and the
// choices that show an instruction text again. Plain logic: the dialog reads its controls
// into these records and writes them back.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"

namespace pentavore {

inline constexpr int16_t kSourceValueNeededError = 5000;
inline constexpr int16_t kDestinationValueNeededError = 5001;
inline constexpr int16_t kSourceValueMissingError = 5002;
inline constexpr int16_t kDestinationValueMissingError = 5003;
inline constexpr int16_t kLabelNeedsDirectModeError = 5020;

// The eight addressing-mode options of one operand, in the order of the legal-mode mask:
// the four value modes, then the four register modes.
enum class ModeOption : int {
  None = -1,
  LiteralValue = 0,  // #v
  DirectMem = 1,     // v, or $label
  IndirectMem = 2,   // @v
  RelDirectMem = 3,  // +v, -v
  RegDirect = 4,     // r
  RelRegDirect = 5,  // +r, -r
  RegIndirect = 6,   // @r
  RelRegIndirect = 7 // +@r, -@r
};
inline constexpr int kModeOptions = 8;

// The operand mode of the instruction bytes that each option stands for.
inline constexpr std::array<int16_t, kModeOptions> kModeOfOption{0, 2, 4, 5, 1, 6, 3, 7};

// One operand side as the dialog shows it.
struct OperandChoice {
  bool ValueChosen = false;       // "Value" selected and enabled
  bool ValueBoxEnabled = true;
  std::string ValueText;          // as typed
  bool RegisterChosen = false;    // "Register" selected and enabled
  std::string RegisterText;       // the register list's entry: R00 .. R63, SP, SR or PC
  ModeOption ValueMode = ModeOption::None;     // the selected option of the four value modes
  ModeOption RegisterMode = ModeOption::None;  // the selected option of the four register modes
  bool Up = false;                // the relative register forms count down ("-")
};

struct InstructionChoice {
  std::string Mnemonic;
  int16_t Group = 0;
  OperandChoice Source, Destination;
  bool PredictTaken = false;  // a conditional jump's source carries "&"
};

struct ComposedInstruction {
  std::string Text;
  int16_t InstructionType = 0;
  int16_t InstBytes = 0;
};

// Whether a label (its "$" taken off, blanks trimmed in place) belongs to the program
// being edited.
using ProgramLabelCheck = std::function<bool(std::string& Label)>;

// The instruction text of the choices: the mnemonic, a blank, the source and ", " and the
// destination; a conditional jump marked predicted taken puts "&" in front of its source. Refuses with 5000 to 5003, 5010 and 5020; a value beyond 16 bits raises the
// overflow fault, a relative distance that is no decimal number the conversion fault.
ComposedInstruction ComposeInstruction(const InstructionChoice& Choice, const OpcodeTableType& OpcodeTable,
                                       const ProgramLabelCheck& IsProgramLabel);

// How the dialog shows one decoded operand: "Value" with its text, or "Register" with its
// number, and the mode option.
struct OperandShown {
  bool Present = false;
  bool IsRegister = false;
  int16_t RegisterNo = 0;  // 253 SP, 254 SR, 255 PC
  std::string ValueText;   // the value as written ("H1F" stays hexadecimal), or "$" and the label a jump names
  ModeOption Mode = ModeOption::None;
  bool Up = false;         // a relative register form counting down
};

OperandShown ShownOperand(const OperandFields& Operand);

// The position of a register in a dialog list: SP, SR and PC come first when the list
// carries them, then R00 onwards.
int RegisterListPosition(int16_t RegisterNo, bool SpecialsOnTop);

}  // namespace pentavore
