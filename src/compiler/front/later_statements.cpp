#include "compiler/front/source_compiler.h"

// The statements whose compilers are not part of the compiler yet. Each takes its keyword
// (or the word it starts with) as an unexpected symbol, so a program that uses one stops
// with error 3001; the look-aheads for calls and assignments find none.

namespace pentavore {

void StatementCompiler::CompileIf() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileFor() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileWhile() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileDo() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileSelectJumpTable() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileSelectChain() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileSubDeclaration(bool, bool) { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileRead() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileWrite(bool&) { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileBreak() { ReportUnexpectedSymbol(); }
void StatementCompiler::CompileContinue() { ReportUnexpectedSymbol(); }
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
bool StatementCompiler::IsAssignment() { return false; }

int16_t StatementCompiler::CompileAssignment() { return -1; }

bool StatementCompiler::CompileOsServiceStatement() { return false; }

std::string StatementCompiler::CompileExpression() {
  C.Cursor.NextToken();
  ReportUnexpectedSymbol();
  return {};
}

}  // namespace pentavore
