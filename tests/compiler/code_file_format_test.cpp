// The ".bin" file, field by field: what is written, what is read back, and every file the
// reader refuses.

#include "compiler/code_files/code_file_format.h"

#include <gtest/gtest.h>

#include "shell/sim_error.h"
#include "support/program_code.h"

namespace pentavore::testing {
namespace {

std::string Hex(const std::vector<uint8_t>& bytes) { return HexBytes(bytes); }
// Converts each int to a byte, so numbers and characters can be mixed in one list.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

// A program named PROG of one instruction (HLT), next data address 6, start 0.
CodeFile Prog() {
  CodeFile file;
  file.ProgramName = "PROG";
  file.Code = {0x2F};
  // Four different bytes make the byte order visible: in the file they appear as 44 33 22 11.
  file.CRC = 0x11223344;
  return file;
}

TEST(CodeFileFormat, AProgramIsWrittenFieldByField) {
  // The order is the two magic bytes, name length and name, library flag, next data address, start
  // address, a reserved byte, code size and code, CRC, and then the counts of vectors, literals
  // and guards, all 0 here. Two-byte numbers have their low byte first.
  EXPECT_EQ(Hex(WriteCodeFile(Prog())),
            "85 FF 04 00 50 52 4F 47 00 06 00 00 00 00 01 00 2F 44 33 22 11 00 00 00 00 00 00");

  CodeFile full = Prog();
  full.NextDataAddress = 300;
  full.StartAddress = -2;  // whatever the box held
  // The index is the interrupt number less one, and -1 means no vector. Only 40 and 7 are written,
  // as interrupts 2 and 5.
  full.Vectors = {-1, 40, -1, -1, 7, -1};
  // The explicit length 3 keeps the zero byte, which would otherwise end the string. Each record
  // holds a tag, the length, the address and the text, and a text shorter than its length is
  // filled with zeros.
  full.Literals = {{10, 3, std::string("HI\0", 3)}, {13, 4, "AB"}};
  // Only the first two numbers, 1 and 9, go into the file. The 5 and 6 are not written.
  full.Guards = {{1, 9, 5, 6}};
  EXPECT_EQ(Hex(WriteCodeFile(full)),
            "85 FF 04 00 50 52 4F 47 00 2C 01 FE FF 00 01 00 2F 44 33 22 11 "
            "02 00 02 02 28 00 02 05 07 00 "                           // vectors 2 and 5
            "02 00 01 03 00 0A 00 48 49 00 01 04 00 0D 00 41 42 00 00 "  // "HI" at 10; "AB" filled to 4
            "01 00 03 01 00 09 00");                                   // one guard block
}

TEST(CodeFileFormat, ALibraryAddsItsFlagAndExports) {
  CodeFile library = Prog();
  library.IsLibrary = true;
  // Exports follow the guards. Each has the tag 04, FF or 00 for the flag, the name ended by a
  // zero, and the address, where 258 becomes 02 01.
  library.Exports = {{true, "ADD/2", 0}, {false, "HELP/0", 258}};
  EXPECT_EQ(Hex(WriteCodeFile(library)),
            "85 FF 04 00 50 52 4F 47 FF 06 00 00 00 00 01 00 2F 44 33 22 11 00 00 00 00 00 00 "
            "02 00 04 FF 41 44 44 2F 32 00 00 00 04 00 48 45 4C 50 2F 30 00 02 01");
}

TEST(CodeFileFormat, WhatIsWrittenIsReadBack) {
  CodeFile file = Prog();
  file.IsLibrary = true;
  // 2560 and 8224 are the highest values the reader accepts for these fields, and 2559 is the
  // highest for a literal's address. The refusal test below uses the next number in each case.
  file.NextDataAddress = 2560;
  file.StartAddress = 8224;
  file.Vectors = {-1, 40, -1, -1, 7, -1};
  file.Literals = {{10, 3, std::string("HI\0", 3)}, {2559, 0, ""}};
  // The last two fields are not stored in the file, so they do not have to survive the trip.
  file.Guards = {{1, 9, 0, -1}, {3, 4, 0, -1}};
  file.Exports = {{true, "ADD/2", 0}};
  const std::optional<CodeFile> read = ReadCodeFile(WriteCodeFile(file));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ProgramName, "PROG");
  EXPECT_TRUE(read->IsLibrary);
  EXPECT_EQ(read->NextDataAddress, 2560);
  EXPECT_EQ(read->StartAddress, 8224);
  EXPECT_EQ(read->Code, file.Code);
  EXPECT_EQ(read->CRC, 0x11223344);
  EXPECT_EQ(read->Vectors, file.Vectors);
  ASSERT_EQ(read->Literals.size(), 2u);
  EXPECT_EQ(read->Literals[0].Text, std::string("HI\0", 3));
  EXPECT_EQ(read->Literals[0].Address, 10);
  EXPECT_EQ(read->Literals[1].Address, 2559);
  ASSERT_EQ(read->Guards.size(), 2u);
  EXPECT_EQ(read->Guards[1].StartAddress, 3);
  EXPECT_EQ(read->Guards[1].HandlerAddress, 4);
  EXPECT_TRUE(read->Exports.empty());  // never read
}

TEST(CodeFileFormat, OddBytesOfALegalFileAreReadAsTheirFieldsSay) {
  // Zeros in the name are skipped; records of another tag take their tag byte alone.
  const std::optional<CodeFile> read = ReadCodeFile(Bytes({0x85, 0xFF, 0x03, 0x00, 'A', 0, 'B', 0x01, 0x06, 0x00,
                                                           0x00, 0x00, 0x00, 0x01, 0x00, 0x2F, 0, 0, 0, 0,  //
                                                           0x01, 0x00, 0x09,                                // vector
                                                           0x01, 0x00, 0x07,                                // literal
                                                           0x01, 0x00, 0x08,                                // guard
                                                           0xEE}));                                         // ignored
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ProgramName, "AB");
  // The writer uses FF for a library, but 01 is read as one too.
  EXPECT_TRUE(read->IsLibrary);
  EXPECT_EQ(read->Vectors, (std::array<int16_t, 6>{-1, -1, -1, -1, -1, -1}));
  // The count alone decides how many literals and guards there are. A record with another tag
  // still adds an entry, left empty, while a vector of that kind leaves its slot at -1.
  ASSERT_EQ(read->Literals.size(), 1u);
  EXPECT_EQ(read->Literals[0].Length, 0);
  EXPECT_EQ(read->Literals[0].Text, "");
  ASSERT_EQ(read->Guards.size(), 1u);
  EXPECT_EQ(read->Guards[0].StartAddress, 0);
}

