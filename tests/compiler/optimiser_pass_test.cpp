#include <gtest/gtest.h>

#include "optimiser_fixture.h"

namespace pentavore::testing {
namespace {

class OptimiserPass : public OptimiserFixture {};

// The load becomes a one byte shorter move: everything behind it, and every jump there,
// moves down by one byte.
TEST_F(OptimiserPass, AShorterEntryMovesLaterAddressesAndJumpTargets) {
  Emit({"STW R01, 120", "LDW 120, R02", "JNE 22", "MOV #1, R03", "HLT"});
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: STW R01, 120", "6: LDW 120, R02", "12: JNE 22", "16: MOV #1, R03",
                                                 "22: HLT"}));
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: STW R01, 120", "6: MOV R01, R02", "11: JNE 21", "15: MOV #1, R03",
                                                 "21: HLT"}));
  EXPECT_EQ(Bytes(1), "00 01 01 01 02");
  EXPECT_EQ(Bytes(2), "1F 02 00 15");
  EXPECT_EQ(Entry(1).Size, "5");
  EXPECT_EQ(Entry(1).Comment, ExplainInstruction("MOV", "R01", "R02"));
}

TEST_F(OptimiserPass, AFoldKeepsTheBytesAndTheSentenceInStepWithTheText) {
  Emit({"MOV #3, R05", "SUB #4, R05", "HLT"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV #-1, R05", "HLT"}));
  EXPECT_EQ(Bytes(0), "00 00 FF FF 01 05");
  EXPECT_EQ(Entry(0).Comment, "Set the value of register R05 to  65535 i.e R05 =  65535");
  EXPECT_EQ(Listing().back(), "6: HLT");
}

// The position stays on the surviving entry, so a chain folds in one pass and the next
// pass finds nothing.
TEST_F(OptimiserPass, AChainCollapsesInOnePassAndTheNextChangesNothing) {
  Emit({"MOV #1, R04", "ADD #2, R04", "ADD #3, R04", "HLT"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV #6, R04", "HLT"}));
  EXPECT_FALSE(Pass());
  EXPECT_EQ(S.CodeCount, 2);
}

TEST_F(OptimiserPass, RemovingTheFirstEntriesRestartsAtTheStart) {
  Emit({"PSH R07", "POP R07*", "MOV R03, R03", "ADD #1, R02", "JMP 11", "HLT"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: ADD #1, R02", "6: JMP 0", "10: HLT"}));
}

// A removed instruction's jumps reach the one that took its place; later ones move down.
TEST_F(OptimiserPass, JumpsToARemovedInstructionReachItsSuccessor) {
  Emit({"JMP 8", "JMP 13", "MOV R03, R03", "ADD #1, R02", "JNE 8", "HLT"});
  EXPECT_TRUE(Pass());
  // Both jumps then lead to the next instruction and go too.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: ADD #1, R02", "6: JNE 0", "10: HLT"}));
}

// Moving a temporary through into its destination would give a jump that reaches the
// second move from elsewhere the first move's value: it stays.
TEST_F(OptimiserPass, ATemporaryMovedAtAJumpTargetStays) {
  Emit({"JMP 16", "MOV #0, R07", "MOV #1, R07", "MOV R07*, R02", "ADD #1, R09", "HLT"});
  Pass();
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: JMP 10", "4: MOV #1, R07", "10: MOV R07, R02", "15: ADD #1, R09",
                                                 "21: HLT"}));
}

TEST_F(OptimiserPass, FlagsThatAConditionalJumpReadsAreKept) {
  Emit({"MOV R03, R03", "JEQ 0", "MOV R04, R04", "ADD #1, R02", "HLT"});
  Pass();
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV R03, R03", "JEQ 0", "ADD #1, R02", "HLT"}));
}

TEST_F(OptimiserPass, AnEntryThatMayNotBeOptimisedIsNeverChangedAsTheCurrentOne) {
  Emit({"MOV #1, R04", "ADD #2, R04", "ADD #3, R04", "HLT"});
  S.CodeBuffer[1].DoNotOptimise = true;
  Pass();
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV #1, R04", "ADD #5, R04", "HLT"}));
}

// The pass ends at the first HLT and leaves what follows alone; a buffer without one
// ends after its last entry.
TEST_F(OptimiserPass, APassEndsAtTheFirstHltOrTheLastEntry) {
  Emit({"MOV R03, R03", "ADD #1, R02", "HLT", "MOV R05, R05", "ADD #1, R02"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"ADD #1, R02", "HLT", "MOV R05, R05", "ADD #1, R02"}));
  Emit({"MOV #1, R04", "ADD #2, R04"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV #3, R04"}));
}

TEST_F(OptimiserPass, APassThatFindsNothingChangesNothing) {
  Emit({"MOV #1, R04", "ADD R04, R05", "HLT"});
  const std::vector<std::string> before = Listing();
  EXPECT_FALSE(Pass());
  EXPECT_EQ(Listing(), before);
}

// A code address pushed as a literal (a thread's start) follows its instruction.
TEST_F(OptimiserPass, CodeAddressOperandsFollowTheCode) {
  Emit({"MOV R03, R03", "PSH #16", "ADD #1, R02", "HLT", "ADD #2, R02"});
  S.CodeBuffer[1].HasCodeAddressOperand = true;
  S.CodeBuffer[1].CodeAddressOperand = 1;
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Instructions()[0], "PSH #11");
  EXPECT_EQ(Bytes(0), "0E 00 00 0B");
}

TEST_F(OptimiserPass, GuardBlockIndicesFollowTheirEntries) {
  Emit({"MOV R03, R03", "MOV #1, R04", "ADD #2, R04", "STW #0, 3", "HLT"});
  S.GuardBlockTable.assign(2, GuardBlock{});
  S.GuardBlockCount = 1;
  S.GuardBlockTable[0].StoreIndex = 3;
  Pass();
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV #3, R04", "STW #0, 3", "HLT"}));
  EXPECT_EQ(S.GuardBlockTable[0].StoreIndex, 1);
}

}  // namespace
}  // namespace pentavore::testing
