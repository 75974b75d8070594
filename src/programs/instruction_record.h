#pragma once
// One row of a CPU's code memory: an instruction or a label of one program. Next to its
// text the row keeps the instruction as the last rebuild decoded it, so that fetching it
// never reads the text again.

#include <cstdint>
#include <string>

#include "cpu/decoded_instruction.h"
#include "shell/interned_text.h"
#include "shell/run_identity.h"

namespace pentavore {

// The group of a label row; instructions have their group 0 to 6.
inline constexpr int16_t kLabelRowType = -1;

// At most this many rows, labels included, fit in one CPU's instruction list.
inline constexpr int16_t kMaxInstructionRecords = 4096;

struct InstructionRecord {
  int16_t Address = 0;    // physical: the program's base plus the row's logical address
  int16_t InstType = 0;   // group 0 to 6, kLabelRowType for a label row
  int16_t InstBytes = 0;  // the size given when the row was made; 0 for a label
  bool BreakPoint = false;
  InternedText Instruction;  // the instruction text, or the label's name without ":"
  bool BadJumpTarget = false;
  int16_t OwnerBaseAddress = 0;  // the base address of the program that owns the row
  int16_t RAWDependency = 0;
  int16_t WAWDependency = 0;
  int16_t RAWRefDependency = 0;
  int16_t WAWRefDependency = 0;
  bool IsJumpInstLabel = false;  // a jump whose target is "$" and a label
  std::string JumpAddrMarker;
  // A label row's own label slot, or the slot of the label a jump names; 0 otherwise.
  int16_t LabelIndex = 0;
  int16_t LabelAddress = 0;  // the logical address of the label a jump names
  // Which row this is, never given to another: the instruction a CPU stands on is found
  // again by it in that CPU's own rows after the rows around it changed. A row moved or
  // edited keeps it.
  RunIdentity Identity = kNoIdentity;

  // Filled by the rebuild of the memory view: the instruction decoded at its own logical
  // address, labels resolved, no jump prediction applied. Empty for a label row.
  DecodedInstruction Decoded;

  bool IsLabelRow() const { return InstType == kLabelRowType; }
  // The assembled size: what the row takes in memory.
  int16_t ByteSize() const { return IsLabelRow() ? 0 : Decoded.ByteSize; }
  int16_t LogicalAddress() const { return static_cast<int16_t>(Address - OwnerBaseAddress); }
};

}  // namespace pentavore
