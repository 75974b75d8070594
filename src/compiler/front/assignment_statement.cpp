/*
 * Decides whether a statement is an assignment and compiles it. IsAssignment looks ahead without
 * consuming tokens, while CompileAssignment reads the target, hands it to the expression compiler
 * as the destination and then updates the target's entry and the symbol table window. If no "="
 * turns up, it puts the cursor back and removes a variable declared just for this attempt.
 * Assigning one object to another also makes the target's members share the source's storage.
 */
#include "compiler/front/source_compiler.h"
#include "app/simulator.h"
#include "compiler/window/ast_form.h"
#include "compiler/window/symbol_table_form.h"

// name = expression
// name ( index ) = expression
// object . member [ ( index ) ] = expression

namespace pentavore {

namespace {
inline constexpr int16_t kNotAnArray = 1430;
}  // namespace

// The statement is an assignment when "=" follows the name, the name and a one-token
// index in brackets, or the name, "." and a member.
bool StatementCompiler::IsAssignment() {
  // The cursor stands before the name, so the name is token 1. In "a ( i ) = 5" the brackets are
  // tokens 2 and 4 and "=" is token 5; in "o . x = 5" it is token 4.
  const TokenCursor& cursor = C.Cursor;
  if (cursor.PeekToken(2) == "(" && cursor.PeekToken(4) == ")") return cursor.PeekToken(5) == "=";
  if (cursor.PeekToken(2) == ".") return cursor.PeekToken(4) == "=";
  return cursor.PeekToken(2) == "=";
}

void StatementCompiler::RecordReference(int16_t VarIndex) {
  // References are counted in the code pass alone, so the passes before it do not inflate the
  // count.
  if (C.S.GeneratingCode) C.Variables.CountReference(VarIndex, C.Variables.CurrentScope());
}

// After O1 = O2 both objects name the same member storage: O1's member variables become
// copies of O2's. No instruction is needed.
void StatementCompiler::AliasObjectMembers(int16_t Target, int16_t Source) {
  VariableScopes& variables = C.Variables;
  SymbolTableForm& symbols = C.Sim.SymbolTableWindow();
  const std::string targetName = variables.Variable(Target).Name;
  const VariableEntry& source = variables.Variable(Source);
  const int16_t objectClass = source.ObjectClass;
  // The names are collected before any copy is declared, because declaring adds entries to the
  // same table this loop walks.
  std::vector<std::string> members;
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = C.S.VariableTable[static_cast<size_t>(i)];
    if (v.InUse && v.OwnerClass == objectClass) members.push_back(v.Name);
  }
  for (const std::string& member : members) {
    const int16_t copy = variables.FindOrDeclareVariable(targetName + "." + member, false, false, true);
    std::string scope;
    const int16_t original = variables.FindVariable(source.Name + "." + member, scope);
    if (copy < 0 || copy > kLastVariableEntry || original == -1) continue;
    VariableEntry& entry = variables.Variable(copy);
    // The whole entry is overwritten, address and type included, and then its own name is put
    // back. After "p = q", the entry "p.x" therefore has the address of "q.x".
    const std::string name = entry.Name;
    entry = variables.Variable(original);
    entry.Name = name;
    symbols.AddSymbolInfo(copy, entry.IsTemp, true);
  }
  VariableEntry& target = variables.Variable(Target);
  target.ObjectClass = objectClass;
  target.Initialised = true;
  target.Address = source.Address;
}

int16_t StatementCompiler::CompileAssignment() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  VariableScopes& variables = C.Variables;
  const int16_t start = s.TokenCursor;
  cursor.NextToken();
  const std::string name = s.CurrentToken;
  std::string scope;
  // Must be asked before the declaration below, which would make the answer true in every case.
  const bool existed = variables.FindVariable(name, scope) != -1;
  int16_t target = variables.FindOrDeclareVariable(name);

  std::string index;
  // Here the cursor is on the name, so "=" is token 4 after a one-token index. A longer index does
  // not match, and the statement is then given up at the test for "=".
  if (cursor.PeekToken(1) == "(" && cursor.PeekToken(4) == "=") {
    cursor.ExpectKeyword("(");
    if (!variables.Variable(target).IsArray)
      C.Reporter.ReportSyntaxError(kNotAnArray, name + " is not declared as an array", false);
    index = C.Expressions.CompileExpression();
    cursor.ExpectKeyword(")", true);
  } else if (cursor.ExpectKeyword(".")) {
    // ResolveMember can also fill in the index. If it returns -1, the target stays the object
    // itself.
    const int16_t member = C.Expressions.ResolveMember(name, index);
    if (member != -1) target = member;
  }

  if (!cursor.ExpectKeyword("=")) {
    // Not an assignment after all: forget a variable that only this look made.
    s.TokenCursor = start;
    if (!existed && target > 0 && target <= kLastVariableEntry) {
      C.Sim.SymbolTableWindow().RemoveSymbolInfo(target);
      variables.FreeVariable(target);
    }
    cursor.NextToken();
    return -1;
  }
  C.Reporter.TraceStatement("Assignment");
  ASTForm& tree = C.Sim.ASTWindow();
  const SyntaxTreeNode* node = tree.AddASTChildNode(tree.GetCurrentASTStackKey(), "=", s.TokenCursor);
  ExpressionArguments args;
  if (node) {
    args.ASTKey = node->Key;
    tree.AddASTChildNode(node->Key, name, static_cast<int16_t>(s.TokenCursor - 1));
  }
  RecordReference(target);
  // No store is emitted in this method: the expression compiler is told the destination and its
  // index text, and places the value there.
  args.DestVar = target;
  args.DestIndexText = index;
  C.Expressions.CompileExpression(args);
  // The index register is released after the expression, since the store into the element still
  // needs it. Freed earlier, it could be handed out for the right-hand side.
  variables.FreeVariableAtLocation(index);
  const VariableEntry& result = variables.Variable(args.VarOut);
  if (args.VarOut != -1 && result.Type == VariableType::Object && variables.Variable(target).Type == VariableType::Object &&
      result.ObjectClass != -1)
    AliasObjectMembers(target, args.VarOut);
  VariableEntry& assigned = variables.Variable(target);
  // Set after the right-hand side is compiled, so in "x = x + 1" the expression still sees the
  // state x had before.
  assigned.Initialised = true;
  if (target >= 0 && target <= kLastVariableEntry) C.Sim.SymbolTableWindow().AddSymbolInfo(target, assigned.IsTemp, true);
  return target;
}

}  // namespace pentavore
