#pragma once
// The console's ring of key bytes. Keys are stored in arrival order and read in the same
// order; nothing checks for a full ring, so a key stored over an unread one replaces it.

#include <array>
#include <cstdint>

namespace pentavore {

struct ConsoleInputBuffer {
  static constexpr int16_t kSize = 32;
  std::array<uint8_t, kSize> Bytes{};
  int16_t WriteIndex = 0;  // where the next key goes; kSize turns into 0 before the next store
  int16_t ReadIndex = 0;   // where the next byte is read; kSize turns into 0 before the next read

  void Store(uint8_t Key) {
    if (WriteIndex == kSize) WriteIndex = 0;
    Bytes[WriteIndex++] = Key;
  }
  uint8_t Take() {
    if (ReadIndex == kSize) ReadIndex = 0;
    return Bytes[ReadIndex++];
  }
  bool Unread() const { return ReadIndex != WriteIndex; }
  void Empty() { WriteIndex = ReadIndex = 0; }
};

}  // namespace pentavore
