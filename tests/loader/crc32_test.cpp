/*
 * Checks the compiler window's CRC-32, first on plain bytes and then over a program built by hand
 * in the compiler state. AddCode and AddLiteral fill the buffers that GetCRC32OfCode walks, and
 * GetCRC32OfCodeData gives the expected value for the same bytes laid end to end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/window/compiler_user_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class CodeChecksum : public SimulatorFixture {
 protected:
  CompilerUserForm& Window = *Sim.CompilerUserFrm;
  CompilerState& S = Sim.Compiler;

  static std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

  // Each call fills one new code entry, emptied first, and raises CodeCount so that the checksum
  // includes it.
  void AddCode(std::vector<uint8_t> bytes) {
    CodeEntry& entry = S.CodeBuffer[static_cast<size_t>(S.CodeCount++)];
    entry.Code = {};
    for (const uint8_t b : bytes) entry.Code.Bytes[static_cast<size_t>(entry.Code.Count++)] = b;
  }
  void AddLiteral(const std::string& text, int16_t address) {
    // The pool is sized from the count before it is raised, which leaves one spare entry after the
    // new literal.
    S.StringLiteralPool.resize(static_cast<size_t>(S.StringLiteralCount) + 2);
    S.StringLiteralPool[static_cast<size_t>(S.StringLiteralCount++)] = {address, 0, text, -1};
  }
};

TEST_F(CodeChecksum, IsTheStandardCrc32) {
  const std::vector<std::pair<std::string, uint32_t>> known = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& [text, crc] : known) {
    SCOPED_TRACE(text);
    // The cast compares bit patterns: 0xE8B7BE43 would be negative as an int32_t.
    EXPECT_EQ(static_cast<uint32_t>(Window.GetCRC32OfCodeData(BytesOf(text))), crc);
  }
}

TEST_F(CodeChecksum, CoversTheCodeBytesThenTheLiteralsWithTheirNul) {
  EXPECT_EQ(Window.GetCRC32OfCode(), 0);
  AddCode({0x00, 0x00, 0xFF, 0xFF, 0x01, 0x05});
  AddCode({0x2F});
  AddLiteral(std::string("A") + '\0', 40);
  AddLiteral("", 50);  // an empty literal adds nothing
  EXPECT_EQ(Window.GetCRC32OfCode(), Window.GetCRC32OfCodeData({0x00, 0x00, 0xFF, 0xFF, 0x01, 0x05, 0x2F, 0x41, 0x00}));

  // Where the literals lie does not count; their order does.
  const int32_t before = Window.GetCRC32OfCode();
  S.StringLiteralPool[0].Address = 900;
  EXPECT_EQ(Window.GetCRC32OfCode(), before);
  AddLiteral(std::string("B") + '\0', 60);
  const int32_t ab = Window.GetCRC32OfCode();
  // The empty literal holds index 1, so this swaps A and B: the literal bytes become 42 00 41 00
  // instead of 41 00 42 00.
  std::swap(S.StringLiteralPool[0], S.StringLiteralPool[2]);
  EXPECT_NE(Window.GetCRC32OfCode(), ab);
}

}  // namespace
}  // namespace pentavore
