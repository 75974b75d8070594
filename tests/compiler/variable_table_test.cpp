/*
 * Drives the compiler's variable table, scopes, string literals and register allocator, for the
 * most part by direct calls rather than by compiling a program. A test sets the state those parts
 * share, such as the token cursor, the next data address or the register table, makes its calls,
 * and then reads back that same state, the symbol table and syntax tree windows, the error text or
 * the emitted instructions. Order matters throughout: scope names, addresses and register numbers
 * all follow from what was set or declared before. The register tests build on the variable
 * fixture, because a register is taken on behalf of a variable in an open scope.
 */
#include <gtest/gtest.h>

#include "compiler/window/ast_form.h"
#include "compiler/window/symbol_table_form.h"
#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

class VariableTableTest : public CompilerFixture {
 protected:
  VariableTableTest() {
    Window.DisplayOnlyFirstErrCheck.SetValue(1);
    // One entry more than there are registers, so that a register's number is its index: R01 is
    // entry 1.
    S.RegisterTable.assign(static_cast<size_t>(Sim.RegisterCount) + 1, CompilerRegisterEntry{});
    // With P1 already open, each test starts at scope depth 1 and its first variables belong to
    // P1.
    Variables.PushScope("P1");
  }
  // Initialised before the constructor's body runs, although it stands below it, so the body can
  // already push a scope.
  VariableScopes& Variables = Compiler.Variables;
  // A refused declaration's -1 becomes a huge size_t here, and at() then throws instead of reading
  // outside the table.
  const VariableEntry& Variable(int16_t index) const { return S.VariableTable.at(static_cast<size_t>(index)); }
};

TEST_F(VariableTableTest, ScopesAreNamedAfterTheStatementAndTokenThatOpenThem) {
  // The cursor has to be set before the push, which takes it into the scope's name (IF_12) and,
  // the other way round, into the tree key (12:IF).
  S.TokenCursor = 12;
  Variables.PushScope("IF");
  EXPECT_EQ(Variables.CurrentScope(), "P1_IF_12");
  S.TokenCursor = 30;
  Variables.PushScope("WHILE");
  EXPECT_EQ(Variables.CurrentScope(), "P1_IF_12_WHILE_30");
  const ASTForm& tree = Sim.ASTWindow();
  ASSERT_NE(tree.FindNode("30:WHILE"), nullptr);
  EXPECT_EQ(tree.FindNode("30:WHILE")->ParentKey, "12:IF");
  EXPECT_EQ(tree.FindNode("12:IF")->ParentKey, "P1");
  Variables.PopScope();
  EXPECT_EQ(Variables.CurrentScope(), "P1_IF_12");
}

TEST_F(VariableTableTest, ThirtyThreeScopesFitAndARefusedOneIsStillPopped) {
  // Adds 32 scopes to the P1 of the fixture, which makes 33.
  for (int depth = 1; depth < 33; ++depth) Variables.PushScope("IF");
  EXPECT_EQ(S.ScopeDepth, 33);
  EXPECT_EQ(S.CompileErrorCount, 0);
  Variables.PushScope("IF");
  EXPECT_EQ(S.ScopeDepth, 33);
  EXPECT_EQ(CountInProgress("Error 1095: Syntax error - Compiler limitation: Too many program scope contexts "), 1u);
  // PopScope does not know that the last push was refused: it takes one off the depth all the
  // same, 33 to 32.
  Variables.PopScope();
  EXPECT_EQ(S.ScopeDepth, 32);
}

TEST_F(VariableTableTest, NamesStartWithALetterADollarOrAnUnderscoreAndAreNoKeywords) {
  // Undoes the fixture's setting, since this test provokes three errors one after another.
  Window.DisplayOnlyFirstErrCheck.SetValue(0);
  for (const char* name : {"$X", "_X", "a1"}) EXPECT_GT(Variables.FindOrDeclareVariable(name), 0) << name;
  for (const auto& [name, number] : std::vector<std::pair<const char*, int16_t>>{{"1A", 1102}, {"#A", 1102}, {"WHILE", 1100}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] { Variables.FindOrDeclareVariable(name); }).Number, number);
  }
}

