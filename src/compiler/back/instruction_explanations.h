#pragma once
// The sentence that explains an instruction in the code list, built from its mnemonic and
// the descriptions of its operands.

#include <string>
#include <string_view>

namespace pentavore {

class SourceCompiler;

// The explanation of an instruction; empty for a mnemonic that has none. Detailed adds
// notes on the operands' forms.
std::string ExplainInstruction(const SourceCompiler& Compiler, std::string_view Mnemonic, std::string_view Op1,
                               std::string_view Op2, bool Detailed = false);

}  // namespace pentavore
