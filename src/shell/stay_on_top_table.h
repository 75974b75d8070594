#pragma once
// The registry of tool windows put on top with their "Stay on top" box. The common
// message box and the file dialogs take these windows out of the way while they are open.

#include <array>
#include <cstdint>

namespace pentavore {

class Form;

struct StayOnTopEntry {
  Form* Window = nullptr;
  int32_t HWnd = -1;  // -1 marks a free entry
  bool WasTopMost = false;
};

struct StayOnTopTable {
  static constexpr int kCapacity = 32;
  std::array<StayOnTopEntry, kCapacity> Entries{};
  int16_t StayOnTopCount = 0;
};

}  // namespace pentavore
