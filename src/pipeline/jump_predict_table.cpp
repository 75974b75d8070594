/*
 * Empties the prediction table, one slot at a time or all 51 in a walk that passes over slots
 * already invalid and leaves their contents as they are.
 */
#include "pipeline/jump_predict_table.h"

namespace pentavore {

void JumpPredictTable::ResetPredictJumpTableEntry(int16_t Index, int16_t Entry) {
  JumpPredictEntry& entry = At({Index, Entry});
  entry.Valid = false;
  entry.PredictStatus = 0;
}

void JumpPredictTable::ResetPredictJumpTableData() {
  for (int16_t index = 0; index < kJumpPredictSets; ++index)
    for (int16_t entry = 0; entry < kJumpPredictEntries; ++entry)
      if (At({index, entry}).Valid) ResetPredictJumpTableEntry(index, entry);
}

}  // namespace pentavore