TEST_F(VariableTableTest, TheTableHolds255VariablesAndRefusesTheNext) {
  // Indexes are given out from 1, so V1 is 1 and V255 is 255; entry 0 is not used for a variable
  // here.
  for (int i = 1; i <= 255; ++i)
    ASSERT_EQ(Variables.FindOrDeclareVariable("V" + std::to_string(i), false, true, true), i);
  // A full table answers 256, one past the last index, and not the -1 that lack of memory gives.
  // The failed lookup below shows that nothing was entered.
  EXPECT_EQ(Variables.FindOrDeclareVariable("ONE_TOO_MANY", false, true, true), 256);
  EXPECT_EQ(CountInProgress("Error 1096: Syntax error - Compiler limitation - Too many variables. "), 1u);
  std::string scope;
  EXPECT_EQ(Variables.FindVariable("ONE_TOO_MANY", scope), -1);
}

TEST_F(VariableTableTest, AMemoryVariableNeedsRoomForItsCellBelowTheDataLimit) {
  // A variable's cell takes three bytes. From 2553 it ends at 2556, which is still accepted; from
  // 2554 it would end at 2557, which is refused and leaves the next address as it was.
  S.NextDataAddress = 2553;
  const int16_t fits = Variables.FindOrDeclareVariable("FITS", false, true, true);
  EXPECT_EQ(Variable(fits).Address, 2553);
  EXPECT_EQ(S.NextDataAddress, 2556);
  S.NextDataAddress = 2554;
  EXPECT_EQ(Variables.FindOrDeclareVariable("REFUSED", false, true, true), -1);
  EXPECT_EQ(S.NextDataAddress, 2554);
  EXPECT_EQ(CountInProgress("Error 1095: Syntax error - Compiler limitation - Run out of memory space. "), 1u);
}

TEST_F(VariableTableTest, DeclaredNamesAreSeenFromInnerScopesAndImplicitOnesOnlyInTheirOwn) {
  const int16_t declared = Variables.FindOrDeclareVariable("D", false, true, true);
  const int16_t implicit = Variables.FindOrDeclareVariable("I");
  EXPECT_TRUE(Variable(declared).Permanent);
  EXPECT_FALSE(Variable(implicit).Declared);
  S.TokenCursor = 7;
  Variables.PushScope("WHILE");
  std::string scope;
  EXPECT_EQ(Variables.FindVariable("D", scope), declared);
  EXPECT_EQ(scope, "P1");
  const int16_t inner = Variables.FindOrDeclareVariable("I");
  EXPECT_NE(inner, implicit);
  EXPECT_EQ(Variable(inner).Scope, "P1_WHILE_7");
  Variables.PopScope();  // the scope's own variables go with it
  EXPECT_FALSE(Variable(inner).InUse);
  EXPECT_TRUE(Variable(implicit).InUse);
  EXPECT_EQ(Variables.FindVariable("I", scope), implicit);
}

TEST_F(VariableTableTest, AFreedScalarsCellIsTakenAgainByItsEntry) {
  S.TokenCursor = 3;
  Variables.PushScope("IF");
  const int16_t first = Variables.FindOrDeclareVariable("A", false, true, true);
  const int16_t cell = Variable(first).Address;
  Variables.PopScope();
  const int16_t next = S.NextDataAddress;
  Variables.PushScope("IF");
  // Leaving the scope freed A's entry but kept its address. B gets the same index and the same
  // cell, so the next data address does not move.
  EXPECT_EQ(Variables.FindOrDeclareVariable("B", false, true, true), first);
  EXPECT_EQ(Variable(first).Address, cell);
  EXPECT_EQ(S.NextDataAddress, next);
}

TEST_F(VariableTableTest, EqualLiteralsShareTheirDataUnlessReuseIsRefused) {
  const int16_t start = S.NextDataAddress;
  const int16_t hello = Variables.AddStringLiteral("Hello", 0);
  EXPECT_EQ(hello, start);
  // The pooled text is six long with its closing zero, and the literal takes two bytes more, eight
  // in all.
  EXPECT_EQ(S.NextDataAddress, start + 8);
  bool found = false;
  EXPECT_EQ(Variables.AddStringLiteral("Hello", 0, &found), hello);
  EXPECT_TRUE(found);
  // A second argument of 1 refuses reuse: equal text is stored again right after the first copy,
  // and found goes back to false.
  EXPECT_EQ(Variables.AddStringLiteral("Hello", 1, &found), start + 8);
  EXPECT_FALSE(found);
  EXPECT_EQ(S.StringLiteralCount, 2);
  EXPECT_EQ(S.StringLiteralPool[0].Text, std::string("Hello") + '\0');
  EXPECT_EQ(S.StringLiteralPool[0].Length, 6);

  // Data beyond the limit is refused, never wrapped around.
  S.NextDataAddress = 2550;
  // Counted as for Hello, ten characters need 13 bytes and would end at 2563.
  Variables.AddStringLiteral("0123456789", 0);
  EXPECT_EQ(S.NextDataAddress, 2550);
  EXPECT_EQ(S.StringLiteralCount, 2);
  EXPECT_EQ(CountInProgress("Compiler limitation - Run out of memory space."), 1u);
}

