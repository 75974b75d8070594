#pragma once
// One edit of program code that UNDO can take back, and the stack of the newest edits
// that every CPU window shares.

#include <array>
#include <cstdint>
#include <string>

#include "programs/process_table.h"

namespace pentavore {

inline constexpr int kUndoStackSlots = 21;
inline constexpr int kUndoCpuSlots = 4;

// What an edit did, and so what taking it back does.
enum class UndoKind : int16_t {
  AddNew = 0,       // delete the added row
  InsertAbove = 1,  // delete the inserted row
  InsertBelow = 2,  // delete the inserted row
  Edit = 3,         // edit the row back to its old text
  Delete = 4,       // insert the deleted row again
  MoveUp = 5,       // delete the moved row and insert it below its old neighbour
  MoveDown = 6,     // delete the moved row and insert it above its old neighbour
};

struct UndoRecord {
  bool Valid = false;
  int16_t ProgramRow = 0;  // the program-list row (from 1) selected when the edit was made
  int16_t UndoKind = 0;
  int16_t RowIndex = 0;  // the memory-view row (from 1) that taking the edit back acted on then
  // That row's place among its program's rows (0: the first). Swapping programs out and in,
  // and other programs coming and going, move the program's rows in the view but not this:
  // UNDO finds the row from it, at the base the program has by then.
  int16_t RowInProgram = 0;
  std::string Text;
  int16_t InstBytes = 0;
  int16_t InstType = 0;
  int16_t BaseAddress = 0;  // where the program of the edited row lay
  // The program itself: once it has gone, or a new one has taken its slot, the record
  // reaches no code. Its record says where its code is now.
  RecordIdentity Program;
  std::string JumpAddrMarker;
  // The CPUs whose code took the edit and has not given it back yet. Only they are
  // visited by UNDO, so an edit reaches back exactly the code it changed, once.
  std::array<bool, kUndoCpuSlots> PendingOn{};
};

using UndoStackType = std::array<UndoRecord, kUndoStackSlots>;

}  // namespace pentavore
