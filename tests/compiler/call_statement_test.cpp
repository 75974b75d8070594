/*
 * Compiles small programs with subroutine calls and checks what comes out: the emitted
 * instructions, the subroutine and variable tables, or the error raised. The fixture's Program
 * compiles a list of source lines and leaves the outcome in LastError and the tables, which the
 * lookup helpers then read. Those helpers see the latest program, so expectations have to stand
 * before the next Program call. Compiler options, in contrast, stay set from one program to the
 * next until they are changed.
 */
#include <gtest/gtest.h>

#include "structured_fixture.h"

namespace pentavore::testing {

namespace {

using Calls = StructuredFixture;

TEST_F(Calls, CallCountsArgumentsAtTheOuterBracketsOnly) {
  Program({"SUB F(A, B)", "END SUB", "FUN G(A, B)", "END FUN = A", "REGVAR A INTEGER", "REGVAR B INTEGER",
           "CALL F(A + 1, B)", "CALL F(G(1, 2), 3)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // The comma inside G(1, 2) belongs to the inner brackets, so the second CALL still has two
  // arguments and finds F/2. G is counted as a call of its own.
  EXPECT_EQ(Sub("F/2").CallCount, 2);
  EXPECT_EQ(Sub("G/2").CallCount, 1);

  // Without CALL every token counts: F(A + 1, B) would be F/4.
  Program({"SUB F(A, B)", "END SUB", "REGVAR A INTEGER", "REGVAR B INTEGER", "F(A + 1, B)"});
  EXPECT_EQ(LastError.Number, 3001);
  Program({"SUB F(A, B)", "END SUB", "REGVAR A INTEGER", "REGVAR B INTEGER", "F(A, B)"});
  EXPECT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_EQ(Sub("F/2").CallCount, 1);

  // CALL F() and CALL F both call F/0 and push nothing.
  const Lines code = Program({"SUB F", "END SUB", "CALL F()", "CALL F"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // The empty body of F is the single RET at address 0, which is why both calls read CAL 0. No PSH
  // stands between MSF and CAL.
  EXPECT_EQ(code, (Lines{"RET", "MSF", "CAL 0", "MSF", "CAL 0", "HLT"}));
  EXPECT_EQ(Row(2), "CAL 0 ; Call F/0");
  EXPECT_EQ(Entry(2).Kind, 1);
}

TEST_F(Calls, ArgumentsArePushedAndTheResultTakenFromR00) {
  Program({"FUN ADD(X, Y)", "END FUN = X + Y", "REGVAR R INTEGER", "R = ADD(2, 3)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // The callee pops its parameters from the last.
  EXPECT_EQ(Loosely(Slice(0, 1)), (Lines{"POP R?", "POP R?"}));
  // Op1 is a text, and register names have two digits, so comparing the texts compares the
  // numbers. The first POP serves Y, which has the higher register.
  EXPECT_GT(Entry(0).Op1, Entry(1).Op1);
  const int cal = Find("CAL 0");
  ASSERT_GT(cal, 0);
  // MSF comes before the arguments are evaluated, so the pushed values lie above the mark. They
  // are pushed from left to right, which is what makes the callee pop the last one first. Loosely
  // hides which registers were chosen.
  EXPECT_EQ(Loosely(Slice(Find("MSF"), cal)), (Lines{"MSF", "MOV #2, R?", "PSH R?", "MOV #3, R?", "PSH R?", "CAL 0"}));
  const Lines after = Loosely(Slice(cal + 1, S.CodeCount - 1));
  // Loosely leaves R00 readable, so the register that carries the result can still be told from
  // the ones the compiler picked.
  EXPECT_NE(std::find(after.begin(), after.end(), "MOV R00, R?"), after.end());
  EXPECT_EQ(Entry(S.CodeCount - 2).Op2, Var("R").Location);
}

// The argument count is part of a subroutine's name. A call with the wrong number of arguments
// therefore looks for another subroutine, F/2 or F/0, and reports it as unknown instead of
// reporting a count mismatch.
TEST_F(Calls, ArgumentCountsAndCalleesAreChecked) {
  Program({"SUB F(A)", "END SUB", "CALL F(1, 2)"});
  ExpectError(1097, "Unknown subroutine F/2");
  Program({"SUB F(A)", "END SUB", "CALL F"});
  ExpectError(1097, "Unknown subroutine F/0");
  Program({"SUB T INTR 2", "END SUB", "CALL T"});
  ExpectError(1105, "T/0 interrupt/exception routine cannot be explicitly called");
  Program({"SUB F", "END SUB", "X = F"});
  EXPECT_EQ(LastError.Number, 1400);
}

TEST_F(Calls, OnlyACallAtTheEndOfItsSubroutineBecomesAJump) {
  Option(CompilerOption::TailRecursion);
  // Only END IF lines lie between CALL F(N - 1) and END SUB, so nothing remains to be done after
  // the call and it may become a jump. The depth of the nesting does not matter.
  Program({"SUB F(N)", "IF N > 0 THEN", "IF N > 5 THEN", "CALL F(N - 1)", "END IF", "END IF", "END SUB", "CALL F(9)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const int tail = FindComment("Tail recursive call");
  ASSERT_GT(tail, 0);
  // F starts at address 0, where it pops its parameter. The new argument is pushed just before the
  // jump, so F begins again as if it had been called, without a new frame.
  EXPECT_EQ(Row(tail), "JMP 0 ; Tail recursive call");
  EXPECT_EQ(Entry(tail - 1).Mnemonic, "PSH");
  EXPECT_EQ(Find("MSF"), tail + 2);  // only the main program's call marks a frame
  EXPECT_TRUE(Sub("F/1").TailCall);

  // A recursive call with a statement after it stays a call, even after a tail call.
  Program({"SUB F(N)", "IF N > 0 THEN", "CALL F(N - 1)", "WRITE(N)", "CALL F(N - 2)", "END IF", "END SUB"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const Lines code = Instructions();
  EXPECT_EQ(std::count(code.begin(), code.end(), "MSF"), 1);
  // WRITE(N) still needs the frame after the first call, so that call keeps MSF and CAL. The jump
  // found behind them comes from CALL F(N - 2), the last statement.
  EXPECT_LT(Find("MSF"), Find("CAL 0"));
  EXPECT_LT(Find("CAL 0"), FindComment("Tail recursive call"));

  // The option is still on from above and has to be switched off. The same kind of call then
  // compiles to CAL 0.
  Option(CompilerOption::TailRecursion, false);
  Program({"SUB F(N)", "IF N > 0 THEN", "CALL F(N - 1)", "END IF", "END SUB"});
  EXPECT_EQ(FindComment("Tail recursive call"), -1);
  EXPECT_GT(Find("CAL 0"), 0);
}

TEST_F(Calls, InlineSubroutinesAreExpandedAtEachCall) {
  const Lines code = Program({"INLINE SUB HELLO", "WRITE(7)", "END SUB", "CALL HELLO", "CALL HELLO"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_EQ(std::count(code.begin(), code.end(), "MSF"), 0);
  EXPECT_EQ(Find("CAL 0"), -1);
  // One OUT for each of the two calls also shows that the body is not emitted a third time as a
  // subroutine of its own.
  EXPECT_EQ(std::count_if(code.begin(), code.end(), [](const std::string& r) { return r.rfind("OUT", 0) == 0; }), 2);
  EXPECT_EQ(Sub("HELLO/0").CallCount, 0);
}

TEST_F(Calls, ThreadsAreStartedThroughTheOs) {
  Program({"SUB W AS THREAD PRIORITY 3", "END SUB", "CALL W"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // A thread gets no MSF and CAL. Its priority is pushed, THR supplies the address of its code,
  // here 0, and SWI 5 hands both over. The start is still counted as a call below.
  EXPECT_EQ(Slice(1, 3), (Lines{"PSH #3", "THR 0", "SWI 5"}));
  EXPECT_EQ(Entry(2).Comment, "Thread code address");
  EXPECT_EQ(Sub("W/0").CallCount, 1);
}

TEST_F(Calls, BothArgumentsOfByrefAreAddresses) {
  Program({"SUB SWAP(BYREF A, BYREF B)", "REGVAR T INTEGER", "T = A", "A = B", "B = T", "END SUB",
           "VAR X INTEGER", "VAR Y INTEGER", "CALL SWAP(X, Y)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const VariableEntry& x = Var("X");
  const VariableEntry& y = Var("Y");
  const int cal = Find("CAL 0");
  ASSERT_GT(cal, 2);
  // The pushed operands are immediate values: the addresses of X and Y, in source order, not their
  // contents.
  EXPECT_EQ(Slice(cal - 2, cal - 1), (Lines{"PSH #" + std::to_string(x.Address), "PSH #" + std::to_string(y.Address)}));
  // Stores into a BYREF parameter go through the address it holds.
  const Lines code = Loosely(Instructions());
  // A = B and B = T each store through an address. T = A writes a register variable and adds no
  // such store, hence two.
  EXPECT_EQ(std::count(code.begin(), code.end(), "STW R?, @R?"), 2);
  // Rows 0 and 1 pop the parameters, so row 2 is the load for T = A. Its target is taken from the
  // entry itself, which leaves the choice of register open.
  EXPECT_EQ(Slice(2, 2), (Lines{"LDW @" + Var("A").Location + ", " + Entry(2).Op2}));

  // A constant, a register variable and an expression have no address in data memory to pass. For
  // X + 1 the message names X, although X alone would be accepted.
  Program({"SUB S(BYREF A)", "END SUB", "CALL S(5)"});
  ExpectError(1117, "BYREF argument of S/1 must be a variable in data memory: 5");
  Program({"SUB S(BYREF A)", "END SUB", "REGVAR R INTEGER", "CALL S(R)"});
  ExpectError(1117, "BYREF argument of S/1 must be a variable in data memory: R");
  Program({"SUB S(BYREF A)", "END SUB", "VAR X INTEGER", "CALL S(X + 1)"});
  ExpectError(1117, "BYREF argument of S/1 must be a variable in data memory: X");
}

TEST_F(Calls, CalleesDeclaredLaterHaveTheirRegistersSaved) {
  // Main's register variable is live across the call of F, which F's body changes.
  Program({"SUB G", "CALL F", "END SUB", "SUB F", "REGVAR Q INTEGER", "Q = 5", "END SUB", "REGVAR K INTEGER",
           "K = 1", "CALL G", "WRITE(K)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // G is the first subroutine, so CAL 0 is the main program's call of G. The call of F inside G
  // has another address.
  const int call = Find("CAL 0");
  ASSERT_GT(call, 1);
  // With no arguments, MSF is the row just before CAL, so the PSH that saves K's register stands
  // two rows before it. The POP follows directly after the call returns.
  EXPECT_EQ(Entry(call - 2).Mnemonic, "PSH");
  EXPECT_EQ(Entry(call - 2).Op1, "R01");
  EXPECT_EQ(Row(call + 1).rfind("POP R01", 0), 0u);
}

}  // namespace
}  // namespace pentavore::testing