TEST_F(VariableTableTest, OperandsAreShownInTheSyntaxTreeByTheirValueOrTheirName) {
  const int16_t x = Variables.FindOrDeclareVariable("X", false, true, true);
  S.VariableTable[static_cast<size_t>(x)].HasKnownValue = true;
  S.VariableTable[static_cast<size_t>(x)].KnownValue = 7;
  const int16_t literal = Variables.AddStringLiteral("Hi", 0);
  const int16_t s = Variables.FindOrDeclareVariable("S", false, true, true);
  // The variable is pointed at the literal's data, which is how its text, in quotes, can be shown
  // below.
  S.VariableTable[static_cast<size_t>(s)].Address = literal;
  // Without a variable (-1) the last argument comes back as it is. For X the third argument
  // decides: 0 shows the known value in the form of the type, so 7 is also True, while 1 shows the
  // name.
  EXPECT_EQ(Variables.InitialValueText(-1, 2, 0, "#5"), "#5");
  EXPECT_EQ(Variables.InitialValueText(x, VariableType::Integer, 0, ""), "7");
  EXPECT_EQ(Variables.InitialValueText(x, VariableType::Boolean, 0, ""), "True");
  EXPECT_EQ(Variables.InitialValueText(x, VariableType::Integer, 1, ""), "X");
  EXPECT_EQ(Variables.InitialValueText(s, VariableType::String, 1, ""), "\"Hi\"");
  EXPECT_EQ(Variables.InitialValueText(x, VariableType::Any, 3, ""), "X");
  EXPECT_EQ(Variables.InitialValueText(x, VariableType::Object, 1, ""), "");
}

TEST_F(VariableTableTest, TheSymbolTableWindowShowsEachDeclaredVariable) {
  S.NextDataAddress = 20;
  // The last argument decides where a variable lives: M, with true, gets an address and no
  // register; R, with false, gets a register and no address.
  Variables.FindOrDeclareVariable("M", false, true, true);
  Variables.FindOrDeclareVariable("R", false, true, false);
  EXPECT_EQ(SymbolCell("M", "CONTEXT"), "P1");
  EXPECT_EQ(SymbolCell("M", "ADDRESS"), "0020");
  EXPECT_EQ(SymbolCell("M", "REGISTER"), "");
  EXPECT_EQ(SymbolCell("M", "TYPE"), "ANY");
  EXPECT_EQ(SymbolCell("M", "INITIALISED"), "N");
  EXPECT_EQ(SymbolCell("R", "REGISTER"), "R01");
  EXPECT_EQ(SymbolCell("R", "ADDRESS"), "");
}

class RegisterAllocation : public VariableTableTest {
 protected:
  RegisterAllocation() {
    // The answer must be waiting before the list index changes, because that change raises the
    // question.
    Platform.ScriptAnswer(Answer::Ok);  // "The CPU will be reset!..."
    Cpu0.CPURegistersCombo.SetListIndex(0);  // 8 registers
    Cpu0.ClearSimState(true, false);
  }
  RegisterAllocator& Registers = Compiler.Registers;
};

TEST_F(RegisterAllocation, WithEightRegistersVariablesTakeR01ToR07AndThenMemory) {
  EXPECT_EQ(Compile(Source({"PROGRAM P", "REGVAR A INTEGER", "REGVAR B INTEGER", "REGVAR C INTEGER",
                            "REGVAR D INTEGER", "REGVAR E INTEGER", "REGVAR F INTEGER", "REGVAR G INTEGER",
                            "REGVAR H INTEGER", "END"}))
                .Number,
            0);
  EXPECT_EQ(SymbolCell("A", "REGISTER"), "R01");
  EXPECT_EQ(SymbolCell("G", "REGISTER"), "R07");
  // R00 is not given to variables, so eight registers serve seven of them. H, the eighth, goes to
  // memory without an error although it is declared with REGVAR.
  EXPECT_EQ(SymbolCell("H", "REGISTER"), "");
  std::string scope;
  const int16_t h = Compiler.Variables.FindVariable("H", scope);
  // The location is P and the index in four digits: index 8 gives P0008 and index 12 gives P0012.
  EXPECT_EQ(Variable(h).Location, "P" + std::string(h < 10 ? "000" : "00") + std::to_string(h));
  EXPECT_TRUE(Variable(h).InMemory);
}

