// The window decoder: instruction texts, positions and lengths read from code bytes, the
// parts a stepping window is shown, and the notice for bytes it cannot read.

#include "compiler/code_files/window_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "cpu/instruction_encoding.h"
#include "support/simulator_fixture.h"

namespace pentavore::testing {
namespace {

// Address goes in as the position to read and comes out as the position of the next instruction,
// or as -1 when the bytes cannot be read. Callers can therefore pass the same variable again to
// walk through the code.
class WindowDecoder : public SimulatorFixture {
 protected:
  std::string Decode(const std::vector<uint8_t>& code, int16_t& address, int16_t& length) {
    return DecodeInstructionAt(Sim, code, address, length);
  }
  // The text of the instruction at the start of Code, "" when it fails.
  std::string TextOf(const std::vector<uint8_t>& code) {
    int16_t address = 0, length = 0;
    return Decode(code, address, length);
  }
};

TEST_F(WindowDecoder, WalksAProgramInstructionByInstruction) {
  const std::vector<uint8_t> code = {0x16, 0x01, 0x01, 0x1D, 0x05, 0x07, 0x2F};
  int16_t address = 0, length = 0;
  std::vector<std::string> texts;
  std::vector<int16_t> lengths;
  // The test for 0 or more is what ends the walk after a failed decode: position -1 is refused
  // with -1 again, so the loop would otherwise never finish. Here the positions are 0, 3, 6 and
  // then 7, the size of the code.
  while (address >= 0 && address < static_cast<int16_t>(code.size())) {
    texts.push_back(Decode(code, address, length));
    lengths.push_back(length);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"INC R01", "JMP +7", "HLT"}));
  EXPECT_EQ(lengths, (std::vector<int16_t>{3, 3, 1}));
  EXPECT_EQ(address, 7);
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(WindowDecoder, WritesEveryOperandForm) {
  // Set to 8 so that the cases below can stand on both sides of the limit.
  Sim.RegisterCount = 8;
  // An operand is a mode byte and its value. Modes 0, 2 and 4 take a word with the high byte first
  // (00 78 is 120), modes 1 and 3 one register byte, mode 5 a signed byte, and modes 6 and 7 a
  // signed word whose sign is written before the register: FF F4 is -12 and reads -R12. 80 00
  // gives 32768, which an int16_t cannot hold once the sign is taken off.
  const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
      {{0x00, 0x00, 0x00, 0x05, 0x01, 0x01}, "MOV #5, R01"},
      {{0x00, 0x00, 0xFF, 0xFF, 0x01, 0xFD}, "MOV #-1, SP"},
      {{0x00, 0x02, 0x00, 0x78, 0x01, 0xFE}, "MOV 120, SR"},
      {{0x00, 0x03, 0x03, 0x01, 0xFF}, "MOV @R03, PC"},
      {{0x00, 0x04, 0x00, 0xC8, 0x01, 0x08}, "MOV @200, R08"},  // the register count itself
      {{0x00, 0x04, 0x00, 0xC8, 0x01, 0x09}, "MOV @200, ?"},    // beyond it
      {{0x00, 0x04, 0x00, 0xC8, 0x01, 0xFC}, "MOV @200, ?"},
      {{0x00, 0x03, 0xFD, 0x01, 0x00}, "MOV @R253, R00"},     // no range test for @R
      {{0x1D, 0x05, 0x7F}, "JMP +127"},
      {{0x1D, 0x05, 0x00}, "JMP +0"},
      {{0x1D, 0x05, 0x80}, "JMP -128"},
      {{0x1D, 0x05, 0x81}, "JMP -127"},
      {{0x1D, 0x06, 0x00, 0x05}, "JMP +R5"},
      {{0x1D, 0x06, 0xFF, 0xF4}, "JMP -R12"},
      {{0x1D, 0x06, 0xFF, 0xFE}, "JMP -R2"},
      {{0x1D, 0x06, 0x80, 0x00}, "JMP -R32768"},
      {{0x1D, 0x07, 0x00, 0x02}, "JMP +@R2"},
      {{0x1D, 0x07, 0x80, 0x00}, "JMP -@R32768"},
      {{0x28, 0x02, 0x00, 0x0A, 0x00, 0x00, 0x02}, "JSEL 10, #2"},
  };
  for (const auto& [code, text] : cases) {
    int16_t address = 0, length = 0;
    EXPECT_EQ(Decode(code, address, length), text);
    EXPECT_EQ(length, static_cast<int16_t>(code.size())) << text;
    // Holds because each case starts at 0; the position moves on by exactly the length.
    EXPECT_EQ(address, length) << text;
  }
  EXPECT_TRUE(Platform.Boxes.empty());
}

