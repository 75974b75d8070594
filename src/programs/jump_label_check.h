#pragma once
// A jump may name its target by a label of its own program: "JMP $loop". This finds the
// label such a jump names.

#include <cstdint>
#include <string_view>

#include "cpu/opcode_table.h"
#include "programs/program_label_table.h"

namespace pentavore {

inline constexpr int16_t kBadJumpLabelError = 5010;

// The label a jump names, when the instruction is a jump whose first operand begins with "$".
struct JumpLabel {
  bool IsJumpWithLabel = false;
  int16_t LabelIndex = 0;     // the label's slot; 0 when the program has no such label
  int16_t LogicalAddr = -1;   // the label's address in its program
};

// True for a jump (any jump kind) whose first operand begins with "$". Without such a
// label in the program at BaseAddress it raises 5010 ("$L is not a valid jump instruction
// label"), unless NoError.
JumpLabel IsJumpInstructionWithLabel(const OpcodeTableType& OpcodeTable, const ProgramLabelTable& Labels,
                                     std::string_view Instruction, int16_t BaseAddress, bool NoError = false);

// The first operand of an instruction text, without the blanks around it; empty when none.
std::string_view FirstOperandOf(std::string_view Instruction);

}  // namespace pentavore
