/*
 * Compiles tiny programs that each hold an OS statement and compares the generated instructions,
 * or the compile error, with what is expected. Statements turn into pushes of their arguments
 * followed by a SWI call, and a POP where the call gives something back. The table-driven tests
 * wrap source lines in PROGRAM P and END themselves, while the others go through Program. Both
 * routes leave the outcome in LastError, which has to be looked at before the next compilation
 * replaces it.
 */
#include <gtest/gtest.h>

#include "structured_fixture.h"

namespace pentavore::testing {
namespace {

using OsStatementsTest = StructuredFixture;

// The code of the program without its final HLT.
Lines Body(Lines Code) {
  // Only a HLT in last place goes, so a HLT elsewhere would still show up in a comparison. Code is
  // a copy, which leaves the caller's lines alone.
  if (!Code.empty() && Code.back() == "HLT") Code.pop_back();
  return Code;
}

TEST_F(OsStatementsTest, EachStatementPushesItsArgumentsAndCallsTheOs) {
  // The member called Lines hides the type of that name inside this struct, so the type of Code
  // has to be written with its namespace.
  struct Case {
    std::vector<std::string_view> Lines;
    pentavore::testing::Lines Code;
  };
  // Expected code writes R? where the choice of register is left to the compiler, and a name in
  // braces where the variable's address belongs. GETCPUNUMBER shows both homes of a variable: one
  // in memory needs a STW after the POP, one in a register is popped into directly.
  const std::vector<Case> cases = {
      {{"WAIT"}, {"SWI 7"}},
      {{"WAIT(100)"}, {"MOV #100, R?", "PSH R?", "SWI 6"}},
      {{"VAR S STRING(10)", "DATE(S)"}, {"PSH #{S}", "SWI 8"}},
      {{"VAR S INTEGER", "SEMAPHORE(SIGNAL, S)"}, {"PSH #{S}", "SWI 22"}},
      {{"VAR S INTEGER", "SEMAPHORE(WAIT, S)"}, {"PSH #{S}", "SWI 21"}},
      {{"TIMER START 500"}, {"PSH #500", "PSH #1", "SWI 11"}},
      {{"TIMER STOP"}, {"PSH #0", "SWI 11"}},
      {{"RESOURCE(2, ALLOCATE)"}, {"PSH #2", "SWI 12"}},
      {{"RESOURCE(2, ALLOCATE NOBLOCK)"}, {"PSH #2", "SWI 13"}},
      {{"RESOURCE(5, FREE)"}, {"PSH #5", "SWI 14"}},
      {{"ENTER", "LEAVE"}, {"SWI 18", "SWI 19"}},
      {{"VAR N INTEGER", "GETCPUNUMBER(N)"}, {"SWI 9", "POP R00", "STW R00, {N}"}},
      {{"REGVAR N INTEGER", "GETCPUNUMBER(N)"}, {"SWI 9", "POP R?"}},
      {{"IPC(CLOSE, 4)"}, {"MOV #4, R?", "PSH R?", "PSH #1", "SWI 15"}},
  };
  for (const Case& c : cases) {
    std::string text = "PROGRAM P\r\n";
    // The inner parentheses matter: they append the line to text first and then the line end to
    // the same text.
    for (const auto line : c.Lines) (text += line) += "\r\n";
    LastError = Compile(text + "END\r\n");
    EXPECT_EQ(LastError.Number, 0) << c.Lines.back() << ": " << LastError.Description;
    EXPECT_EQ(Loosely(Body(Instructions())), Expected(c.Code)) << c.Lines.back();
  }
}

TEST_F(OsStatementsTest, IpcSendAndReceiveFollowTheStackContract) {
  const Lines send = Body(Program({"REGVAR P INTEGER", "REGVAR M INTEGER", "IPC(SEND, 2, P, M, BLOCK, TIMEOUT 30)"}));
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // Without four lines, send.end() - 4 would point before the start of the vector.
  ASSERT_GE(send.size(), 4u);
  EXPECT_EQ(send.front(), "PSH #0");  // the statement's own start address
  // BLOCK and TIMEOUT 30 become the pushes 1 and 30. Leaving both out, as the next program does,
  // still pushes two values, 0 and 0, so the call finds the same number of arguments.
  EXPECT_EQ(Lines(send.end() - 4, send.end()), (Lines{"PSH #1", "PSH #30", "PSH #2", "SWI 15"}));
  const Lines plain = Body(Program({"REGVAR P INTEGER", "REGVAR M INTEGER", "IPC(SEND, 2, P, M)"}));
  EXPECT_EQ(Lines(plain.end() - 4, plain.end()), (Lines{"PSH #0", "PSH #0", "PSH #2", "SWI 15"}));

  const Lines receive = Body(Program({"VAR S INTEGER", "VAR M STRING(20)", "IPC(RECEIVE, 3, S, M, TIMEOUT 9)"}));
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // The string goes in by address. After the call a value is popped and stored in S, so S itself
  // is not among these last pushes.
  EXPECT_EQ(Lines(receive.end() - 6, receive.end()),
            (Lines{"PSH #" + std::to_string(Var("M").Address), "PSH #9", "PSH #3", "SWI 15", "POP R00",
                   "STW R00, " + std::to_string(Var("S").Address)}));

  const Lines open = Body(Program({"REGVAR P BYTE", "IPC(OPEN, OUT, P)"}));
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_EQ(open.front(), "PSH #1");
  Program({"REGVAR P BOOLEAN", "IPC(OPEN, IN, P)"});
  ExpectError(2042, "Bad port number");
}

TEST_F(OsStatementsTest, AllocMemCountsBytesAndGivesAValue) {
  const Lines words = Body(Program({"VAR A ARRAY(4) INTEGER", "REGVAR R INTEGER", "R = ALLOCMEM(10, A)"}));
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const Lines loose = Loosely(words);
  // For an array of INTEGER the count is multiplied by 3, so ALLOCMEM(10, A) asks for 30. The BYTE
  // array below needs no MUL at all.
  EXPECT_NE(std::find(loose.begin(), loose.end(), "MUL #3, R?"), loose.end());
  EXPECT_GE(Find("SWI 20"), 0);
  EXPECT_EQ(Entry(Find("SWI 20") + 1).Mnemonic, "POP");
  const Lines bytes = Body(Program({"VAR A ARRAY(4) BYTE", "ALLOCMEM(10, A)"}));
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // rfind with position 0 can match only at the start, which makes it a test for the prefix MUL.
  EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](const std::string& r) { return r.rfind("MUL", 0) == 0; }), 0);
  EXPECT_GE(Find("PSH #" + std::to_string(Var("A").Address)), 0);
}

