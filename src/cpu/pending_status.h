#pragma once
// Releasing the flag-setting instructions in flight once the flags they set are known.

#include <cstdint>

#include "programs/process_record.h"

namespace pentavore {

// The flag-setting instruction fetched as FetchNumber, and every one fetched before it, is
// done with the flags.
inline void ReleasePendingStatus(PendingStatusTableType& Table, int64_t FetchNumber) {
  for (PendingStatusEntry& pending : Table)
    if (pending.InUse && pending.FetchNumber <= FetchNumber) pending.InUse = false;
}

}  // namespace pentavore
