/*
 * Keeps the computed but unmade memory writes in a fixed set of slots. Valid alone decides whether
 * a slot counts: freeing one leaves its address and value behind, so lookups test Valid before
 * they compare addresses.
 */
#include "pipeline/pipeline_registers.h"

namespace pentavore {

int16_t PipelineRegisters::SetMemWritePendingAddr(int16_t Addr, int16_t Value) {
  for (int16_t slot = 0; slot < kPendingWriteSlots; ++slot) {
    MemWritePendingEntry& entry = PendingWrites[slot];
    if (entry.Valid) continue;
    entry = {true, Addr, Value};
    return slot;
  }
  return -1;
}

void PipelineRegisters::ResetMemWritePendingAddr(int16_t Addr) {
  for (MemWritePendingEntry& entry : PendingWrites) {
    if (entry.Valid && entry.Addr == Addr) {
      // One slot is freed per call: with address 8 in slots 0 and 2, slot 2 stays pending.
      entry.Valid = false;
      return;
    }
  }
}

int16_t PipelineRegisters::MemWritePendingAtAddrValueOf(int16_t Addr) const {
  for (const MemWritePendingEntry& entry : PendingWrites)
    if (entry.Valid && entry.Addr == Addr) return entry.Value;
  // A stored value can also be -1; IsMemWritePendingAtAddr tells the two cases apart.
  return -1;
}

bool PipelineRegisters::IsMemWritePendingAtAddr(int16_t Addr, int16_t& Value) const {
  bool found = false;
  for (const MemWritePendingEntry& entry : PendingWrites) {
    if (!entry.Valid || entry.Addr != Addr) continue;
    Value = entry.Value;
    found = true;
  }
  return found;
}

void PipelineRegisters::InvalidateMemWritePendingAddrBuffer() {
  for (MemWritePendingEntry& entry : PendingWrites) entry.Valid = false;
}

}  // namespace pentavore
