/*
 * Checks the way from instruction text to code bytes and back. Text is decoded into the fixture's
 * Decoded and encoded from there; bytes are read into fields and printed as text again. Fixed
 * tables pin exact bytes, texts and faults, and the last test demands equal bytes after encoding,
 * reading and encoding again. There the verifier picks the texts and fills Decoded, so it has to
 * run before EncodeInstruction.
 */
#include "cpu/instruction_encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cpu/instruction_verifier.h"
#include "instruction_set_fixture.h"

namespace pentavore::testing {
namespace {

class InstructionEncodingTest : public InstructionSetTest {
 protected:
  std::string Assemble(const std::string& text) {
    // Starting at -1 makes a call that never sets the count fail below, since no vector has that
    // size.
    int16_t count = -1;
    std::vector<uint8_t> bytes;
    AssembleInstruction(text, count, bytes, Decoded, Context());
    EXPECT_EQ(count, static_cast<int16_t>(bytes.size()));
    EXPECT_EQ(count, Decoded.ByteSize) << text;
    return Hex(bytes);
  }
};

TEST_F(InstructionEncodingTest, TextsBecomeTheirBytes) {
  // Two-byte operands are stored high byte first, negative ones in two's complement: -R03 becomes
  // FF FD. A label is stored without the program's base, so $loop gives 00 0C (12) although the
  // base is 100, and an unknown label gives FF FF instead of an error.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"MOV #5, R01", "00 00 00 05 01 01"},
      {"MOV #-1, R01", "00 00 FF FF 01 01"},
      {"MOV +5, R01", "00 02 00 05 01 01"},
      {"NOP", "34"},
      {"HLT", "2F"},
      {"JMP 100", "1D 02 00 64"},
      {"JMP $nolabel", "1D 02 FF FF"},
      {"JMP $loop", "1D 02 00 0C"},
      {"JEQ &$loop", "1E 02 00 0C"},  // the prediction mark leaves no trace
      {"JMP -3", "1D 05 FD"},
      {"JMP +127", "1D 05 7F"},
      {"JMP +200", "1D 05 C8"},
      {"JMP +R03", "1D 06 00 03"},
      {"JMP -R03", "1D 06 FF FD"},
      {"JMP -@R02", "1D 07 FF FE"},
      {"PSH SP", "0E 01 FD"},
      {"THR #5", "0E 00 00 05"},
      {"LDB @R02, R03", "04 03 02 01 03"},
      {"STW R01, @100", "0B 01 01 04 00 64"},
      {"MOV #H7FFF, R01", "00 00 7F FF 01 01"},
      {"MOV #-32768, R01", "00 00 80 00 01 01"},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(Assemble(text), bytes) << text;
}

TEST_F(InstructionEncodingTest, ValuesThatDoNotFitTheirFieldAreFaults) {
  int16_t count = 0;
  std::vector<uint8_t> bytes;
  // One byte takes the +200 of the table above but not 300; the 70000 of the next check is past
  // the 65535 that two bytes can hold.
  EXPECT_EQ(ErrorOf([&] { AssembleInstruction("JMP +300", count, bytes, Decoded, Context()); }).Number, kOverflowFault);
  EXPECT_EQ(ErrorOf([&] { AssembleInstruction("STW R01, @70000", count, bytes, Decoded, Context()); }).Number,
            kOverflowFault);
  // Above the special registers a register number passes decoding but not its one byte.
  EXPECT_EQ(ErrorOf([&] { AssembleInstruction("LDB @R300, R01", count, bytes, Decoded, Context(16)); }).Number,
            kOverflowFault);

  // A failed decode leaves the output as the operation began it.
  const SimError error = ErrorOf([&] { AssembleInstruction("MOVE R01, R02", count, bytes, Decoded, Context()); });
  // The 7 is the PCRegisterVirtual that Context supplies. After the failure count is 0 while the
  // vector holds one byte, so their agreement can be relied on only after success.
  EXPECT_EQ(error.Description, "Bad opcode MOVE at address 7");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bytes.size(), 1u);
}

TEST_F(InstructionEncodingTest, BytesReadBackAsSignedFields) {
  // A one-byte distance is read as signed, so C8 comes back as 200 - 256 = -56 even though JMP
  // +200 assembles to that same byte. Register distances are signed over two bytes: FF F4 is -12.
  const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
      {{0x00, 0x00, 0x00, 0x05, 0x01, 0x01}, "MOV #5, R01"},
      {{0x00, 0x00, 0xFF, 0xFF, 0x01, 0xFD}, "MOV #-1, SP"},
      {{0x1D, 0x05, 0xC8}, "JMP -56"},
      {{0x1D, 0x05, 0x80}, "JMP -128"},
      {{0x1D, 0x05, 0x00}, "JMP +0"},
      {{0x1D, 0x06, 0xFF, 0xF4}, "JMP -R12"},
      {{0x1D, 0x06, 0x00, 0x05}, "JMP +R05"},
      {{0x1D, 0x07, 0xFF, 0xFE}, "JMP -@R02"},
      {{0x28, 0x02, 0x00, 0x0A, 0x00, 0x00, 0x02}, "JSEL 10, #2"},
      {{0x34, 0x99}, "NOP"},  // what follows belongs to the next instruction
  };
  for (const auto& [bytes, text] : cases) {
    const InstructionOfBytes read = ReadInstructionBytes(bytes, Table);
    EXPECT_EQ(InstructionTextOf(read, Table), text);
    EXPECT_EQ(read.Length, text == std::string("NOP") ? 1 : static_cast<int16_t>(bytes.size()));
  }
}

