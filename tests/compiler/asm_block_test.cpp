/*
 * Compiles small programs holding ASM blocks and checks the emitted entries or the error left in
 * LastError. Successful blocks are compared by instruction text, label address and optimisation
 * mark, and faulty ones by error number and description. Entries are numbered from 0 in code
 * order, which is how a jump is matched to its label.
 */
#include <gtest/gtest.h>

#include "structured_fixture.h"

namespace pentavore::testing {
namespace {

using Asm = StructuredFixture;

TEST_F(Asm, TheBlockIsVerifiedAndEmittedWithItsLabels) {
  const Lines code = Program({"REGVAR X INTEGER", "ASM", "MOV #10, R02", "L1: SUB #1, R02", "CMP #0 R02", "JNE $L1",
                              "PSH X", "END"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // A label emits nothing itself: $L1 becomes the address of entry 1, the SUB it precedes. CMP
  // gains its missing comma, and X appears as its register, R01.
  EXPECT_EQ(code, (Lines{"MOV #10, R02", "SUB #1, R02", "CMP #0, R02", "JNE " + Entry(1).Address, "PSH R01", "HLT"}));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Entry(i).DoNotOptimise) << i;
  EXPECT_NE(Progress().find(" - Found"), std::string::npos);

  Option(CompilerOption::AsmOptimisation);
  Program({"ASM", "NOP", "END"});
  EXPECT_FALSE(Entry(0).DoNotOptimise);
}

TEST_F(Asm, LabelsAheadAndInLaterBlocksKeepTheirAddresses) {
  Option(CompilerOption::RemoveRedundantCode);
  Program({"SUB NEVER", "WRITE(1)", "END SUB", "ASM", "JMP $L2", "NOP", "L2: L3: NOP", "END", "ASM", "L2: JMP $L2",
           "JMP $L3X", "L3X: JMP -3", "END"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // The removed subroutine leaves the first block at address 0.
  EXPECT_EQ(Entry(0).Address, "0");
  // Both blocks define L2, so each jump must resolve inside its own block; this one goes forward
  // to entry 2.
  EXPECT_EQ(Entry(0).Op1, Entry(2).Address);
  EXPECT_EQ(Entry(3).Op1, Entry(3).Address);  // the second block's own L2
  EXPECT_EQ(Entry(4).Op1, Entry(5).Address);  // a label further on in the second block
  EXPECT_EQ(Entry(5).Op1, "-3");
}

TEST_F(Asm, BadBlocksGiveNumberedErrors) {
  const std::vector<std::pair<std::vector<std::string_view>, std::pair<int16_t, std::string>>> cases = {
      {{"ASM", "L1: NOP", "L1: NOP", "END"}, {6000, "Duplicate label"}},
      {{"ASM", "JMP $NOPE", "END"}, {6020, "Bad jump label"}},
      {{"ASM", "NOP", "JMP +4", "END"}, {6040, "Bad jump relative forward address"}},
      {{"ASM", "JMP -1", "END"}, {6040, "Bad jump relative backward address"}},
      {{"ASM", "JMP +X", "END"}, {6050, "Relative jump distance must be a number: +X"}},
      {{"ASM", "MOV #10, R01, R02", "END"}, {6000, "Bad assembly instruction"}},
      {{"ASM", "MOV #10, R99", "END"}, {6000, "Bad assembly instruction"}},
  };
  for (const auto& [lines, error] : cases) {
    std::string text = "PROGRAM P\r\n";
    for (const auto line : lines) (text += line) += "\r\n";
    // The END within each case closes the ASM block; this one closes the program.
    LastError = Compile(text + "END\r\n");
    EXPECT_EQ(LastError.Number, error.first) << lines[1];
    EXPECT_EQ(LastError.Description, error.second) << lines[1];
  }
  // JMP +3 as the last instruction lands just after the block: accepted.
  Program({"ASM", "NOP", "JMP +3", "END"});
  // The same two instructions with +4 give error 6040, so +3 is the furthest distance accepted
  // here.
  EXPECT_EQ(LastError.Number, 0) << LastError.Description;
}

}  // namespace
}  // namespace pentavore::testing
