#include <algorithm>
#include <array>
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

bool StartsOperator(const std::string& Token) {
  static constexpr std::array<std::string_view, 11> kOperators{"AND", "OR", "|", "&", "<", ">",
                                                                "=",   "-",  "+", "/", "*"};
  return std::find(kOperators.begin(), kOperators.end(), Token) != kOperators.end();
}
}  // namespace

// A group's statements run to the next CASE or to END; a last group may be empty.
bool StatementCompiler::CompileCaseGroup() {
  CompilerState& s = C.S;
  if (!C.Cursor.TakeKeyword("END")) CompileBlock("CASE", s.NestingLevel, "END");
  return s.TokenCursor >= 0 && s.TokenCursor < s.TokenCount &&
         s.TokenTable[static_cast<size_t>(s.TokenCursor)].Text == "END";
}

void StatementCompiler::CompileSelectChain() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CodeEmitter& emitter = C.Emitter;
  VariableScopes& variables = C.Variables;
  C.Reporter.TraceStatement("SELECT");
  variables.PushScope("SELECT");
  const std::string selector = C.Expressions.CompileExpression();
  std::vector<int16_t> exits{0};
  if (cursor.ExpectKeyword("CASE", true)) {
    std::vector<int16_t> matches{0};
    while (!cursor.AtLastToken()) {
      if (cursor.ExpectKeyword("ELSE")) {
        variables.PushScope("CASE ELSE");
        CompileBlock("END", s.NestingLevel);
        variables.PopScope();
        break;
      }
      variables.PushScope("CASE");
      bool elseFollows = false;
      for (;;) {
        const std::string value = C.Expressions.CompileExpression();
        emitter.EmitInstruction("CMP", value, selector, "Test for matching CASE entry");
        matches.push_back(emitter.EmitInstruction("JEQ", "?"));
        ++matches[0];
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
        emitter.BackpatchJumpList(matches.data(), s.NextCodeAddress);
        variables.PopScope(true);
        break;
      }
      const int16_t noMatch = emitter.EmitInstruction("JNE", "?");
      emitter.BackpatchJumpList(matches.data(), s.NextCodeAddress);
      matches.assign(1, 0);
      const bool ended = CompileCaseGroup();
      variables.PopScope(true);
      if (!ended) {
        exits.push_back(emitter.EmitInstruction("JMP", "?"));
        ++exits[0];
      }
      emitter.BackpatchJump(noMatch, s.NextCodeAddress);
      if (ended) break;
    }
  }
  variables.FreeVariableAtLocation(selector);
  emitter.BackpatchJumpList(exits.data(), s.NextCodeAddress);
  cursor.ExpectKeyword("SELECT", true);
  variables.PopScope();
}

void StatementCompiler::CompileSelectJumpTable() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CodeEmitter& emitter = C.Emitter;
  VariableScopes& variables = C.Variables;
  C.Reporter.TraceStatement("SELECT");
  variables.PushScope("SELECT");
  const std::string selector = C.Expressions.CompileExpression();
  std::vector<int16_t> exits{0};
  auto exitHere = [&] {
    exits.push_back(emitter.EmitInstruction("JMP", "?"));
    ++exits[0];
  };
  std::vector<CaseEntry> table;  // this statement's own: a SELECT inside keeps another
  if (cursor.ExpectKeyword("CASE", true)) {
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
        variables.FreeVariableAtLocation(value.IndexText);
        if (!IsNumberImmediate(value.Text) || StartsOperator(cursor.PeekToken(1)))
          C.Reporter.ReportSyntaxError(kCaseNotNumeric, "CASE values must be numeric", false);
        else if (s.GeneratingCode)
          table.push_back({static_cast<int16_t>(std::atoi(value.Text.c_str() + 1)), s.NextCodeAddress});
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
      exitHere();
    }
    exitHere();
    emitter.BackpatchJump(toDispatch, s.NextCodeAddress);
    DispatchThroughTable(table, selector, otherwise);
  }
  variables.FreeVariableAtLocation(selector);
  emitter.BackpatchJumpList(exits.data(), s.NextCodeAddress);
  cursor.ExpectKeyword("SELECT", true);
  variables.PopScope();
}

// Values in a row index a table of jumps: the selector, less the first value, times 4
// (the size of a JMP) plus 4 is the distance from the relative jump to its entry. Other
// values, or a selector that is no register, are compared one by one.
void StatementCompiler::DispatchThroughTable(std::vector<CaseEntry>& Table, const std::string& Selector,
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
    C.Variables.FreeVariableAtLocation(Selector);
    emitter.BackpatchJump(below, defaultAddress());
    emitter.BackpatchJump(above, defaultAddress());
  } else {
    for (const CaseEntry& entry : Table) {
      emitter.EmitInstruction("CMP", "#" + number(entry.Value), Selector);
      emitter.EmitInstruction("JEQ", number(entry.Address));
    }
    C.Variables.FreeVariableAtLocation(Selector);
    emitter.EmitInstruction("JMP", number(defaultAddress()), {}, "Default address");
  }
}

}  // namespace pentavore
