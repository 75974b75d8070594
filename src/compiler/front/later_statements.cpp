#include "compiler/front/source_compiler.h"

// The statements whose compilers are not part of the compiler yet. Each takes its keyword
// (or the word it starts with) as an unexpected symbol, so a program that uses one stops
// with error 3001; the look-ahead for calls finds none, and no OS function is known inside
// expressions.

namespace pentavore {

void StatementCompiler::CompileSubDeclaration(bool, bool) { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileGuard() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileClassDeclaration() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileInstantiate() { ReportUnexpectedSymbol(); }

int16_t StatementCompiler::CompileCall() {
  ReportUnexpectedSymbol();
  return -1;
}

bool StatementCompiler::CompileAsmBlock() {
  ReportUnexpectedSymbol();
  return false;
}

bool StatementCompiler::IsCallStatement() { return false; }

bool StatementCompiler::CompileOsServiceStatement() { return false; }

bool StatementCompiler::CompileOsFunction(std::string&, int16_t&) { return false; }

}  // namespace pentavore
