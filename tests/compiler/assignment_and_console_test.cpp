/*
 * Checks the code, errors and trace produced for assignments, READ and WRITE. The first group
 * compiles whole programs through CodeOf and then inspects the returned instructions, the variable
 * table or the last error. The second sets up variables by hand, reads one statement and calls
 * CompileAssignment directly, which allows fixed addresses such as 40 and 48 in the expected code.
 */
#include <gtest/gtest.h>

#include "code_fixture.h"
#include "compiler/window/ast_form.h"

namespace pentavore::testing {
namespace {

using Lines = std::vector<std::string>;

class SimpleStatements : public CompilerFixture {
 protected:
  SimpleStatements() { S.FastCompile = true; }
  Lines CodeOf(std::initializer_list<std::string_view> Statements, bool DisplayAll = false) {
    return ProgramCode(Statements, DisplayAll);
  }
  // Being a reference, this shows the result of the latest compile without being refreshed.
  const SimError& Error = LastError;
};

TEST_F(SimpleStatements, AnAssignmentStoresIntoItsTarget) {
  // X has no declaration: the assignment itself creates it, here in register R01. The value is
  // built in R03 and moved across afterwards.
  EXPECT_EQ(CodeOf({"X = 5"}), (Lines{"MOV #5, R03", "MOV R03, R01"}));
  std::string scope;
  const int16_t x = Compiler.Variables.FindVariable("X", scope);
  // FindVariable gives -1 for an unknown name, so this must stop the test before the result is
  // cast to an index.
  ASSERT_NE(x, -1);
  EXPECT_EQ(scope, "P");
  EXPECT_TRUE(S.VariableTable[static_cast<size_t>(x)].Initialised);
  EXPECT_EQ(SymbolCell("X", "INITIALISED"), "Y");

  const Lines code = CodeOf({"VAR I INTEGER", "VAR A ARRAY(5) INTEGER", "A(I) = 3"});
  // The address is read after compiling because the table entry belongs to that program. For I = 2
  // the expected code computes 2 * 3 = 6 and adds it to the word loaded from A's header.
  const std::string a = std::to_string(S.VariableTable[static_cast<size_t>(Compiler.Variables.FindVariable("A", scope))].Address);
  // The index, the value, then the element's address from the array's header.
  EXPECT_EQ(Lines(code.begin() + 2, code.end()),
            (Lines{"LDW 6, R02", "MOV #3, R03", "MUL #3, R02", "LDW " + a + ", R04", "ADD R04, R02", "STW R03, @R02"}));
}

TEST_F(SimpleStatements, OnlyWhatLooksLikeAnAssignmentIsOne) {
  // An index that is an expression keeps the line from being taken as an assignment at all, hence
  // the unexpected symbol. The cases below get as far as their target and fail on what kind of
  // variable it is.
  CodeOf({"VAR A ARRAY(5) INTEGER", "A(I + 1) = 3"});
  EXPECT_EQ(Error.Number, 3001);
  EXPECT_EQ(Error.Description, "Unexpected symbol A");
  CodeOf({"VAR B INTEGER", "B(2) = 1"});
  EXPECT_EQ(Error.Number, 1430);
  EXPECT_EQ(Error.Description, "B is not declared as an array");
  CodeOf({"VAR B INTEGER", "B.M = 1"});
  EXPECT_EQ(Error.Description, "Object variable is expected: B");
  CodeOf({"VAR O OBJECT", "O.M = 1"});
  EXPECT_EQ(Error.Number, 1401);
  EXPECT_EQ(Error.Description, "Object O is not instantiated");
}

TEST_F(SimpleStatements, AnAssignmentIsTracedAndShownInTheSyntaxTree) {
  CodeOf({"X = Y + 1"});
  EXPECT_EQ(CountInProgress("Found Assignment statement "), 2u);  // passes 3 and 4
  const ASTForm& tree = Sim.ASTWindow();
  // Keys pair a number with a symbol and rise in source order: X is 2, = is 3 and + is 5. The
  // target and the expression both hang under the = node.
  ASSERT_NE(tree.FindNode("3:="), nullptr);
  ASSERT_NE(tree.FindNode("2:X"), nullptr);
  EXPECT_EQ(tree.FindNode("2:X")->ParentKey, "3:=");
  ASSERT_NE(tree.FindNode("5:+"), nullptr);
  EXPECT_EQ(tree.FindNode("5:+")->ParentKey, "3:=");
}

TEST_F(SimpleStatements, ReadTakesInputIntoItsVariable) {
  // The input goes straight into the string's storage: nothing is stored afterwards.
  const Lines string = CodeOf({"VAR S STRING(10)", "READ(S)"});
  std::string scope;
  const std::string s = std::to_string(S.VariableTable[static_cast<size_t>(Compiler.Variables.FindVariable("S", scope))].Address);
  EXPECT_EQ(string.back(), "IN 1, " + s);
  // IN is the last instruction CodeOf returns but the last but one in the table, as one more entry
  // follows it.
  EXPECT_EQ(Entry(S.CodeCount - 2).Comment, "Wait for input");
  // A numeric variable is loaded into a work register, overwritten by IN and stored back. The
  // first operand of IN is 0 for NOWAIT and 1 for waiting.
  EXPECT_EQ(CodeOf({"REGVAR X INTEGER", "READ(NOWAIT, X)"}),
            (Lines{"MOV R01, R03", "IN 0, R03", "MOV R03, R01"}));
  EXPECT_EQ(Entry(1).Comment, "Do not wait for input");
  EXPECT_EQ(CodeOf({"VAR B BYTE", "READ(B)"}), (Lines{"LDB 6, R02", "IN 1, R02", "STB R02, 6"}));

  CodeOf({"VAR S STRING(10)", "READ(NOWAIT, S)"});
  EXPECT_EQ(Error.Number, 331);
  EXPECT_EQ(Error.Description, "Improper use of NOWAIT - Not applicable to string input.");
  // The same faulty program is compiled again with DisplayAll set; the count of 1 shows that the
  // message is not repeated.
  CodeOf({"VAR S STRING(10)", "READ(NOWAIT, S)"}, true);
  EXPECT_EQ(CountInProgress("Error 331: Syntax error - Improper use of NOWAIT - Not applicable to string input. "),
            1u);
  CodeOf({"READ(5)"});
  EXPECT_EQ(Error.Number, 1404);
  EXPECT_EQ(Error.Description, "READ needs a variable to read into");
}

TEST_F(SimpleStatements, WriteOutputsNumbersCharactersAndStrings) {
  // Plain A goes to port 0 as a number, while the $ sends B to port 1 as a character. WRITELN then
  // adds character 10, the line feed.
  EXPECT_EQ(CodeOf({"REGVAR A INTEGER", "REGVAR B BYTE", "WRITELN(A, $B)"}),
            (Lines{"MOV R01, R04", "OUT R04, 0", "MOV R02, R04", "OUT R04, 1", "OUT #10, 1"}));
  EXPECT_EQ(Entry(1).Comment, "Output literal value");
  EXPECT_EQ(CodeOf({"WRITELN"}), Lines{"OUT #10, 1"});
  const Lines strings = CodeOf({"VAR S STRING(4)", "WRITE($S, $\"hi\")"});
  // Each string takes two instructions, an address load and an OUT through R02. The size must hold
  // before entries 1 to 3 are indexed.
  ASSERT_EQ(strings.size(), 4u);
  EXPECT_EQ(strings[1], "OUT @R02, 1");
  EXPECT_EQ(strings[3], "OUT @R02, 1");
  EXPECT_EQ(strings[2], "MOV #" + std::to_string(S.StringLiteralPool[0].Address) + ", R02");
  EXPECT_EQ(Entry(1).Comment, "Output data in mem location");
  CodeOf({"WRITE 5"});
  EXPECT_EQ(Error.Description, "Missing keyword (");
}

using ObjectAssignment = CodeFixture;

// Members are read through their slots with the width of their type.
TEST_F(ObjectAssignment, MembersAreReadAndWrittenThroughTheirSlots) {
  ObjectWithMember(VariableType::Integer, 48);
  const int16_t x = MemoryVariable("X", VariableType::Integer, 40);
  Read("X = O.M + 1");
  EXPECT_EQ(Compiler.Statements.CompileAssignment(), x);
  // The @ goes through the slot: address 48 holds where the member lies, while X is reached
  // directly at 40.
  EXPECT_EQ(Instructions(), (Lines{"LDW @48, R02", "MOV R02, R01", "ADD #1, R01", "MOV R01, R02", "STW R02, 40"}));
  Read("O.M = X");
  Compiler.Statements.CompileAssignment();
  EXPECT_EQ(Instructions(), (Lines{"LDW 40, R02", "STW R02, @48"}));
}

// A BYTE member's value is one byte wide, read and written alike through its slot.
TEST_F(ObjectAssignment, AByteMemberIsReadAndWrittenAsAByte) {
  ObjectWithMember(VariableType::Byte, 48);
  MemoryVariable("X", VariableType::Integer, 40);
  Read("X = O.M");
  Compiler.Statements.CompileAssignment();
  // Each side keeps its own width: the byte is loaded with LDB, but the INTEGER target is still
  // stored with STW.
  EXPECT_EQ(Instructions(), (Lines{"LDB @48, R02", "STW R02, 40"}));
  Read("O.M = X");
  Compiler.Statements.CompileAssignment();
  EXPECT_EQ(Instructions(), (Lines{"LDW 40, R02", "STB R02, @48"}));
}

TEST_F(ObjectAssignment, AssigningAnObjectMakesItNameTheSameMembers) {
  const int16_t member = ObjectWithMember(VariableType::Integer, 48);
  // The helper's object and member are called O and O.M, so both are renamed to serve as the
  // source O2.
  Var(member).Name = "O2.M";
  Var(Compiler.Variables.FindOrDeclareVariable("O")).Name = "O2";
  const int16_t target = MemoryVariable("O1", VariableType::Object, 70);
  Read("O1 = O2");
  EXPECT_EQ(Compiler.Statements.CompileAssignment(), target);
  // No code is emitted, because the assignment is settled at compile time by entering O1.M with
  // the same slot, 48, as O2.M.
  EXPECT_TRUE(Instructions().empty());
  std::string scope;
  const int16_t alias = Compiler.Variables.FindVariable("O1.M", scope);
  ASSERT_NE(alias, -1);
  EXPECT_EQ(Var(alias).Address, 48);
  EXPECT_EQ(Var(target).ObjectClass, 0);
  // The target was set up at 70, so 90 shows that the assignment replaced its address.
  EXPECT_EQ(Var(target).Address, 90);
}

}  // namespace
}  // namespace pentavore::testing
