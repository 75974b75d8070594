/*
 * Folds a compiled program into one CRC-32. CRC32Table, which BuildCRC32Table fills, serves both
 * sums; one runs over the compiler's own buffers, the other over a flat run of bytes.
 */
#include "compiler/window/compiler_user_form.h"
#include "app/simulator.h"

// The checksum that identifies a compiled program.

namespace pentavore {

void CompilerUserForm::BuildCRC32Table() { CRC32Table = MakeCRC32Table(); }

// The sum depends on order: instruction bytes first, then the literals' text in pool order,
// without addresses or lengths.
int32_t CompilerUserForm::GetCRC32OfCode() const {
  const CompilerState& s = Sim.Compiler;
  uint32_t crc = kCRC32Start;
  for (int16_t i = 0; i < s.CodeCount; ++i) crc = UpdateCRC32(CRC32Table, crc, s.CodeBuffer[static_cast<size_t>(i)].Code.View());
  for (int16_t i = 0; i < s.StringLiteralCount && static_cast<size_t>(i) < s.StringLiteralPool.size(); ++i) {
    const std::string& text = s.StringLiteralPool[static_cast<size_t>(i)].Text;
    crc = UpdateCRC32(CRC32Table, crc, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
  return FinishCRC32(crc);
}

int32_t CompilerUserForm::GetCRC32OfCodeData(const std::vector<uint8_t>& CodeData) const {
  return FinishCRC32(UpdateCRC32(CRC32Table, kCRC32Start, CodeData));
}

}  // namespace pentavore
