// Composing instruction texts from the dialog's choices, without the dialog.

#include "programs/instruction_composer.h"

#include <gtest/gtest.h>

#include "cpu/instruction_decoder.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

OperandChoice Value(const std::string& Text, ModeOption Mode) {
  OperandChoice side;
  side.ValueChosen = true;
  side.ValueText = Text;
  side.ValueMode = Mode;
  return side;
}

// In a relative mode Up picks the sign: true gives "-@R02", the default gives "+@R02".
OperandChoice Register(const std::string& Name, ModeOption Mode, bool Up = false) {
  OperandChoice side;
  side.RegisterChosen = true;
  side.RegisterText = Name;
  side.RegisterMode = Mode;
  side.Up = Up;
  return side;
}

// GoogleTest builds a new fixture for each test, so the opcode table and LastError never carry
// over from one test to another.
class Composer : public ::testing::Test {
 protected:
  Composer() { BuildInstructionSet(Table); }
  // An operand left at its default has neither a value nor a register chosen, which stands for "no
  // operand".
  ComposedInstruction Compose(const std::string& Mnemonic, OperandChoice Source = {}, OperandChoice Destination = {}) {
    const int16_t group = Table[Table.FindOpCode(Mnemonic)].Group;
    // The lookup gets the label without its "$" and knows only LOOP, so "$LOOP" composes while
    // "$NOWHERE" is refused.
    return ComposeInstruction({Mnemonic, group, Source, Destination}, Table, [](std::string& Label) {
      return Label == "LOOP";
    });
  }
  // The number of the error a composition raises, 0 when none.
  int ErrorOf(const std::string& Mnemonic, OperandChoice Source, OperandChoice Destination = {}) {
    // Only SimError becomes a number; any other exception escapes and fails the test. LastError is
    // written only here, so after a 0 it still holds the text of an earlier error.
    try {
      Compose(Mnemonic, Source, Destination);
    } catch (const SimError& error) {
      LastError = error.Description;
      return error.Number;
    }
    return 0;
  }
  OpcodeTableType Table;
  std::string LastError;
};

TEST_F(Composer, ChoicesBecomeTheInstructionTextAndItsSize) {
  struct Case {
    std::string Mnemonic;
    OperandChoice Source, Destination;
    std::string Text;
    int Bytes;
  };
  // A relative value is trimmed and always carries a sign: " 5 " and "+5" both become "+5", and
  // "-5" stays as it is.
  for (const Case& c : {
           Case{"ADD", Value("10", ModeOption::LiteralValue), Register("R06", ModeOption::RegDirect), "ADD #10, R06", 6},
           Case{"JMP", Value("$LOOP", ModeOption::DirectMem), {}, "JMP $LOOP", 4},
           Case{"JMP", Value(" 5 ", ModeOption::RelDirectMem), {}, "JMP +5", 3},
           Case{"JMP", Value("-5", ModeOption::RelDirectMem), {}, "JMP -5", 3},
           Case{"JMP", Value("+5", ModeOption::RelDirectMem), {}, "JMP +5", 3},
           Case{"JMP", Register("R02", ModeOption::RelRegIndirect, true), {}, "JMP -@R02", 4},
           Case{"JMP", Register("R02", ModeOption::RelRegIndirect), {}, "JMP +@R02", 4},
           Case{"JMP", Register("R02", ModeOption::RelRegDirect), {}, "JMP +R02", 4},
           Case{"MOV", Value("100", ModeOption::IndirectMem), Register("R01", ModeOption::RegIndirect), "MOV @100, @R01", 6},
           Case{"MOV", Value("-32768", ModeOption::LiteralValue), Register("SP", ModeOption::RegDirect), "MOV #-32768, SP", 6},
           Case{"HLT", {}, {}, "HLT", 1},
           // Without a source the destination is left out.
           Case{"ADD", {}, Register("R01", ModeOption::RegDirect), "ADD", 1},
       }) {
    const ComposedInstruction composed = Compose(c.Mnemonic, c.Source, c.Destination);
    EXPECT_EQ(composed.Text, c.Text);
    EXPECT_EQ(composed.InstBytes, c.Bytes) << c.Text;
    EXPECT_EQ(composed.InstructionType, Table[Table.FindOpCode(c.Mnemonic)].Group) << c.Text;
  }
  // A blank value is an error (5002) while its box is enabled; with the box disabled the operand
  // is simply dropped.
  OperandChoice emptyButDisabled = Value("", ModeOption::LiteralValue);
  emptyButDisabled.ValueBoxEnabled = false;
  EXPECT_EQ(Compose("PSH", emptyButDisabled).Text, "PSH");
}

