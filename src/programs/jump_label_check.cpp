/*
 * Resolves the label a jump's text names: the opcode table tells whether the text is a jump, its
 * first operand is cut out, and the program's label table turns the name into a slot and address.
 */
#include "programs/jump_label_check.h"

#include <string>

#include "cpu/instruction_decoder.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {

std::string_view FirstOperandOf(std::string_view Instruction) {
  const size_t blank = Instruction.find(' ');
  if (blank == std::string_view::npos) return {};
  std::string_view operands = Instruction.substr(blank);
  const size_t comma = operands.find(',');
  // Without a comma the whole rest is taken: "JMP $loop" leaves " $loop", trimmed to "$loop".
  return SupportModule::TrimBlanks(operands.substr(0, comma));
}

JumpLabel IsJumpInstructionWithLabel(const OpcodeTableType& OpcodeTable, const ProgramLabelTable& Labels,
                                     std::string_view Instruction, int16_t BaseAddress, bool NoError) {
  JumpLabel result;
  const int16_t opcode = OpcodeTable.FindOpCode(MnemonicOf(Instruction));
  // An unknown mnemonic gives a negative index, which must not reach the table.
  if (opcode < 0 || OpcodeTable[opcode].JumpKind < 1) return result;
  std::string_view operand = FirstOperandOf(Instruction);
  // A conditional jump marked predicted taken names its label after the mark.
  if (!operand.empty() && operand.front() == '&') operand.remove_prefix(1);
  // A lone "&" is empty by now, so front() needs this second test.
  if (operand.empty() || operand.front() != '$') return result;
  result.IsJumpWithLabel = true;
  std::string label(operand.substr(1));
  int16_t address = -1;
  int16_t slot = 0;
  // With NoError, a failed lookup still reports a label jump, but with slot 0 and address -1;
  // LabelJumpIsGood recognises a lost label by that slot.
  if (Labels.IsValidProgramLabel(label, BaseAddress, &address, &slot)) {
    result.LabelIndex = slot;
    result.LogicalAddr = address;
  } else if (!NoError) {
    throw SimError(kBadJumpLabelError, std::string(operand) + " is not a valid jump instruction label");
  }
  return result;
}

}  // namespace pentavore
