/*
 * Checks how the optimiser finds instructions that depend on a register written shortly before,
 * and how it reorders code to separate them. Counting comes first: it stores the distances in the
 * code entries, and rescheduling then works on the current order. After a move the count has to
 * run again before the next search.
 */
#include <gtest/gtest.h>

#include "optimiser_fixture.h"

namespace pentavore::testing {
namespace {

class Dependencies : public OptimiserFixture {
 protected:
  int16_t Count() { return Compiler.Optimiser.CountDependencies(); }
  // RAW, WAW, RAW reference and WAW reference of entry Index.
  std::vector<int> Values(int Index) const {
    // The dependency values sit on the earlier instruction and look forward; the reference values
    // sit on the later one and look back. Both hold a distance in entries, and 0 means none.
    const CodeEntry& e = Entry(Index);
    return {e.RawDependency, e.WawDependency, e.RawReference, e.WawReference};
  }
  // Returns the position from which to search on, or 0 when nothing more can be moved; Moved
  // receives the number of moves.
  int16_t Reschedule(int16_t Start, int16_t& Moved) { return Compiler.Optimiser.RescheduleCode(Start, Moved); }
};

TEST_F(Dependencies, AReadAfterAWriteIsCountedAtDistanceOne) {
  Emit({"MOV #1, R01", "ADD R01, R02", "HLT"});
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Values(0), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(Values(1), (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(Dependencies, FartherDependenciesAreRecordedButNotCounted) {
  // The store between them does not touch R01, so writer and reader are 2 apart: both entries
  // record it, but the count covers only neighbours.
  Emit({"MOV #1, R01", "STW R05, 100", "ADD R01, R02", "HLT"});
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Values(0)[0], 2);
  EXPECT_EQ(Values(2)[2], 2);
  Emit({"MOV #1, R01", "NOP", "NOP", "NOP", "NOP", "ADD R01, R02", "HLT"});
  Count();
  EXPECT_EQ(Values(0)[0], 0) << "five entries on is too far";
}

TEST_F(Dependencies, TwoWritesOfARegister) {
  Emit({"MOV #1, R03", "MOV #2, R03", "HLT"});
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Values(0)[1], 1);
  EXPECT_EQ(Values(1)[3], 1);
}

TEST_F(Dependencies, AReturnHidesEverythingBehindIt) {
  // Without the RET this would be a distance of 2, as in the test above with a store in between.
  Emit({"MOV #1, R01", "RET", "ADD R01, R02", "HLT"});
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Values(2), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Dependencies, AnIndependentMoveFillsTheGapBehindAStalledOne) {
  // The second move feeds the ADD right behind it. The first shares no register with either, so
  // the two moves trade places and R04 is then read 2 entries after its write.
  Emit({"MOV R01, R02", "MOV R03, R04", "ADD R04, R05", "HLT"});
  Count();
  int16_t moved = 0;
  EXPECT_EQ(Reschedule(0, moved), 3);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: MOV R03, R04", "5: MOV R01, R02", "10: ADD R04, R05", "15: HLT"}));
}

TEST_F(Dependencies, NothingStalledMovesNothing) {
  Emit({"MOV R01, R02", "ADD R03, R04", "HLT"});
  Count();
  // Starts at 5 to show that the call resets it.
  int16_t moved = 5;
  EXPECT_EQ(Reschedule(0, moved), 0);
  EXPECT_EQ(moved, 0);
}

// A move never crosses a jump, a system call, a jump target or an instruction that uses
// the moved instruction's registers.
TEST_F(Dependencies, MovesNeverChangeWhatAnInstructionReads) {
  // In the third to fifth rows the second move reads R02, overwrites R01, which the first still
  // needs, or writes the same R02. In the last row a swap would leave JEQ the flags of the wrong
  // move.
  const std::vector<std::vector<std::string>> kept = {
      {"MOV R01, R02", "JMP 10", "MOV R03, R04", "ADD R04, R05", "HLT"},
      {"MOV R01, R02", "SWI 3", "MOV R03, R04", "ADD R04, R05", "HLT"},
      {"MOV R01, R02", "MOV R02, R04", "ADD R04, R05", "HLT"},
      {"MOV R01, R02", "MOV R03, R01", "ADD R01, R05", "HLT"},
      {"MOV R01, R02", "MOV R03, R02", "ADD R02, R05", "HLT"},
      {"MOV R01, R02", "MOV R03, R04", "PSH R04", "JEQ 0", "HLT"},
  };
  for (const auto& code : kept) {
    Emit(code);
    const std::vector<std::string> before = Instructions();
    Count();
    int16_t moved = 0;
    // Each search resumes where the last one stopped, with fresh distances, until it returns 0.
    for (int16_t position = Reschedule(0, moved); position != 0; position = Reschedule(position, moved)) Count();
    EXPECT_EQ(Instructions(), before) << before[1];
  }
}

TEST_F(Dependencies, AJumpTargetEndsTheSearch) {
  // The jump lands on the second move, at 4 + 5 = 9. Swapping the moves, as happens above without
  // the jump, would change what runs from there.
  Emit({"JMP 9", "MOV R01, R02", "MOV R03, R04", "ADD R04, R05", "HLT"});
  Count();
  int16_t moved = 0;
  EXPECT_EQ(Reschedule(0, moved), 0);
}

// The whole loop as the compiler runs it: the values are written into the code list's
// entries and the progress box reports both counts.
TEST_F(Dependencies, TheCompilerReportsTheCountsAndKeepsTheValues) {
  S.CompilerOptions[CompilerOption::OptimiseDependencies] = true;
  ASSERT_EQ(Compile(Source({"PROGRAM D", "VAR A INTEGER", "VAR B INTEGER", "A = 2", "B = A * 3 + A", "WRITELN(B)",
                            "END"}))
                .Number,
            0);
  // The text is matched without its number, so each report must appear once, whatever its count.
  EXPECT_EQ(CountInProgress(" instruction dependencies detected"), 1u);
  EXPECT_EQ(CountInProgress(" instruction dependencies re-scheduled"), 1u);
}

}  // namespace
}  // namespace pentavore::testing
