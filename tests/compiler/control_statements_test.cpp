/*
 * Compiles short source programs and checks the instructions and jump targets produced for
 * branches, loops and SELECT. ProgramCode returns the instruction texts without the closing HLT,
 * which stays in the code buffer as its last entry; At(S.CodeCount - 1) is therefore where a jump
 * past the program's last statement leads. Entry, At, After and IndexOf read the buffer of the
 * latest compile, so look-ups must be done before the next one. Compiler options stay set between
 * the compiles of a test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

using Lines = std::vector<std::string>;

class ControlStatements : public CompilerFixture {
 protected:
  ControlStatements() { S.FastCompile = true; }
  void Option(int Index, bool On = true) { S.CompilerOptions[static_cast<size_t>(Index)] = On; }
  static size_t Count(const Lines& Code, const std::string& Instruction) {
    return static_cast<size_t>(std::count(Code.begin(), Code.end(), Instruction));
  }
  // The space after the mnemonic keeps longer names out, so SUB does not count SUBU R01, R02; the
  // second comparison takes an instruction without operands.
  static size_t CountMnemonic(const Lines& Code, const std::string& Mnemonic) {
    return static_cast<size_t>(std::count_if(Code.begin(), Code.end(), [&](const std::string& line) {
      return line.rfind(Mnemonic + " ", 0) == 0 || line == Mnemonic;
    }));
  }
  // The address of the entry at Index.
  std::string At(int Index) const { return Entry(Index).Address; }
  // The address of the instruction after entry Index.
  std::string After(int Index) const { return Entry(Index + 1).Address; }
  // The result counts from the start of the program even when From is above 0, and is -1 when the
  // text does not occur. From must not exceed the number of instructions.
  int IndexOf(const std::string& Instruction, int From = 0) const {
    const Lines code = Instructions();
    const auto at = std::find(code.begin() + From, code.end(), Instruction);
    return at == code.end() ? -1 : static_cast<int>(at - code.begin());
  }
};

// The addresses add up from the instruction lengths: a register MOV takes 5 bytes and a jump 4, so
// the empty IF ends at 9. With an ELSE, the JMP at 9 ends at 13, and two 6-byte instructions then
// end at 25.
TEST_F(ControlStatements, IfJumpsOverWhatItsConditionExcludes) {
  EXPECT_EQ(ProgramCode({"REGVAR C BOOLEAN", "IF C THEN END IF"}), (Lines{"MOV R01, R03", "JZR 9"}));
  EXPECT_EQ(At(2), "9");

  const Lines empty = ProgramCode({"REGVAR C BOOLEAN", "IF C THEN ELSE WRITE(1) END IF"});
  EXPECT_EQ(empty, (Lines{"MOV R01, R03", "JZR 13", "JMP 25", "MOV #1, R03", "OUT R03, 0"}));

  const Lines both = ProgramCode({"REGVAR C BOOLEAN", "IF C = 1 THEN WRITE(1) ELSE WRITE(2) END IF"});
  const int jumpOver = IndexOf("JMP " + std::to_string(std::stoi(At(S.CodeCount - 1))));
  ASSERT_GT(jumpOver, 0);
  EXPECT_EQ(Entry(2).Mnemonic, "JNE");
  EXPECT_EQ(Entry(2).Op1, After(jumpOver));  // the false jump leads to the ELSE part
  (void)both;
  // A condition that ends in no jump of its own is tested on its value.
  const Lines chain = ProgramCode({"REGVAR A INTEGER", "IF A < 1 AND A < 2 THEN WRITE(1) END IF"});
  // AND joins the two comparisons' truth values, so a single JZR on the result decides. It stands
  // two entries before OUT because the MOV of the literal comes between.
  EXPECT_EQ(CountMnemonic(chain, "JZR"), 1u);
  EXPECT_EQ(Entry(IndexOf("OUT R03, 0") - 2).Mnemonic, "JZR");
  ProgramCode({"IF 1 THEN WRITE(1)"});
  EXPECT_EQ(LastError.Number, 1096);
}

// Start and limit are loaded once, and the back jump goes to the CMP at 17, behind that set-up.
// JGT leads to 47, just past the 4-byte JMP at 43. A negative step turns the test into JLT and the
// increment into SUB.
TEST_F(ControlStatements, ForComparesAndJumpsBackInItsPlainForm) {
  const Lines code = ProgramCode({"REGVAR I INTEGER", "FOR I = 1 TO 5", "WRITE(I)", "NEXT"});
  EXPECT_EQ(code, (Lines{"MOV #1, R03", "MOV R03, R01", "MOV #5, R03", "CMP R03, R01", "JGT 47", "MOV R01, R04",
                         "OUT R04, 0", "ADD #1, R01", "JMP 17"}));
  EXPECT_EQ(At(3), "17");
  const Lines down = ProgramCode({"REGVAR I INTEGER", "FOR I = 5 TO 1 STEP -2", "NEXT"});
  EXPECT_EQ(Lines(down.begin() + 3, down.end()), (Lines{"CMP R03, R01", "JLT 36", "SUB #2, R01", "JMP 17"}));
}

TEST_F(ControlStatements, ForStepsAreNumbersOtherThanZero) {
  const std::vector<std::tuple<std::string, int16_t, std::string>> cases = {
      {"FOR I = 1 TO 5 STEP X", 1100, "FOR loop STEP increments must be numeric"},
      {"FOR I = 1 TO 5 STEP 0", 1113, "FOR loop STEP increment must not be zero"},
      {"FOR I = 1 TO 5 STEP -40000", 1501, "Number out of range (-32768 to 32767): 40000"},
      {"FOR I TO 5", 1101, "Bad FOR loop control structure"},
      {"FOR S = 1 TO 5", 1101, "Bad FOR loop control structure"},
  };
  for (const auto& [statement, number, text] : cases) {
    SCOPED_TRACE(statement);
    ProgramCode({"VAR S STRING(5)", statement, "NEXT"});
    EXPECT_EQ(LastError.Number, number);
    EXPECT_EQ(LastError.Description, text);
  }
}

// From 1 to 4 in steps of 2 the values are 1 and 3, so two copies are expected, each with its own
// increment and no test between them.
TEST_F(ControlStatements, AnUnrolledForRepeatsItsBodyOncePerValue) {
  Option(CompilerOption::LoopUnrolling);
  Lines code = ProgramCode({"REGVAR I INTEGER", "FOR I = 1 TO 4 STEP 2", "WRITE(7)", "NEXT"});
  EXPECT_EQ(Count(code, "MOV #7, R04"), 2u);
  EXPECT_EQ(Count(code, "ADD #2, R01"), 2u);
  EXPECT_EQ(CountMnemonic(code, "JMP") + CountMnemonic(code, "CMP"), 0u);

  code = ProgramCode({"REGVAR I INTEGER", "FOR I = 10 TO 1 STEP -1", "WRITE(7)", "NEXT"});
  EXPECT_EQ(Count(code, "MOV #7, R04"), 10u);
  EXPECT_EQ(Count(code, "SUB #1, R01"), 10u);
  // The trace shows the body once.
  EXPECT_EQ(CountInProgress("Found WRITE statement"), 2u);

  // A loop whose start lies past its limit runs no iteration, whatever the form.
  code = ProgramCode({"REGVAR I INTEGER", "FOR I = 5 TO 1", "WRITE(7)", "NEXT"});
  EXPECT_EQ(CountMnemonic(code, "JGT"), 1u);
  // A body that sets its control variable or declares a variable is not copied.
  for (const char* body : {"I = I + 1", "READ(I)", "VAR V INTEGER"}) {
    SCOPED_TRACE(body);
    code = ProgramCode({"REGVAR I INTEGER", "FOR I = 1 TO 3", body, "NEXT"});
    EXPECT_EQ(LastError.Number, 0);
    EXPECT_EQ(CountMnemonic(code, "JGT"), 1u);
  }
}

// For 1 to 10 in steps of 2, SUBU leaves 9 in R02, DIV makes it 4 and ADD makes it 5, for the
// values 1, 3, 5, 7 and 9. R02 holds the limit for the comparison first and then serves as LOOP's
// counter.
TEST_F(ControlStatements, TheLoopInstructionCountsTheIterations) {
  Option(CompilerOption::UseLoopInstruction);
  const Lines code = ProgramCode({"VAR I INTEGER", "FOR I = 1 TO 10 STEP 2", "WRITE(7)", "NEXT"});
  // The count is |limit - start| \ step + 1; the control variable in memory is reached
  // through a work register; a start past the limit skips the loop.
  EXPECT_EQ(Lines(code.begin() + 2, code.begin() + 10),
            (Lines{"MOV #10, R02", "LDW 6, R01", "CMP R02, R01", "STW R01, 6", "JGT " + At(S.CodeCount - 1),
                   "LDW 6, R01", "SUBU R01, R02", "DIV #2, R02"}));
  EXPECT_EQ(code[10], "ADD #1, R02");
  // The LOOP leads back to the body's start, counted from itself: LOOPs are made relative.
  const int loop = std::stoi(Entry(S.CodeCount - 2).Address);
  EXPECT_EQ(code.back(), "LOOP " + std::to_string(std::stoi(At(11)) - loop) + ", R02");
}

// Both loops leave on JGE, the opposite of N < 5. They hold the same instructions in a different
// order, so each is 45 bytes long and exits to 45; DO runs its body before the first test.
TEST_F(ControlStatements, DoAndWhileJumpBackToTheirTop) {
  EXPECT_EQ(ProgramCode({"REGVAR N INTEGER", "DO", "N = N + 1", "LOOP WHILE N < 5"}),
            (Lines{"MOV R01, R02", "ADD #1, R02", "MOV R02, R03", "MOV R03, R01", "MOV R01, R02", "CMP #5, R02",
                   "JGE 45", "MOV R03, R04", "JMP 0"}));
  EXPECT_EQ(ProgramCode({"REGVAR N INTEGER", "WHILE N < 5", "N = N + 1", "WEND"}),
            (Lines{"MOV R01, R02", "CMP #5, R02", "JGE 45", "MOV R03, R04", "MOV R01, R02", "ADD #1, R02",
                   "MOV R02, R03", "MOV R03, R01", "JMP 0"}));
  // WHILE NOT leaves when the condition holds.
  const Lines inverted = ProgramCode({"REGVAR N INTEGER", "WHILE NOT N < 5", "N = N + 1", "WEND"});
  EXPECT_EQ(CountMnemonic(inverted, "JNZ"), 1u);
  EXPECT_EQ(CountMnemonic(inverted, "JGE"), 1u);  // the comparison sets its truth value
}

TEST_F(ControlStatements, UnrolledDoAndWhileRepeatTheirTestWithEachCopy) {
  Option(CompilerOption::LoopUnrolling);
  S.UnrollCount = 0;
  Lines code = ProgramCode({"REGVAR N INTEGER", "WHILE N < 5", "WRITE(7)", "WEND"});
  EXPECT_EQ(CountMnemonic(code, "JGE"), 2u);
  EXPECT_EQ(Count(code, "JMP 0"), 1u);
  code = ProgramCode({"REGVAR N INTEGER", "#PRAGMA UNROLLCNT = 3", "DO", "WRITE(7)", "LOOP WHILE N < 5"});
  EXPECT_EQ(CountMnemonic(code, "JGE"), 3u);
  EXPECT_EQ(CountMnemonic(code, "JMP"), 1u);
  // Every exit leads past the back jump.
  for (int i = 0; i < S.CodeCount; ++i)
    if (Entry(i).Mnemonic == "JGE") EXPECT_EQ(Entry(i).Op1, At(S.CodeCount - 1)) << i;
  code = ProgramCode({"REGVAR N INTEGER", "WHILE NOT N < 5", "WRITE(7)", "WEND"});
  EXPECT_EQ(CountMnemonic(code, "JNZ"), 3u);
  EXPECT_EQ(LastError.Number, 0);
}

TEST_F(ControlStatements, BreakAndContinueLeadToTheirLoopsEndAndContinuation) {
  ProgramCode({"REGVAR N INTEGER", "WHILE N < 5", "IF N = 2 THEN", "BREAK", "END IF", "CONTINUE", "WEND"});
  const int back = S.CodeCount - 2;  // the WHILE's JMP 0 before the closing HLT
  ASSERT_EQ(Instructions()[static_cast<size_t>(back)], "JMP 0");
  int breaks = 0, continues = 0;
  // The scan stops before the WHILE's own back jump. CONTINUE goes to that JMP 0 and reaches the
  // condition through it, while BREAK goes to the entry after it.
  for (int i = 0; i < back; ++i) {
    if (Entry(i).Mnemonic != "JMP") continue;
    if (Entry(i).Op1 == After(back)) ++breaks;
    if (Entry(i).Op1 == At(back)) ++continues;
  }
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(continues, 1);

  // BREAK * leaves the outermost loop around it, wherever that loop stands.
  ProgramCode({"REGVAR N INTEGER", "IF N = 0 THEN", "WHILE N < 5", "FOR I = 1 TO 2", "DO", "BREAK *", "LOOP", "NEXT",
               "WEND", "END IF"});
  const int star = IndexOf("JMP " + At(S.CodeCount - 1));  // to the HLT right after the WHILE
  ASSERT_NE(star, -1);
  // This DO has no condition and its body is the BREAK alone, so its top is the entry that holds
  // the break.
  EXPECT_EQ(Instructions()[static_cast<size_t>(star + 1)], "JMP " + At(star));  // the DO's own back jump
}

TEST_F(ControlStatements, ABreakNoLoopTakesStaysAJumpToTheNextInstruction) {
  const Lines code =
      ProgramCode({"REGVAR N INTEGER", "IF N = 0 THEN", "BREAK", "END IF", "WHILE N < 5", "N = N + 1", "WEND"});
  const int stray = static_cast<int>(
      std::find_if(code.begin(), code.end(), [](const std::string& line) { return line.rfind("JMP", 0) == 0; }) -
      code.begin());
  ASSERT_LT(stray, S.CodeCount);
  EXPECT_EQ(Entry(stray).Op1, After(stray));
}

TEST_F(ControlStatements, InAnUnrolledForBreakLeavesAndContinueGoesOn) {
  Option(CompilerOption::LoopUnrolling);
  ProgramCode({"REGVAR I INTEGER", "FOR I = 1 TO 2", "IF I > 1 THEN", "BREAK", "END IF", "CONTINUE", "NEXT"});
  Lines code = Instructions();
  std::vector<int> increments;
  for (int i = 0; i < S.CodeCount; ++i)
    if (code[static_cast<size_t>(i)] == "ADD #1, R01") increments.push_back(i);
  ASSERT_EQ(increments.size(), 2u);
  int breaks = 0;
  for (int i = 0; i < S.CodeCount; ++i) {
    if (Entry(i).Mnemonic != "JMP") continue;
    if (Entry(i).Op1 == At(S.CodeCount - 1)) ++breaks;  // past the last copy, onto HLT
    if (i < increments[0]) {
      if (Entry(i).Op1 != At(S.CodeCount - 1)) EXPECT_EQ(Entry(i).Op1, At(increments[0]));
    }
  }
  EXPECT_EQ(breaks, 2);
}

TEST_F(ControlStatements, SelectComparesItsCasesInTurn) {
  const Lines code = ProgramCode({"REGVAR K INTEGER", "SELECT K", "CASE 1", "WRITE(1)", "CASE 2 CASE 3", "WRITE(2)",
                                  "CASE ELSE", "WRITE(9)", "END SELECT"});
  // JEQ leads to the body right behind the pair of jumps, and JNE to the next value's test, which
  // begins at entry 8 after a body of three entries.
  EXPECT_EQ(Lines(code.begin(), code.begin() + 5),
            (Lines{"MOV R01, R03", "MOV #1, R04", "CMP R04, R03", "JEQ " + At(5), "JNE " + At(8)}));
  EXPECT_EQ(Entry(2).Comment, "Test for matching CASE entry");
  // The search starts at 9 because entry 8 loads the case value 2 with the same text as WRITE(2)
  // does. Cases 2 and 3 share that body, hence two jumps to it.
  EXPECT_EQ(Count(code, "JEQ " + At(IndexOf("MOV #2, R04", 9))), 2u);
}

TEST_F(ControlStatements, ValuesRightBeforeCaseElseRunNothingInBothStrategies) {
  for (const bool table : {false, true}) {
    SCOPED_TRACE(table ? "jump table" : "chain");
    Option(CompilerOption::IndexedCaseCode, table);
    ProgramCode({"REGVAR K INTEGER", "SELECT K", "CASE 1 CASE ELSE", "WRITE(9)", "END SELECT"});
    EXPECT_EQ(LastError.Number, 0);
    const int write = IndexOf("OUT R04, 0");
    ASSERT_NE(write, -1);
    // A match on 1 has no body of its own and must leave the SELECT instead of falling into the
    // ELSE part.
    int toEnd = 0;
    for (int i = 0; i < S.CodeCount; ++i)
      if ((Entry(i).Mnemonic == "JEQ" || Entry(i).Mnemonic == "JMP") && Entry(i).Op1 == After(write)) ++toEnd;
    EXPECT_GE(toEnd, 1);
  }
}

TEST_F(ControlStatements, ConsecutiveCaseValuesIndexAJumpTable) {
  Option(CompilerOption::IndexedCaseCode);
  const Lines code = ProgramCode({"REGVAR K INTEGER", "SELECT K", "CASE 6", "WRITE(6)", "CASE 5", "WRITE(5)", "CASE 7",
                                  "WRITE(7)", "END SELECT"});
  // The table is sorted by value and starts at 5. For K = 6, SUB leaves 1, MUL makes it 4 and ADD
  // makes it 8; counted from JMP +R03 itself, that passes this jump and the first table entry and
  // lands on the jump for 6. Values below 5 or above 7 go to the entry just before the dispatch.
  const int dispatch = IndexOf("CMP #7, R03");
  ASSERT_NE(dispatch, -1);
  EXPECT_EQ(Lines(code.begin() + dispatch, code.end()),
            (Lines{"CMP #7, R03", "JGT " + At(dispatch - 1), "SUB #5, R03", "JLT " + At(dispatch - 1), "MUL #4, R03",
                   "ADD #4, R03", "JMP +R03", "JMP " + At(IndexOf("MOV #5, R04")), "JMP " + At(IndexOf("MOV #6, R04")),
                   "JMP " + At(IndexOf("MOV #7, R04"))}));
  EXPECT_EQ(Entry(0 + 1).Comment, "Jump to jump table");
  // Table entries are reached by byte offset, so removing or moving one would send values to the
  // wrong case.
  EXPECT_TRUE(Entry(S.CodeCount - 2).DoNotOptimise);
}

TEST_F(ControlStatements, OtherCaseValuesAreComparedInOrder) {
  Option(CompilerOption::IndexedCaseCode);
  const Lines code = ProgramCode({"REGVAR K INTEGER", "SELECT K", "CASE 3", "WRITE(3)", "CASE 1", "WRITE(1)",
                                  "CASE 3", "WRITE(4)", "END SELECT"});
  // The values 1, 3 and 3 have a gap and a duplicate, so they are compared one by one, in
  // ascending order. Equal values keep their source order: K = 3 reaches WRITE(3) and not
  // WRITE(4).
  const int dispatch = IndexOf("CMP #1, R03");
  ASSERT_NE(dispatch, -1);
  EXPECT_EQ(Lines(code.begin() + dispatch, code.end()),
            (Lines{"CMP #1, R03", "JEQ " + At(IndexOf("MOV #1, R04")), "CMP #3, R03",
                   "JEQ " + At(IndexOf("MOV #3, R04")), "CMP #3, R03", "JEQ " + At(IndexOf("MOV #4, R04")),
                   "JMP " + At(dispatch - 1)}));
  // K + 1 has no value at compile time and cannot be sorted among the cases. With the option off
  // the same CASE compiles.
  ProgramCode({"REGVAR K INTEGER", "SELECT K", "CASE K + 1", "WRITE(1)", "END SELECT"});
  EXPECT_EQ(LastError.Number, 1111);
  EXPECT_EQ(LastError.Description, "CASE values must be numeric");
  Option(CompilerOption::IndexedCaseCode, false);
  ProgramCode({"REGVAR K INTEGER", "SELECT K", "CASE K + 1", "WRITE(1)", "END SELECT"});
  EXPECT_EQ(LastError.Number, 0);
}

TEST_F(ControlStatements, ANestedSelectKeepsItsOwnTable) {
  Option(CompilerOption::IndexedCaseCode);
  const Lines code = ProgramCode({"REGVAR K INTEGER", "SELECT K", "CASE 1", "SELECT K", "CASE 8", "WRITE(8)",
                                  "CASE 9", "WRITE(9)", "END SELECT", "CASE 2", "WRITE(2)", "END SELECT"});
  EXPECT_EQ(LastError.Number, 0);
  // The inner SELECT keeps its value in R04 and the outer in R03, with highest cases 9 and 2. CMP
  // #9 on R03 would mean that inner values had leaked into the outer table.
  EXPECT_NE(IndexOf("CMP #9, R04"), -1);
  EXPECT_NE(IndexOf("CMP #2, R03"), -1);
  EXPECT_EQ(IndexOf("CMP #9, R03"), -1);
}

}  // namespace
}  // namespace pentavore::testing
