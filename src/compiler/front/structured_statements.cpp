#include "compiler/front/source_compiler.h"

// The statements of structured programs are compiled by parts of their own; the
// dispatcher's rows reach them here.

namespace pentavore {

void StatementCompiler::CompileSubDeclaration(bool IsFunction, bool IsInline) {
  C.Routines.CompileSubDeclaration(IsFunction, IsInline);
}
int16_t StatementCompiler::CompileCall() { return C.Routines.CompileCall(); }
bool StatementCompiler::IsCallStatement() { return C.Routines.IsCallStatement(); }
void StatementCompiler::CompileGuard() { C.Guards.CompileGuard(); }
void StatementCompiler::CompileClassDeclaration() { C.Classes.CompileClassDeclaration(); }
void StatementCompiler::CompileInstantiate() { C.Classes.CompileInstantiate(); }
bool StatementCompiler::CompileAsmBlock() { return C.Assembler.CompileAsmBlock(); }
bool StatementCompiler::CompileOsServiceStatement() { return C.OsCalls.CompileOsServiceStatement(); }
bool StatementCompiler::CompileOsFunction(std::string& ResultText, int16_t& ResultVar) {
  return C.OsCalls.CompileOsFunction(ResultText, ResultVar);
}

}  // namespace pentavore
