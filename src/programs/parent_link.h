#pragma once
// A record names its parent by the parent's slot. The parent may end before its children do
// (a thread marked to die at its next instruction, a thread handed on to a parent that ends
// later), and a new record may take the freed slot meanwhile: that record is nobody's parent
// of the children made before it. A slot's uses are numbered in the order they were taken, so
// a parent's use is never later than its child's.

#include <cstdint>

#include "programs/process_table.h"

namespace pentavore {

// Whether the record in slot Parent is the parent of the record in slot Child: Child names
// that slot, and the record there was made before Child, not in a slot freed and taken since.
inline bool IsParentOf(const ProcessTableType& Table, int16_t Parent, int16_t Child) {
  if (!IsValidPid(Table, Parent) || Child < 0 || Child >= ProcessTableSize(Table)) return false;
  const ProcessRecord& child = Table[Child];
  return child.ParentIndex == Parent && Table[Parent].Use <= child.Use;
}

}  // namespace pentavore