TEST_F(OsStatementsTest, WrongArgumentsGiveTheirErrors) {
  // Numbers such as 2032 and 2033 are shared by several statements, so number and text are both
  // compared. RESOURCE accepts 5 in the test above, while 6 is numeric but out of range and -1
  // does not even count as numeric.
  const std::vector<std::pair<std::vector<std::string_view>, std::pair<int16_t, std::string>>> cases = {
      {{"VAR N INTEGER", "DATE(N)"}, {2021, "String variable is required"}},
      {{"VAR S STRING(4)", "GETCPUNUMBER(S)"}, {2022, "Integer variable is required"}},
      {{"VAR S INTEGER", "SEMAPHORE(UP, S)"}, {2024, "WAIT or SIGNAL parameter is required"}},
      {{"ALLOCMEM(10, 5)"}, {2032, "A variable parameter was expected"}},
      {{"VAR N INTEGER", "ALLOCMEM(10, N)"}, {2033, "An array variable was expected"}},
      {{"TIMER START X"}, {2002, "Numeric timer interval required"}},
      {{"TIMER GO"}, {1094, "Missing keyword STOP"}},
      {{"RESOURCE(-1, FREE)"}, {2032, "Numeric resource value required"}},
      {{"RESOURCE(6, FREE)"}, {2033, "Bad resource value"}},
      {{"IPC(PING)"}, {2035, "IPC function is not recognized"}},
      {{"IPC(OPEN, UP, 3)"}, {2030, "Require IN or OUT keywords"}},
      {{"IPC(SEND, 1, 2, 3, BLOCK, TIMEOUT X)"}, {2031, "Require numeric timeout value"}},
      {{"VAR M STRING(4)", "VAR S INTEGER", "IPC(RECEIVE, 1, S, M, TIMEOUT X)"}, {2032, "Require numeric timeout value"}},
      {{"VAR M INTEGER", "VAR S INTEGER", "IPC(RECEIVE, 1, S, M)"}, {2033, "Variable type String required"}},
      {{"VAR M STRING(4)", "VAR S STRING(4)", "IPC(RECEIVE, 1, S, M)"}, {2034, "Variable type Integer required"}},
      {{"FOO"}, {3001, "Unexpected symbol FOO"}},
  };
  for (const auto& [lines, error] : cases) {
    std::string text = "PROGRAM P\r\n";
    for (const auto line : lines) (text += line) += "\r\n";
    LastError = Compile(text + "END\r\n");
    EXPECT_EQ(LastError.Number, error.first) << lines.back();
    EXPECT_EQ(LastError.Description, error.second) << lines.back();
  }
  // DATE with the wrong variable emits nothing.
  Program({"VAR N INTEGER", "DATE(N)"}, true);
  EXPECT_EQ(Find("SWI 8"), -1);
}

}  // namespace
}  // namespace pentavore::testing