TEST_F(InstructionEncodingTest, BadBytesAreRefused) {
  // The message names the opcode as far as it is known: nothing when there are no bytes, the
  // number 200 for a code without a mnemonic, and JMP when only its operand bytes run short.
  const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
      {{}, "Dis-assembly failed - bad code format: OpCode = "},
      {{0xC8}, "Dis-assembly failed - bad code format: OpCode = 200"},
      {{0x1D}, "Dis-assembly failed - bad code format: OpCode = JMP"},
      {{0x1D, 0x02, 0x00}, "Dis-assembly failed - bad code format: OpCode = JMP"},
      {{0x1D, 0x09, 0x00}, "Bad addressing mode 9 at address 2"},
  };
  for (const auto& [bytes, description] : cases) {
    EXPECT_EQ(ErrorOf([&] { ReadInstructionBytes(bytes, Table); }).Description, description);
  }
}

// Operand texts of every form; which of them an instruction takes is the verifier's answer.
const std::vector<std::string> kOperandForms = {
    "#5",   "#-1", "R03", "SP",  "SR",   "PC",   "100",  "-4",     "$loop", "@R02",
    "@100", "+6",  "-3",  "+R3", "-R12", "+@R2", "-@R5", "&$loop", "&+6",
};

TEST_F(InstructionEncodingTest, EveryAdmittedFormOfEveryInstructionSurvivesTheRoundTrip) {
  // The 19 operand forms give 1 + 19 + 361 = 381 texts for each table entry.
  std::vector<std::string> texts;
  for (const auto& entry : Table.Entries()) {
    texts.push_back(entry.Mnemonic);
    for (const auto& first : kOperandForms) {
      texts.push_back(entry.Mnemonic + " " + first);
      for (const auto& second : kOperandForms) texts.push_back(entry.Mnemonic + " " + first + ", " + second);
    }
  }

  std::set<int> opcodesCovered;
  std::set<int> firstModes;
  std::set<int> secondModes;
  for (const auto& text : texts) {
    if (!VerifyInstruction(text, Decoded, Context(16), true, {})) continue;
    SCOPED_TRACE(text);
    const InstructionBytes bytes = EncodeInstruction(Decoded, Table);
    ASSERT_EQ(bytes.Count, Decoded.ByteSize);
    opcodesCovered.insert(bytes.Bytes[0]);
    // The modes are noted here because the second VerifyInstruction below overwrites Decoded.
    if (Decoded.Opnd1.Present) firstModes.insert(Decoded.Opnd1.Mode);
    if (Decoded.Opnd2.Present) secondModes.insert(Decoded.Opnd2.Mode);

    const InstructionOfBytes read = ReadInstructionBytes(bytes.View(), Table);
    // PSH takes one operand; a second one passes its check but is not part of the instruction.
    if (read.OperandCount == 1 && Decoded.Opnd2.Present) continue;
    ASSERT_EQ(read.Length, bytes.Count);

    const std::string again = InstructionTextOf(read, Table);
    ASSERT_TRUE(VerifyInstruction(again, Decoded, Context(16), true, {})) << again;
    // Bytes are compared and not texts, because the text may change on the way: &$loop reads back
    // as 12 and +R3 as +R03.
    EXPECT_EQ(Hex(EncodeInstruction(Decoded, Table).View()), Hex(bytes.View())) << again;
  }
  // Refused texts are skipped, so these totals keep the test from passing when the verifier turns
  // away too much.
  EXPECT_EQ(opcodesCovered.size(), 53u);
  EXPECT_EQ(firstModes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(secondModes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace pentavore::testing