TEST_F(Composer, IllFormedOperandsAreRefused) {
  struct Case {
    std::string Mnemonic;
    OperandChoice Source, Destination;
    int Error;
    std::string Text;
  };
  // Rows aimed at the destination give the source a valid "1", so that the source check cannot
  // raise first. The label LOOP exists, yet it still fails with 5020 in relative mode.
  for (const Case& c : {
           Case{"MOV", Value("abc", ModeOption::LiteralValue), {}, 5000, "Numeric value is required for source operand"},
           Case{"ADD", Value("1", ModeOption::LiteralValue), Value("x", ModeOption::DirectMem), 5001,
                "Numeric value is required for destination operand"},
           Case{"MOV", Value(" ", ModeOption::LiteralValue), {}, 5002, "You need to supply a value for source operand"},
           Case{"ADD", Value("1", ModeOption::LiteralValue), Value("", ModeOption::DirectMem), 5003,
                "You need to supply a value for destination operand"},
           Case{"JMP", Value("$NOWHERE", ModeOption::DirectMem), {}, 5010,
                "$NOWHERE is not a valid jump instruction label"},
           Case{"JMP", Value("$LOOP", ModeOption::RelDirectMem), {}, 5020,
                "Jump instruction label requires direct memory addressing mode selected"},
           Case{"MOV", Value("32768", ModeOption::LiteralValue), {}, kOverflowFault, "Overflow"},
           Case{"JMP", Value("-32768", ModeOption::RelDirectMem), {}, kOverflowFault, "Overflow"},
           // A distance is one signed byte of code.
           Case{"JMP", Value("128", ModeOption::RelDirectMem), {}, kOverflowFault, "Overflow"},
           Case{"JEQ", Value("+173", ModeOption::RelDirectMem), {}, kOverflowFault, "Overflow"},
           Case{"JMP", Value("-129", ModeOption::RelDirectMem), {}, kOverflowFault, "Overflow"},
           Case{"JMP", Value("H10", ModeOption::RelDirectMem), {}, kConversionFault, "Type mismatch"},
       }) {
    // Must come before the text check, since this call is what fills LastError.
    EXPECT_EQ(ErrorOf(c.Mnemonic, c.Source, c.Destination), c.Error) << c.Text;
    EXPECT_EQ(LastError, c.Text);
  }
  // The last values inside the limits: 32767 for a 16-bit literal, and +127 and -128 for a
  // distance held in one signed byte.
  EXPECT_EQ(ErrorOf("MOV", Value("32767", ModeOption::LiteralValue)), 0);
  EXPECT_EQ(ErrorOf("JMP", Value("+127", ModeOption::RelDirectMem)), 0);
  EXPECT_EQ(ErrorOf("JMP", Value("-128", ModeOption::RelDirectMem)), 0);
}

TEST_F(Composer, ADecodedOperandShowsAsItsChoices) {
  DecodedInstruction decoded;
  // ASSERT rather than EXPECT, because the checks below read what the decoder left in decoded.
  ASSERT_TRUE(InstDecoder("JMP -@R02", decoded, DecodeContext{.OpcodeTable = Table}));
  OperandShown shown = ShownOperand(decoded.Opnd1);
  EXPECT_TRUE(shown.IsRegister);
  EXPECT_EQ(shown.RegisterNo, 2);
  EXPECT_EQ(shown.Mode, ModeOption::RelRegIndirect);
  EXPECT_TRUE(shown.Up);
  EXPECT_FALSE(ShownOperand(decoded.Opnd2).Present);

  ASSERT_TRUE(InstDecoder("MOV #H1F, R01", decoded, DecodeContext{.OpcodeTable = Table}));
  shown = ShownOperand(decoded.Opnd1);
  EXPECT_EQ(shown.ValueText, "H1F");  // as the row writes it
  EXPECT_EQ(shown.Mode, ModeOption::LiteralValue);
  ASSERT_TRUE(InstDecoder("JNE $LOOP", decoded, DecodeContext{.OpcodeTable = Table}));
  EXPECT_EQ(ShownOperand(decoded.Opnd1).ValueText, "$LOOP");

  // Positions count from 0. With the special registers listed, SP, SR and PC come before R00,
  // which moves R01 from 1 to 4.
  EXPECT_EQ(RegisterListPosition(1, true), 4);
  EXPECT_EQ(RegisterListPosition(255, true), 2);  // PC
  EXPECT_EQ(RegisterListPosition(253, true), 0);  // SP
  EXPECT_EQ(RegisterListPosition(1, false), 1);
}

}  // namespace
}  // namespace pentavore