TEST_F(RegisterAllocation, TemporariesAreNumberedOnAndStartAgainAfter10000) {
  EXPECT_EQ(Registers.NewTempRegisterName(), "_$TempReg1$");
  S.TempNameCounter = 9999;
  EXPECT_EQ(Registers.NewTempRegisterName(), "_$TempReg10000$");
  // The number after 10000 is 0, not 1, so the name made for the variable below is _$TempReg1$
  // again, the one looked up at the end.
  EXPECT_EQ(Registers.NewTempRegisterName(), "_$TempReg0$");
  const int16_t temp = Variables.FindOrDeclareVariable(Registers.NewTempRegisterName(), true);
  EXPECT_EQ(Registers.AllocateRegister(temp), "R01");
  EXPECT_TRUE(S.RegisterTable[1].IsTemp);
  EXPECT_EQ(SymbolCell("_$TempReg1$", "NAME"), "<no row>");  // temporaries are not listed
}

TEST_F(RegisterAllocation, RegistersSavedForACallAreRestoredInReverseOrder) {
  S.GeneratingCode = true;
  Variables.PushScope("SUB");
  for (const char* name : {"A", "B", "C", "D", "E"}) Variables.FindOrDeclareVariable(name, false, true, false);
  S.CurrentSubroutine = 0;
  SubroutineEntry& caller = S.SubroutineTable[0];
  SubroutineEntry& callee = S.SubroutineTable[1];
  caller.UsedRegisters = {2, 5, 3, 4};
  caller.UsedRegisterCount = 4;
  callee.UsedRegisters = {3, 2, 5};
  callee.UsedRegisterCount = 3;
  // Saved are the caller's registers that the callee uses too, in the order of the caller's list:
  // of 2, 5, 3, 4 the callee leaves 4 alone, so 2, 5, 3 are pushed.
  const int16_t saved = Registers.SaveRegistersForCall(1);
  EXPECT_EQ(saved, 3);
  // R01 was not saved and is freed with its variable, while R02 stays in use until the restore has
  // popped it.
  Variables.PopScope();  // variables whose registers are saved for the call are kept
  EXPECT_FALSE(S.RegisterTable[1].InUse);
  EXPECT_TRUE(S.RegisterTable[2].InUse);
  Registers.RestoreRegistersAfterCall(saved);
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"PSH R02", "PSH R05", "PSH R03", "POP R03", "POP R05", "POP R02"}));
  EXPECT_EQ(S.RegisterTable[2].CallSaveOrder, 0);
}

TEST_F(RegisterAllocation, TheMainProgramSavesOnlyLiveRegistersTheCalleeUses) {
  S.GeneratingCode = true;
  for (const char* name : {"A", "B", "C"}) Variables.FindOrDeclareVariable(name, false, true, false);
  S.SubroutineTable[1].UsedRegisters = {3, 6, 1};
  S.SubroutineTable[1].UsedRegisterCount = 3;
  // R01 to R03 are live and the callee uses 3, 6 and 1. R06 holds nothing and R02 is not touched,
  // which leaves two, pushed by register number and not in the callee's order.
  EXPECT_EQ(Registers.SaveRegistersForCall(1), 2);
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"PSH R01", "PSH R03"}));
  S.SubroutineTable[2].UsedRegisterCount = 0;
  EXPECT_EQ(Registers.SaveRegistersForCall(2), 0);
}

TEST_F(RegisterAllocation, CodeGenerationStartsWithOnlyTheRegistersOfLiveVariables) {
  const int16_t live = Variables.FindOrDeclareVariable("LIVE", false, true, false);
  S.RegisterTable[4].InUse = true;  // bound in the syntax pass to a variable since freed
  // Register 4 is flagged in use but no variable in the table holds it, so it is cleared; LIVE
  // keeps its own.
  Registers.ReleaseUnboundRegisters();
  EXPECT_TRUE(S.RegisterTable[static_cast<size_t>(Variable(live).Register)].InUse);
  EXPECT_FALSE(S.RegisterTable[4].InUse);
  EXPECT_FALSE(S.RegisterTable[4].Marked);
}

}  // namespace
}  // namespace pentavore::testing