// What the decoder writes, the CPU reads again as the same instruction.
TEST_F(WindowDecoder, TextsAssembleBackIntoTheirBytes) {
  const DecodeContext context = Cpu0.DecodingContext();
  for (const char* text : {"MOV #5, R01", "LDW @R02, R03", "JMP +R5", "JMP -R12", "JMP +@R2", "JMP -@R7",
                           "LDB @120, R04", "JNE -3", "JSEL 10, #2", "HLT", "PSH #-4", "STB R01, 300", "MOV SP, R01"}) {
    ASSERT_TRUE(Cpu0.VerifyInstruction(text, true)) << text;
    int16_t count = 0;
    std::vector<uint8_t> bytes;
    DecodedInstruction decoded;
    AssembleInstruction(text, count, bytes, decoded, context);
    const std::string again = TextOf(bytes);
    ASSERT_TRUE(Cpu0.VerifyInstruction(again, true)) << again;
    std::vector<uint8_t> reassembled;
    AssembleInstruction(again, count, reassembled, decoded, context);
    // The bytes are compared, not the texts, so a different spelling of the same instruction would
    // still pass.
    EXPECT_EQ(reassembled, bytes) << text << " read as " << again;
  }
}

TEST_F(WindowDecoder, BadBytesGiveTheNoticeAndPositionMinusOne) {
  // An opcode without a name is reported by its number, a known one by its name. The cases go from
  // a missing operand to one cut short (mode 2 needs two bytes and gets one), to mode 9, and to a
  // bad second operand after a good first one, which also discards the text already read.
  const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
      {{0xC8}, "Dis-assembly failed - bad code format: OpCode = 200"},
      {{0x1D}, "Dis-assembly failed - bad code format: OpCode = JMP"},
      {{0x1D, 0x02, 0x00}, "Dis-assembly failed - bad code format: OpCode = JMP"},
      {{0x1D, 0x09, 0x00}, "Dis-assembly failed - bad code format: OpCode = JMP"},
      {{0x00, 0x01, 0x01, 0x08, 0x00}, "Dis-assembly failed - bad code format: OpCode = MOV"},
      {{}, "Dis-assembly failed - bad code format: OpCode = "},
  };
  for (const auto& [code, text] : cases) {
    // Length starts at 5 to show that a failed decode leaves it untouched.
    int16_t address = 0, length = 5;
    Platform.Boxes.clear();
    EXPECT_EQ(Decode(code, address, length), "");
    EXPECT_EQ(address, -1);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(Platform.Boxes, (std::vector<Notice>{{text, MessageStyle::Exclamation}}));
  }
  // A position outside the code, the -1 of a failed decode among them, is refused alike.
  for (int16_t start : {int16_t{-1}, int16_t{3}, int16_t{400}}) {
    // Position 3 is the first one past the three bytes. No opcode is read from any of these, so
    // the notice ends without one.
    int16_t address = start, length = 0;
    Platform.Boxes.clear();
    EXPECT_EQ(Decode({0x2F, 0x2F, 0x2F}, address, length), "");
    EXPECT_EQ(address, -1);
    EXPECT_EQ(Platform.LastNotice().Text, "Dis-assembly failed - bad code format: OpCode = ");
  }
}

// A stepping window is told each part as it is read: where it lies and how long it is.
class RecordingSteps : public WindowDecodeSteps {
 public:
  void OpcodeRead(int16_t Address, const std::string& Mnemonic) override {
    Seen.push_back(std::to_string(Address) + " " + Mnemonic);
  }
  // Position counts from the start of the code, not of the instruction, and Length includes the
  // mode byte.
  void OperandRead(int Number, const WindowOperand& Operand) override {
    Seen.push_back(std::to_string(Number) + ": " + Operand.Text + " mode " + std::to_string(Operand.Mode) + " at " +
                   std::to_string(Operand.Position) + " for " + std::to_string(Operand.Length));
  }
  std::vector<std::string> Seen;
};

TEST_F(WindowDecoder, TellsAStepperEachPartInOrder) {
  // The leading HLT moves the MOV to position 1, so a position counted from the instruction would
  // show up as wrong. Its operands lie at 2 to 4 and 5 to 6.
  const std::vector<uint8_t> code = {0x2F, 0x00, 0x00, 0x00, 0x05, 0x01, 0x01, 0x1D, 0x09};
  RecordingSteps steps;
  int16_t address = 1, length = 0;
  EXPECT_EQ(DecodeInstructionAt(Sim, code, address, length, &steps), "MOV #5, R01");
  EXPECT_EQ(steps.Seen, (std::vector<std::string>{"1 MOV", "1: #5 mode 0 at 2 for 3", "2: R01 mode 1 at 5 for 2"}));

  // A bad instruction still shows its opcode before the notice.
  steps.Seen.clear();
  // Address is now 7, left there by the decode above, which is where the JMP with the unreadable
  // mode 9 begins.
  EXPECT_EQ(DecodeInstructionAt(Sim, code, address, length, &steps), "");
  EXPECT_EQ(steps.Seen, (std::vector<std::string>{"7 JMP"}));
  EXPECT_EQ(Platform.LastNotice().Text, "Dis-assembly failed - bad code format: OpCode = JMP");
}

}  // namespace
}  // namespace pentavore::testing
