/*
 * Checks which instruction texts the verifier admits and which error it gives for the others.
 * CheckInstruction raises the error, while VerifyInstruction returns false and hands the error to
 * a reporter unless it is told to be silent. Both work on the fixture's Decoded. The last two
 * tests call the helpers for operand classes and register numbers directly.
 */
#include "cpu/instruction_verifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instruction_set_fixture.h"

namespace pentavore::testing {
namespace {

class InstructionVerifierTest : public InstructionSetTest {
 protected:
  // The error of verifying the text with 16 registers; number 0 when it is valid.
  SimError Verify(const std::string& text) {
    return ErrorOf([&] { CheckInstruction(text, Decoded, Context(16)); });
  }
};

TEST_F(InstructionVerifierTest, AdmittedOperandCombinationsPass) {
  // With 16 registers R15 is the highest general one, yet SP passes although its number is 253, so
  // the special registers stand outside that limit.
  for (const char* text : {"MOV #5, R01",   "MOV R01, R02",   "MOV #1, PC",    "MOV SR, SP",      "MOV R03, SP",
                           "PSH #3",        "PSH R02",        "PSH SP",        "PSH PC, R01",     "POP R03",
                           "POP SR",        "ADD R01, R02",   "ADD #2, R02",   "LDB 100, R01",    "LDB @R02, R01",
                           "LDB @100, R01", "STB R01, 100",   "STB R01, @R02", "STB #1, @100",    "JMP $loop",
                           "JMP R03",       "JMP @R03",       "JMP +6",        "JMP -R02",        "JMP -@R02",
                           "JMP #5",        "JEQ &$loop",     "CAL $loop",     "LOOP $loop, R01", "HLT",
                           "NOP",           "SWI 3",          "SWP R01, R02",  "SHL #2, R03",     "SHL R01, R03",
                           "MVS 100, @R02", "CPS @100, @200", "IN 0, R01",     "OUT R01, 1",      "JSEL 10, #2",
                           "TABI 10, #3",   "INC R15",        "THR #5"}) {
    const SimError error = Verify(text);
    EXPECT_EQ(error.Number, 0) << text << ": " << error.Description;
  }
}

TEST_F(InstructionVerifierTest, RefusedTextsGiveTheFirstFailure) {
  // The number tells where a text failed: 2010 for the op code, 2002 for text that cannot be read
  // as an instruction, 2022 for a register, 2020 for operand forms the instruction does not take.
  // With 16 registers INC R17 already fails as 2002, while R16 gets as far as the register check
  // and gives 2022. The relative form -@R20 gets that far too.
  ExpectErrors(
      {
          {"MOVE R01, R02", 2010, "Illegal op code: MOVE"},
          {"mov #5, R01", 2010, "Illegal op code: mov"},
          {"", 2010, "Illegal op code: "},
          {"HLT ", 2002, "Illegal instruction HLT "},
          {"INC R17", 2002, "Illegal instruction INC R17"},
          {"INC R16", 2022, "Bad register number in instruction INC R16"},
          {"LDB @R16, R01", 2022, "Bad register number in instruction LDB @R16, R01"},
          {"MOV R01, R16", 2022, "Bad register number in instruction MOV R01, R16"},
          // The relative register forms are judged by the register they name, whatever their sign.
          {"JMP +R16", 2022, "Bad register number in instruction JMP +R16"},
          {"JMP -R16", 2022, "Bad register number in instruction JMP -R16"},
          {"JMP -@R20", 2022, "Bad register number in instruction JMP -@R20"},
          {"MOV R01, #5", 2020, "Illegal operand(s): MOV R01, #5"},
          {"POP #3", 2020, "Illegal operand(s): POP #3"},
          {"ADD R01, #2", 2020, "Illegal operand(s): ADD R01, #2"},
          {"ADD 100, R02", 2020, "Illegal operand(s): ADD 100, R02"},
          {"STB 100, R01", 2020, "Illegal operand(s): STB 100, R01"},
          {"JMP R01, R02", 2020, "Illegal operand(s): JMP R01, R02"},
          {"HLT R01", 2020, "Illegal operand(s): HLT R01"},
          {"MOV #1, R02, R03", 0, ""},  // the text after the first comma is read as register 2
          {"INC RXY", kConversionFault, "Type mismatch"},
      },
      [&](const std::string& text) { CheckInstruction(text, Decoded, Context(16)); });
  // R15 is the last of the 16 registers, so the minus sign must not count against the limit.
  EXPECT_EQ(Verify("JMP -R15").Number, 0);
  EXPECT_EQ(Verify("JMP +@R00").Number, 0);
  // Backwards by R00 has no register number to carry its sign in the code's bytes.
  EXPECT_EQ(Verify("JMP -@R00").Number, 2002);
}

TEST_F(InstructionVerifierTest, TheSilentFormReportsNothing) {
  std::vector<SimError> reported;
  const ErrorReporter report = [&](const SimError& error) { reported.push_back(error); };

  EXPECT_TRUE(VerifyInstruction("MOV #5, R01", Decoded, Context(16), false, report));
  // One text for each way to fail: op code, reading, register, operands and conversion. The
  // conversion fault of RXY also has to come back as false and not as an exception.
  for (const char* text : {"MOVE R01, R02", "HLT ", "INC R16", "MOV R01, #5", "INC RXY"}) {
    EXPECT_FALSE(VerifyInstruction(text, Decoded, Context(16), true, report)) << text;
  }
  EXPECT_TRUE(reported.empty());

  // The same text as in the silent loop now gives exactly one report, which shows that the empty
  // list above is due to the flag.
  EXPECT_FALSE(VerifyInstruction("MOV R01, #5", Decoded, Context(16), false, report));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].Number, 2020);
  EXPECT_EQ(reported[0].Source, "");
}

TEST_F(InstructionVerifierTest, ClassesOutsideTheTableAdmitNothing) {
  // HLT leaves Decoded without operands, which class 3 accepts. The refusals of 23 and -1 then
  // come from the class number and not from the operands.
  ASSERT_TRUE(InstDecoder("HLT", Decoded, Context()));
  EXPECT_TRUE(VerifyOprndFormat(3, Decoded, 16));
  EXPECT_FALSE(VerifyOprndFormat(23, Decoded, 16));
  EXPECT_FALSE(VerifyOprndFormat(-1, Decoded, 16));
  EXPECT_EQ(OperandCountOfFormat(3), 0);
  EXPECT_EQ(OperandCountOfFormat(5), 1);
  EXPECT_EQ(OperandCountOfFormat(12), 2);
  // -1 marks a class that does not exist, as distinct from the 0 of a class that takes no
  // operands.
  EXPECT_EQ(OperandCountOfFormat(23), -1);
}

TEST(OperandRegister, RelativeFormsNameTheMagnitude) {
  OperandFields op;
  op.Mode = static_cast<int16_t>(OperandMode::RelativeRegisterIndirect);
  op.RegNo = -3;
  EXPECT_EQ(RegisterNumberOf(op), 3);
  op.Mode = static_cast<int16_t>(OperandMode::RelativeRegister);
  EXPECT_EQ(RegisterNumberOf(op), 3);
  // The relative modes drop the sign, while a plain register number comes back as it is; 253 is
  // SP, encoded as FD.
  op.Mode = static_cast<int16_t>(OperandMode::Register);
  op.RegNo = 253;
  EXPECT_EQ(RegisterNumberOf(op), 253);
}

}  // namespace
}  // namespace pentavore::testing
