#include <algorithm>
#include <cstdlib>

#include "compiler/back/operand_texts.h"
#include "compiler/front/source_compiler.h"

// SELECT selector
//   CASE value [CASE value ...] statements
//   ...
//   [CASE ELSE statements]
// END SELECT
//
// Two ways to choose the statements: a chain of comparisons in source order, or (option
// 10) a jump table, when the CASE values are numbers in a row, or else a chain of the
// values sorted.

namespace pentavore {

namespace {
inline constexpr int16_t kCaseNotNumeric = 1111;

bool IsNumberImmediate(const std::string& Text) {
  return SupportModule::IsImmediateOperand(Text) && SupportModule::IsNumericOperand(Text.substr(1));
}
}  // namespace

// A group's statements run to the next CASE or to END; a last group may be empty.
bool StatementCompiler::CompileCaseGroup() {
  CompilerState& s = C.S;
  if (!C.Cursor.TakeKeyword("END")) CompileBlock("CASE", s.NestingLevel, "END");
  return s.TokenCursor >= 0 && s.TokenCursor < s.TokenCount &&
         s.TokenTable[static_cast<size_t>(s.TokenCursor)].Text == "END";
}

// Both strategies: the selector in a register, the clauses after the first CASE, and the
// exits of the groups patched to the end.
void StatementCompiler::CompileSelectStatement(SelectClauses Clauses) {
  VariableScopes& variables = C.Variables;
  C.Reporter.TraceStatement("SELECT");
  variables.PushScope("SELECT");
  const std::string selector = C.Expressions.CompileExpression();
  JumpList exits;
  if (C.Cursor.ExpectKeyword("CASE", true)) (this->*Clauses)(selector, exits);
  variables.FreeVariableAtLocation(selector);
  C.Emitter.BackpatchJumpList(exits, C.S.NextCodeAddress);
  C.Cursor.ExpectKeyword("SELECT", true);
  variables.PopScope();
}

void StatementCompiler::CompileSelectChain() { CompileSelectStatement(&StatementCompiler::ChainClauses); }
void StatementCompiler::CompileSelectJumpTable() { CompileSelectStatement(&StatementCompiler::TableClauses); }

void StatementCompiler::ChainClauses(const std::string& Selector, JumpList& Exits) {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CodeEmitter& emitter = C.Emitter;
  VariableScopes& variables = C.Variables;
  while (!cursor.AtLastToken()) {
    if (cursor.ExpectKeyword("ELSE")) {
      variables.PushScope("CASE ELSE");
      CompileBlock("END", s.NestingLevel);
      variables.PopScope();
      return;
    }
    variables.PushScope("CASE");
    JumpList matches;
    bool elseFollows = false;
    for (;;) {
      const std::string value = C.Expressions.CompileExpression();
      emitter.EmitInstruction("CMP", value, Selector, "Test for matching CASE entry");
      matches.Add(emitter.EmitInstruction("JEQ", "?"));
      variables.FreeVariableAtLocation(value);
      if (!cursor.ExpectKeyword("CASE")) break;
      elseFollows = cursor.ExpectKeyword("ELSE");
      if (elseFollows) break;
    }
    if (elseFollows) {
      // The values listed right before CASE ELSE skip its statements.
      variables.PopScope(true);
      variables.PushScope("CASE ELSE");
      CompileBlock("END", s.NestingLevel);
      emitter.BackpatchJumpList(matches, s.NextCodeAddress);
      variables.PopScope(true);
      return;
    }
    const int16_t noMatch = emitter.EmitInstruction("JNE", "?");
    emitter.BackpatchJumpList(matches, s.NextCodeAddress);
    const bool ended = CompileCaseGroup();
    variables.PopScope(true);
    if (!ended) Exits.Add(emitter.EmitInstruction("JMP", "?"));
    emitter.BackpatchJump(noMatch, s.NextCodeAddress);
    if (ended) return;
  }
}

// The groups come first, each ending in a jump to the end; the dispatch follows them.
void StatementCompiler::TableClauses(const std::string& Selector, JumpList& Exits) {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CodeEmitter& emitter = C.Emitter;
  CaseTable table;  // this statement's own: a SELECT inside keeps another
  const int16_t toDispatch = emitter.EmitInstruction("JMP", "?", {}, "Jump to jump table");
  int16_t otherwise = -1;
  while (!cursor.AtLastToken()) {
    if (cursor.ExpectKeyword("ELSE")) {
      otherwise = s.NextCodeAddress;
      CompileBlock("END", s.NestingLevel);
      break;
    }
    bool elseFollows = false;
    for (;;) {
      const CompiledOperand value = C.Expressions.CompileOperand();
      C.Variables.FreeVariableAtLocation(value.IndexText);
      if (!IsNumberImmediate(value.Text) || SupportModule::IsBinaryOperatorToken(cursor.PeekToken(1)))
        C.Reporter.ReportSyntaxError(kCaseNotNumeric, "CASE values must be numeric", false);
      else if (s.GeneratingCode)
        table.push_back({static_cast<int16_t>(SupportModule::ImmediateValue(value.Text)), s.NextCodeAddress});
      if (!cursor.ExpectKeyword("CASE")) break;
      elseFollows = cursor.ExpectKeyword("ELSE");
      if (elseFollows) break;
    }
    if (elseFollows) {
      otherwise = s.NextCodeAddress;
      CompileBlock("END", s.NestingLevel);
      for (CaseEntry& entry : table)
        if (entry.Address == otherwise) entry.Address = s.NextCodeAddress;
      break;
    }
    if (CompileCaseGroup()) {
      otherwise = s.NextCodeAddress;
      break;
    }
    Exits.Add(emitter.EmitInstruction("JMP", "?"));
  }
  Exits.Add(emitter.EmitInstruction("JMP", "?"));
  emitter.BackpatchJump(toDispatch, s.NextCodeAddress);
  DispatchThroughTable(table, Selector, otherwise);
}

// Values in a row index a table of jumps: the selector, less the first value, times 4
// (the size of a JMP) plus 4 is the distance from the relative jump to its entry. Other
// values, or a selector that is no register, are compared one by one.
void StatementCompiler::DispatchThroughTable(CaseTable& Table, const std::string& Selector,
                                             int16_t Default) {
  CodeEmitter& emitter = C.Emitter;
  std::stable_sort(Table.begin(), Table.end(),
                   [](const CaseEntry& a, const CaseEntry& b) { return a.Value < b.Value; });
  bool consecutive = !Table.empty() && SupportModule::IsRegisterOperand(Selector);
  for (size_t i = 1; consecutive && i < Table.size(); ++i)
    consecutive = Table[i].Value == Table[i - 1].Value + 1;
  auto number = [](int value) { return std::to_string(value); };
  auto defaultAddress = [&] { return Default == -1 ? C.S.NextCodeAddress : Default; };
  if (consecutive) {
    emitter.EmitInstruction("CMP", "#" + number(Table.back().Value), Selector);
    const int16_t above = emitter.EmitInstruction("JGT", "0", {}, "Default address");
    emitter.EmitInstruction("SUB", "#" + number(Table.front().Value), Selector, "Normalize table index");
    const int16_t below = emitter.EmitInstruction("JLT", "0", {}, "Default address");
    emitter.EmitInstruction("MUL", "#4", Selector, "Calculate jump table entry");
    emitter.EmitInstruction("ADD", "#4", Selector);
    // The table's jumps must keep their size and place: they are reached by distance.
    emitter.EmitInstruction("JMP", "+" + Selector, {}, "Find jump table entry", {}, {}, true);
    for (const CaseEntry& entry : Table)
      emitter.EmitInstruction("JMP", number(entry.Address), {}, "Jump table entry", {}, {}, true);
    emitter.BackpatchJump(below, defaultAddress());
    emitter.BackpatchJump(above, defaultAddress());
  } else {
    for (const CaseEntry& entry : Table) {
      emitter.EmitInstruction("CMP", "#" + number(entry.Value), Selector);
      emitter.EmitInstruction("JEQ", number(entry.Address));
    }
    emitter.EmitInstruction("JMP", number(defaultAddress()), {}, "Default address");
  }
}

}  // namespace pentavore
