#pragma once
// The jump prediction table of a CPU: 17 sets of 3 entries, one fixed slot per jump
// address (set = address mod 17, entry = address mod 3). An entry remembers a conditional
// jump, its target and a counter from 0 to 2; at 2 the jump is predicted taken, and the
// CPU's state is saved in the entry so that a wrong prediction can be undone.

#include <array>
#include <cstdint>

namespace pentavore {

inline constexpr int kJumpPredictSets = 17;
inline constexpr int kJumpPredictEntries = 3;
inline constexpr int kSpeculativeRegisters = 65;
inline constexpr int kSpeculativeStackValues = 33;

struct SpeculativeRegister {
  int16_t Mark = 0;
  int16_t Value = 0;
};

// The CPU's state when a jump was predicted taken.
struct SpeculativeContext {
  int16_t SR = 0;
  int16_t SRMark = 0;
  std::array<SpeculativeRegister, kSpeculativeRegisters> Registers{};
  std::array<int16_t, kSpeculativeStackValues> StackValues{};  // index 0 the top of the stack
  int16_t StackCount = 0;
};

struct JumpPredictEntry {
  bool Valid = false;
  int16_t JInstAddr = 0;
  int16_t TargetAddr = 0;
  uint8_t PredictStatus = 0;  // 2 predicts taken
  SpeculativeContext Context;
};

struct JumpSlot {
  int16_t Index = 0;  // the set
  int16_t Entry = 0;
};

class JumpPredictTable {
 public:
  static JumpSlot SlotOf(int16_t Address) {
    return {static_cast<int16_t>(((Address % kJumpPredictSets) + kJumpPredictSets) % kJumpPredictSets),
            static_cast<int16_t>(((Address % kJumpPredictEntries) + kJumpPredictEntries) % kJumpPredictEntries)};
  }
  JumpPredictEntry& At(JumpSlot Slot) { return Entries_.at(Slot.Index).at(Slot.Entry); }
  const JumpPredictEntry& At(JumpSlot Slot) const { return Entries_.at(Slot.Index).at(Slot.Entry); }

  // The entry becomes invalid with its counter at 0; the rest stays.
  void ResetPredictJumpTableEntry(int16_t Index, int16_t Entry);
  // Resets every valid entry.
  void ResetPredictJumpTableData();

  // Conditional jumps that reached their write result with prediction in force, and the
  // taken ones among them that found their entry with the same target.
  int32_t JumpCount = 0;
  int32_t JumpPredictedCount = 0;

 private:
  std::array<std::array<JumpPredictEntry, kJumpPredictEntries>, kJumpPredictSets> Entries_{};
};

}  // namespace pentavore
