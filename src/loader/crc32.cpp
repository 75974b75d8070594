/*
 * Builds the lookup table and runs a caller-held register over bytes, so data can come in pieces.
 */
#include "loader/crc32.h"

namespace pentavore {

namespace {
inline constexpr uint32_t kPolynomial = 0xEDB88320u;
}

CRC32TableType MakeCRC32Table() {
  CRC32TableType table{};
  for (uint32_t i = 0; i < table.size(); ++i) {
    uint32_t value = i;
    // Entry 128 is down to 1 after seven shifts, so the eighth leaves the polynomial itself.
    for (int round = 0; round < 8; ++round) value = (value & 1u) ? (value >> 1) ^ kPolynomial : value >> 1;
    table[i] = value;
  }
  return table;
}

uint32_t UpdateCRC32(const CRC32TableType& Table, uint32_t Register, std::span<const uint8_t> Bytes) {
  for (const uint8_t byte : Bytes) Register = (Register >> 8) ^ Table[(byte ^ Register) & 0xFFu];
  return Register;
}

}  // namespace pentavore
