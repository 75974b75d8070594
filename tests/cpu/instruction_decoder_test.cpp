/*
 * Checks how instruction text becomes a decoded record: operand modes, sizes, jump states, and the
 * errors for text that is refused. The tests work on one shared record, which they often fill with
 * leftovers first to prove that a decode clears them. InstDecoder takes the whole text and finds
 * the opcode itself, while InstDecode and InstDecodeFrom expect the caller to have put the opcode
 * into the record beforehand. The last two tests cover the helpers that recognise special register
 * names and quoted characters.
 */
#include "cpu/instruction_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/operand_read_stage.h"
#include "instruction_set_fixture.h"

namespace pentavore::testing {
namespace {

class InstructionDecoderTest : public InstructionSetTest {
 protected:
  // The reference returned is to the shared record, so the next Decode overwrites what it shows.
  // Copy the record to keep a result, as the reuse test does.
  const DecodedInstruction& Decode(const std::string& text, int16_t registerCount = 16, bool forwarding = false) {
    EXPECT_TRUE(InstDecoder(text, Decoded, Context(registerCount, forwarding))) << text;
    return Decoded;
  }

  // Whether the pipeline may take the instruction as fully decoded.
  bool FullyDecoded(const std::string& text, bool forwarding = false) {
    Decoded.Reset();
    // InstDecode does not look up the mnemonic, so the opcode's name and index are filled in here,
    // after the reset that would wipe them.
    Decoded.OpCode = std::string(MnemonicOf(text));
    Decoded.OpcodeIndex = Table.OpcodeOf(Decoded.OpCode);
    // Starts as true so that the check below proves InstDecode cleared it; with no predictor in
    // the context nothing can be predicted.
    bool predicted = true;
    bool decoded = false;
    EXPECT_TRUE(InstDecode(text, Decoded, Context(16, forwarding), predicted, &decoded));
    EXPECT_FALSE(predicted);
    return decoded;
  }
};

// One operand as the decoder should leave it.
struct OperandCase {
  const char* Instruction;
  int Which;  // 1 or 2
  // As the table shows: 0 literal, 1 register, 2 memory address or label, 3 memory through a
  // register, 4 memory through memory, 5 signed distance, 6 signed register, 7 signed distance
  // through a register.
  int16_t Mode;
  const char* Text;
  // The operand's number as decimal text: "H1F" becomes "31", a known label its address "12", an
  // unknown label "-1". It is empty for registers.
  const char* Val;
  int16_t RegNo;
  // Set to 1 or -1 for relative operands only. RegNo carries the sign as well, so -R03 gives -3;
  // R00 cannot show it, which is why -R00 is refused.
  int16_t Sign;
  bool LitVal, RegIndirect, MemIndirect;
  // The size of the whole instruction, not of this operand: both rows for MOV #5, R01 say 6.
  int16_t ByteSize;
};

TEST_F(InstructionDecoderTest, EveryOperandFormGetsItsModeFieldsAndSize) {
  const std::vector<OperandCase> cases = {
      {"MOV #5, R01", 1, 0, "5", "5", 0, 0, true, false, false, 6},
      {"MOV #5, R01", 2, 1, "R01", "", 1, 0, false, false, false, 6},
      {"MOV #H1F, R01", 1, 0, "H1F", "31", 0, 0, true, false, false, 6},
      {"MOV #h1f, R01", 1, 0, "H1F", "31", 0, 0, true, false, false, 6},
      {"MOV #-1, R01", 1, 0, "-1", "-1", 0, 0, true, false, false, 6},
      {"MOV +5, R01", 1, 2, "+5", "5", 0, 0, false, false, false, 6},
      {"MOV H10, R01", 1, 2, "H10", "16", 0, 0, false, false, false, 6},
      {"LDB @R02, R03", 1, 3, "@R02", "", 2, 0, false, true, false, 5},
      {"LDB @100, R03", 1, 4, "@100", "100", 0, 0, false, false, true, 6},
      {"STW R01, @100", 2, 4, "@100", "100", 0, 0, false, false, true, 6},
      {"STW R01, 100", 2, 2, "100", "100", 0, 0, false, false, false, 6},
      {"OUT #7, 0", 2, 2, "0", "0", 0, 0, false, false, false, 7},
      {"TABI 10, #3", 2, 0, "3", "3", 0, 0, true, false, false, 7},
      {"JMP +6", 1, 5, "+6", "+6", 0, 1, true, false, false, 3},
      {"JMP -12", 1, 5, "-12", "-12", 0, -1, true, false, false, 3},
      {"JMP +R03", 1, 6, "+R03", "", 3, 1, false, true, false, 4},
      {"JMP -R03", 1, 6, "-R03", "", -3, -1, false, true, false, 4},
      {"JMP +@R02", 1, 7, "+@R02", "", 2, 1, false, true, false, 4},
      {"JMP -@R02", 1, 7, "-@R02", "", -2, -1, false, true, false, 4},
      {"JMP $loop", 1, 2, "$loop", "12", 0, 0, false, false, false, 4},
      {"JMP $nolabel", 1, 2, "$nolabel", "-1", 0, 0, false, false, false, 4},
      {"JMP $Loop", 1, 2, "$Loop", "-1", 0, 0, false, false, false, 4},
      {"JEQ &$loop", 1, 2, "$loop", "12", 0, 0, false, false, false, 4},
      {"PSH SP", 1, 1, "SP", "", 253, 0, false, false, false, 3},
      {"MOV SR, PC", 2, 1, "PC", "", 255, 0, false, false, false, 5},
      // A "+" or "-" second operand is relative for every instruction.
      {"MVS 100, +R03", 2, 6, "+R03", "", 3, 1, false, true, false, 7},
      {"STB R01, -5", 2, 5, "-5", "-5", 0, -1, true, false, false, 5},
      // Only the text up to the second comma's first register counts.
      {"MOV R01, R02, R03", 2, 1, "R02, R03", "", 2, 0, false, false, false, 5},
      // Two digits after "R"; a further character is not looked at.
      {"INC R015", 1, 1, "R015", "", 1, 0, false, false, false, 3},
      {"INC   R04  ", 1, 1, "R04", "", 4, 0, false, false, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Instruction);
    const DecodedInstruction& d = Decode(c.Instruction);
    const OperandFields& op = c.Which == 1 ? d.Opnd1 : d.Opnd2;
    EXPECT_TRUE(op.Present);
    EXPECT_EQ(op.Mode, c.Mode);
    EXPECT_EQ(op.Text, c.Text);
    EXPECT_EQ(op.Val, c.Val);
    EXPECT_EQ(op.RegNo, c.RegNo);
    EXPECT_EQ(op.Sign, c.Sign);
    EXPECT_EQ(op.LitVal, c.LitVal);
    EXPECT_EQ(op.RegIndirect, c.RegIndirect);
    EXPECT_EQ(op.MemIndirect, c.MemIndirect);
    // Registers count in the indirect and relative modes too, not only when the operand is the
    // register itself.
    EXPECT_EQ(op.IsRegister, c.Mode == 1 || c.Mode == 3 || c.Mode == 6 || c.Mode == 7);
    EXPECT_EQ(d.ByteSize, c.ByteSize);
    EXPECT_EQ(CurrentInstBytes, c.ByteSize);
    // The stages take Val's number as the decoder read it.
    EXPECT_EQ(op.HasNumber, !op.Val.empty());
    if (op.HasNumber) EXPECT_EQ(op.Number, OperandNumber(op.Val));
  }
}

TEST_F(InstructionDecoderTest, ANumberPastSixteenBitsIsRefusedWhereItIsRead) {
  // 40000 is above 32767, the largest signed word. Decoding still succeeds and keeps the text, but
  // HasNumber stays false and the error comes when a stage asks for the number. An absolute
  // address such as 99999 in MOV is refused during decoding instead.
  const DecodedInstruction& d = Decode("JMP +40000");
  EXPECT_EQ(d.Opnd1.Val, "+40000");
  EXPECT_FALSE(d.Opnd1.HasNumber);
  EXPECT_THROW(OperandNumber(d.Opnd1), SimError);
}

// The fetch reuses a row's decode: copied into a record that held another instruction, it
// must leave the same operands as reading the text again.
TEST_F(InstructionDecoderTest, AReusedDecodeEqualsReadingTheTextAgain) {
  const std::vector<std::string> texts = {"MOV #10, R01", "ADD R04, R05", "STB R01, 20", "LDB @100, R03",
                                          "JMP +6",       "JEQ $loop",    "MOV #H1F, R01", "RET"};
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    // This must be a copy: the Decode on the next line writes into the record that Decode returns
    // a reference to.
    const DecodedInstruction earlier = Decode(texts[i]);
    // The index wraps round, so RET, which has no operands, is tried on a record still holding
    // those of MOV #10, R01. That is the case where stale operands would show.
    Decode(texts[(i + 1) % texts.size()]);  // the record holds another instruction
    Decoded.OpCode = earlier.OpCode;
    Decoded.OpcodeIndex = earlier.OpcodeIndex;
    bool predicted = true;
    EXPECT_EQ(InstDecodeFrom(earlier, Decoded, Context(), predicted), earlier.ByteSize > 0);
    EXPECT_FALSE(predicted);
    EXPECT_EQ(Decoded.Opnd1, earlier.Opnd1);
    EXPECT_EQ(Decoded.Opnd2, earlier.Opnd2);
    EXPECT_EQ(Decoded.ByteSize, earlier.ByteSize);
  }
}

TEST_F(InstructionDecoderTest, InstructionLevelFieldsFollowTheText) {
  const DecodedInstruction& nop = Decode("NOP");
  EXPECT_EQ(nop.ByteSize, 1);
  // The 7 comes from the fixture's context, not from the text; the error messages and the
  // predictor test show the same address.
  EXPECT_EQ(nop.Address, 7);
  EXPECT_EQ(nop.OpcodeIndex, 52);
  EXPECT_EQ(nop.Opnd1.Mode, 0);  // no text after the mnemonic: the modes stay as reset
  EXPECT_EQ(CurrentInstBytes, 1);

  const DecodedInstruction& psh = Decode("PSH R01");
  // An instruction with one operand marks the second as missing with -1, whereas NOP, with no
  // operand text at all, keeps 0. Present is the field that tells an absent operand from a
  // literal.
  EXPECT_EQ(psh.Opnd2.Mode, -1);
  EXPECT_FALSE(psh.Opnd2.Present);

  EXPECT_TRUE(Decode("JMP +6").IsRelative);
  EXPECT_FALSE(Decode("MOV +5, R01").IsRelative);
  // The operand itself is relative here, with mode 6, but IsRelative is about the jump and MVS is
  // not one.
  EXPECT_FALSE(Decode("MVS 100, +R03").IsRelative);
  EXPECT_TRUE(Decode("JEQ &$loop").PredictedTaken);
  EXPECT_TRUE(Decode("LOOP &$loop, R01").PredictedTaken);

  // Writing the program counter is a jump; PSH writes no register.
  EXPECT_EQ(Decode("MOV #1, PC").JumpState, 1);
  EXPECT_EQ(Decode("POP PC").JumpState, 1);
  EXPECT_EQ(Decode("PSH PC").JumpState, 0);
  EXPECT_EQ(Decode("THR #5").OpcodeIndex, 14);
}

TEST_F(InstructionDecoderTest, EachDecodeStartsFromTheEmptyRecord) {
  Decode("JEQ &$loop");
  // Planted by hand, together with the prediction left by "&", so that the checks below fail if
  // anything survives into the next decode.
  Decoded.Result = 9;
  const DecodedInstruction& d = Decode("NOP");
  EXPECT_FALSE(d.PredictedTaken);
  EXPECT_EQ(d.Result, 0);
  EXPECT_EQ(d.PendingWriteSlot, -1);
  EXPECT_TRUE(d.Opnd1.Text.empty());
  EXPECT_TRUE(d.Opnd1.Val.empty());
}

// A plain conditional jump is fully decoded with or without forwarding, but the "&" form and CAL
// are not. JMP depends on the setting: true without forwarding, false with it.
TEST_F(InstructionDecoderTest, FullDecodingDependsOnTheJumpKind) {
  EXPECT_TRUE(FullyDecoded("MOV #5, R01"));
  EXPECT_TRUE(FullyDecoded("HLT"));
  EXPECT_TRUE(FullyDecoded("JEQ $loop"));
  EXPECT_TRUE(FullyDecoded("JEQ $loop", true));
  EXPECT_FALSE(FullyDecoded("JEQ &$loop"));
  EXPECT_FALSE(FullyDecoded("CAL $loop"));
  EXPECT_TRUE(FullyDecoded("JMP $loop"));
  EXPECT_FALSE(FullyDecoded("JMP $loop", true));
  EXPECT_TRUE(FullyDecoded("RET"));  // no operands: decoded whole
}

// InstDecode answers an empty text with false and size 0, where InstDecoder raises error 2002 for
// the same text.
TEST_F(InstructionDecoderTest, AnEmptyTextDecodesNothing) {
  Decoded.OpCode = "NOP";
  Decoded.ByteSize = 5;
  bool predicted = true;
  bool decoded = true;
  EXPECT_FALSE(InstDecode("", Decoded, Context(), predicted, &decoded));
  EXPECT_FALSE(decoded);
  EXPECT_EQ(Decoded.ByteSize, 0);
}

// Stands in for the prediction table: it gives a fixed answer and notes each address it was asked
// about.
class RecordingPredictor : public JumpPredictionSeam {
 public:
  bool FollowPrediction(int16_t Address) override {
    Asked.push_back(Address);
    return Taken;
  }
  bool Taken = true;
  std::vector<int16_t> Asked;
};

TEST_F(InstructionDecoderTest, ConditionalJumpsFollowThePredictionTable) {
  RecordingPredictor predictor;
  DecodeContext context = Context();
  context.Prediction = &predictor;

  Decoded.OpCode = "JNE";
  Decoded.OpcodeIndex = Table.OpcodeOf("JNE");
  bool predicted = false;
  ASSERT_TRUE(InstDecode("JNE $loop", Decoded, context, predicted));
  EXPECT_TRUE(predicted);
  // State 3 marks a jump that follows the table's prediction, unlike the 1 for writing PC and the
  // 0 of the JMP below.
  EXPECT_EQ(Decoded.JumpState, 3);
  // The table is asked with the jump's own address, 7, not with its target, 12.
  EXPECT_EQ(predictor.Asked, std::vector<int16_t>{7});

  ASSERT_TRUE(InstDecoder("JMP $loop", Decoded, context));  // unconditional: not asked
  EXPECT_EQ(predictor.Asked.size(), 1u);
  EXPECT_EQ(Decoded.JumpState, 0);
}

TEST_F(InstructionDecoderTest, MalformedTextsAreRefusedWithTheirErrors) {
  // Most rows end in 2002, but an operand starting with "R" is taken as a register and its next
  // characters are read as a number, so RXY gives a type mismatch while R17 is merely out of
  // range. Blanks matter after a lone mnemonic: "HLT " is refused, although INC accepts blanks
  // around its operand.
  ExpectErrors(
      {
          {"", 2002, "Bad opcode  at address 7"},
          {"MOVE R01, R02", 2002, "Bad opcode MOVE at address 7"},
          {"HLT ", 2002, "Illegal instruction HLT "},
          {"MOV R01,", 2002, "Illegal instruction MOV R01,"},
          {"MOV #X, R01", 2002, "Illegal instruction MOV #X, R01"},
          {"MOV #R01, R02", 2002, "Illegal instruction MOV #R01, R02"},
          {"MOV R01, #H1F", 2002, "Illegal instruction MOV R01, #H1F"},    // no hexadecimal in the second operand
          {"MOV R01, $loop", 2002, "Illegal instruction MOV R01, $loop"},  // no label in the second operand
          {"LDB @X, R01", 2002, "Illegal instruction LDB @X, R01"},
          {"JMP +@X", 2002, "Illegal instruction JMP +@X"},
          {"JMP +", 2002, "Illegal instruction JMP +"},
          {"JMP +X", 2002, "Illegal instruction JMP +X"},                // a distance must be a number
          {"MOV +R01, R02", 2002, "Illegal instruction MOV +R01, R02"},  // relative forms are for jumps only
          {"JGT -R00", 2002, "Illegal instruction JGT -R00"},            // R00 has no sign to go back by
          {"JMP -@R00", 2002, "Illegal instruction JMP -@R00"},
          {"JMP &5", 2002, "Illegal instruction JMP &5"},                // "&" marks conditional jumps only
          {"INC pc", 2002, "Illegal instruction INC pc"},
          {"INC R17", 2002, "Illegal instruction INC R17"},
          {"INC @R99", 2002, "Illegal instruction INC @R99"},
          {"INC RXY", kConversionFault, "Type mismatch"},
          {"INC R-1", kConversionFault, "Type mismatch"},
          {"INC R", kConversionFault, "Type mismatch"},
          {"JMP +RAB", kConversionFault, "Type mismatch"},
          {"MOV 99999, R01", kOverflowFault, "Overflow"},
      },
      [&](const std::string& text) { InstDecoder(text, Decoded, Context(16)); });
}

TEST_F(InstructionDecoderTest, RegisterRangeFollowsTheRegisterCount) {
  EXPECT_EQ(ErrorOf([&] { InstDecoder("INC R09", Decoded, Context(8)); }).Number, 2002);
  EXPECT_EQ(Decode("INC R07", 8).Opnd1.RegNo, 7);
  // The register set's own size passes decoding: the verifier refuses it.
  EXPECT_EQ(Decode("INC R08", 8).Opnd1.RegNo, 8);
  // 253 is the number of SP, so it passes however few registers there are; 99 is refused even with
  // 16.
  EXPECT_EQ(Decode("LDB @R253, R01", 8).Opnd1.RegNo, 253);
}

TEST(SpecialRegisterNames, OnlyTheFirstTwoUpperCaseLettersCount) {
  // 77 is a marker that shows whether the number was written. Two letters that match nothing set
  // it to 0, but a text shorter than two leaves it alone, so callers must go by the return value.
  int16_t number = 77;
  EXPECT_TRUE(SpecialRegister("SPX", number));
  EXPECT_EQ(number, 253);
  EXPECT_TRUE(SpecialRegister("SR", number));
  EXPECT_EQ(number, 254);
  EXPECT_FALSE(SpecialRegister("sp", number));
  EXPECT_EQ(number, 0);
  number = 77;
  EXPECT_FALSE(SpecialRegister("P", number));
  EXPECT_EQ(number, 77);

  EXPECT_TRUE(SupportModule::SpecialRegisterNumber("PC"));
  int16_t out = 5;
  // The pointer may be left out when only the yes or no is wanted; when given, it follows the same
  // rules as above.
  EXPECT_TRUE(SupportModule::SpecialRegisterNumber("PC", &out));
  EXPECT_EQ(out, 255);
  EXPECT_FALSE(SupportModule::SpecialRegisterNumber("XY", &out));
  EXPECT_EQ(out, 0);
  out = 5;
  EXPECT_FALSE(SupportModule::SpecialRegisterNumber("X", &out));
  EXPECT_EQ(out, 5);
}

TEST(QuotedCharacters, AreThreeCharactersBetweenQuotes) {
  int16_t code = 0;
  // Blanks around the quotes are ignored, and what remains must be exactly three characters long:
  // 'A' gives 65, while 'AB' has four and '' has two.
  EXPECT_TRUE(IsCharacter("  'A' ", code));
  EXPECT_EQ(code, 65);
  EXPECT_FALSE(IsCharacter("'AB'", code));
  EXPECT_FALSE(IsCharacter("A", code));
  EXPECT_FALSE(IsCharacter("''", code));
}

}  // namespace
}  // namespace pentavore::testing
