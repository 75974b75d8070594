#pragma once
// Releasing the flag-setting instructions in flight once the flags they set are known.

#include <cstdint>

#include "programs/process_record.h"

namespace pentavore {

// The flag-setting instruction at Address, and every older one, is done with the flags.
inline void ReleasePendingStatus(PendingStatusTableType& Table, int16_t Address) {
  for (PendingStatusEntry& pending : Table)
    if (pending.InUse && pending.InstructionAddress <= Address) pending.InUse = false;
}

}  // namespace pentavore
