#pragma once
// Writing a final address into an instruction already emitted.

#include <cstdint>
#include <string>

#include "compiler/back/code_entry.h"

namespace pentavore {

// The first operand (a literal or a direct address, two bytes after its mode byte) gets
// the address: its text becomes Text and bytes 2 and 3 the address's high and low byte.
// False when the instruction has no such operand.
inline bool WriteFirstOperandAddress(CodeEntry& Entry, const std::string& Text, int16_t Address) {
  if (Entry.Code.Count < 4) return false;
  const auto word = static_cast<uint16_t>(Address);
  Entry.Op1 = Text;
  Entry.Code.Bytes[2] = static_cast<uint8_t>(word >> 8);
  Entry.Code.Bytes[3] = static_cast<uint8_t>(word & 0xFF);
  return true;
}

}  // namespace pentavore
