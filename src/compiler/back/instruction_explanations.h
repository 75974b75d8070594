#pragma once
// The sentence that explains an instruction in plain English, built from its mnemonic and
// two operand phrases, and the phrase that names one operand for a reader (a variable's
// name where a register or an address holds one). The code list, the optimiser's rebuilt
// comments and the memory view's row help all read them.

#include <string>
#include <string_view>

namespace pentavore {

class SourceCompiler;

// The explanation of an instruction; empty for a mnemonic that has none (the mnemonic is
// compared exactly). Op1 and Op2 are quoted unchanged. Detailed adds notes on the forms of
// the operands, read from Op1 and Op2 as operand texts.
std::string ExplainInstruction(std::string_view Mnemonic, std::string_view Op1, std::string_view Op2,
                               bool Detailed = false);

// The phrase for one operand text in the instruction text syntax; Scope is the scope its
// register was emitted in (empty: registers are not looked up). Raises error 1999 for an
// address or relative operand whose rest is neither a number nor a register.
std::string DescribeOperand(const SourceCompiler& Compiler, std::string_view Text, std::string_view Scope);

struct CodeEntry;
// The explanation of a code entry from the descriptions of its operands, as the optimiser
// rebuilds it after a change.
std::string ExplainEntry(const SourceCompiler& Compiler, const CodeEntry& Entry);

// An instruction text "MNEMONIC op1, op2" split into its mnemonic and operand texts.
struct InstructionTextParts {
  std::string Mnemonic, Op1, Op2;
};
InstructionTextParts SplitInstructionText(std::string_view Text);

}  // namespace pentavore