// Bytes of a good file with the int16 at Offset replaced.
std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t offset, int16_t value) {
  // The low byte goes first. The value is made unsigned before the shift, so a negative number
  // gives its plain bytes: -5 becomes FB FF.
  bytes.at(offset) = static_cast<uint8_t>(value & 0xFF);
  bytes.at(offset + 1) = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
  return bytes;
}

TEST(CodeFileFormat, EveryBrokenFileIsRefusedWhole) {
  CodeFile file = Prog();
  file.Vectors = {5, -1, -1, -1, -1, -1};
  file.Literals = {{10, 3, std::string("HI\0", 3)}};
  file.Guards = {{1, 9, 0, -1}};
  // One record of each kind gives every field a fixed offset to damage. The intact file is read
  // first, so a later refusal can only come from the change made.
  const std::vector<uint8_t> good = WriteCodeFile(file);
  ASSERT_TRUE(ReadCodeFile(good));
  // Each shorter prefix must be refused, the empty one included, because the last guard record
  // ends exactly at the end of the file.
  for (size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(ReadCodeFile(std::span(good).first(length))) << "cut at " << length;

  // Offsets in the good file: name length 2, next data 9, start 11, reserved 13, code size
  // 14, vector count 21 (its number 24, address 25), literal count 27 (length 30, address
  // 32), guard count 37 (addresses 40 and 42).
  struct Case {
    // Most cases change one two-byte field, often to the first value outside its range. The
    // reserved byte is set directly, because With would also overwrite the low byte of the code
    // size at 14.
    const char* What;
    std::vector<uint8_t> Bytes;
  } const cases[] = {
      {"magic", With(good, 0, -124)},
      {"name length below 0", With(good, 2, -1)},
      {"name past the end", With(good, 2, 3000)},
      {"next data address 2561", With(good, 9, 2561)},
      {"next data address -1", With(good, 9, -1)},
      {"start address 8225", With(good, 11, 8225)},
      {"start address -1", With(good, 11, -1)},
      {"reserved byte 1", [&] { auto b = good; b[13] = 1; return b; }()},
      {"code size 9000", With(good, 14, 9000)},
      {"code size -1", With(good, 14, -1)},
      {"seven vectors", With(good, 21, 7)},
      {"vector address 8225", With(good, 25, 8225)},
      {"a literal count past the end", With(good, 27, 200)},
      {"a literal count below 0", With(good, 27, -1)},
      {"a literal length past the end", With(good, 30, 500)},
      {"a literal address 2560", With(good, 32, 2560)},
      {"a guard count past the end", With(good, 37, 2)},
      {"a guard address -5", With(good, 42, -5)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadCodeFile(c.Bytes)) << c.What;
}

TEST(CodeFileFormat, AnInterruptOutsideOneToSixIsAnError) {
  CodeFile file = Prog();
  file.Vectors = {5, -1, -1, -1, -1, -1};
  std::vector<uint8_t> bytes = WriteCodeFile(file);
  for (const uint8_t number : {uint8_t{0}, uint8_t{7}, uint8_t{255}}) {
    // Offset 24 is the number of the first vector record. Other damage gives an empty result, but
    // a wrong interrupt number is thrown as an error.
    bytes[24] = number;
    try {
      ReadCodeFile(bytes);
      // Reached whenever ReadCodeFile returns, even with an empty result. The conversion to int
      // prints the byte as a number, not as a character.
      ADD_FAILURE() << "interrupt " << int{number} << " was read";
    } catch (const SimError& error) {
      EXPECT_EQ(error.Number, kBadInterruptNumberError);
      EXPECT_EQ(error.Description, "Bad interrupt number " + std::to_string(number) + " in code file");
    }
  }
}

}  // namespace
}  // namespace pentavore::testing
