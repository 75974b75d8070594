#pragma once
// The standard CRC-32 (reflected polynomial 0xEDB88320, register starting at all ones and
// inverted at the end), computed byte by byte through a 256-entry table. It identifies a
// compiled program by its code bytes and string literals.

#include <array>
#include <cstdint>
#include <span>

namespace pentavore {

using CRC32TableType = std::array<uint32_t, 256>;

inline constexpr uint32_t kCRC32Start = 0xFFFFFFFFu;

// Entry i is i after eight rounds of: shift right by one, and when the bit shifted out
// was 1, exclusive-or with the polynomial.
CRC32TableType MakeCRC32Table();

// Runs the register over Bytes.
uint32_t UpdateCRC32(const CRC32TableType& Table, uint32_t Register, std::span<const uint8_t> Bytes);

// The checksum as programs store it: the final register's bits as a signed number.
inline int32_t FinishCRC32(uint32_t Register) { return static_cast<int32_t>(Register ^ kCRC32Start); }

}  // namespace pentavore
