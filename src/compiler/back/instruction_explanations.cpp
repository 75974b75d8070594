#include "compiler/back/instruction_explanations.h"

namespace pentavore {

// No instruction has its sentence yet: the code list shows the caller's comments only.
std::string ExplainInstruction(const SourceCompiler&, std::string_view, std::string_view, std::string_view, bool) {
  return {};
}

}  // namespace pentavore
