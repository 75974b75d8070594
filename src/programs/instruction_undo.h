#pragma once
// UNDO takes back the newest edits of program code, one per click, from a stack of the
// last 21 that all CPU windows share. An edit is taken back on exactly the CPUs whose code
// holds it (those that took it, and those started since with a copy of that code), in CPU
// order, and on each only once. It is refused while any CPU holding that code runs or steps.

#include <cstdint>

#include "programs/undo_record.h"

namespace pentavore {

class SimForm;
class Simulator;

// The edit of row Row (from 0) of Cpu's memory view, described as it is now, to be
// taken back at memory-view row RowIndex (from 1).
UndoRecord DescribeUndoAction(const SimForm& Cpu, int Row, int16_t RowIndex, UndoKind Kind);
// Where memory-view row RowIndex (from 1) of Cpu lies among the rows of the program at
// BaseAddress: 0 for its first row, or for where its first row goes when it has none.
int16_t RowInProgramOf(const SimForm& Cpu, int16_t BaseAddress, int16_t RowIndex);
// Keeps the newest 21 records (the oldest goes) and enables UNDO.
void PushUndoAction(Simulator& Sim, const UndoRecord& Record);
// CPU CPUNo took the change of the newest record.
void MarkUndoActionTaken(Simulator& Sim, int16_t CPUNo);
// A CPU starting with a copy of CPU Source's code holds the edits Source holds, and UNDO
// takes them back there too; a CPU starting with code of its own (Source -1) holds none,
// whatever a CPU of its number held before.
void TakeUndoMarksOf(Simulator& Sim, int16_t CPUNo, int16_t Source);
// Takes the newest edit back on every CPU that took it, on its program wherever that
// program's code stands now; a record that a removal made invalid is dropped without a
// replay. A replay that fails keeps the record for the CPUs not done yet, and so does a
// program whose code is swapped out, until it is back.
void UndoLastAction(SimForm& Clicked);
// The UNDO button.
void UndoCommandClick(SimForm& Clicked);
// UNDO is enabled on every CPU while a valid record remains.
void EnableUndoCommands(Simulator& Sim);
// A program at BaseAddress left memory with its RowsRemoved rows: its records, and those of
// every other program that has gone, can no longer be taken back, and the rows of programs
// above it moved up.
void InvalidateUndoActionsOf(Simulator& Sim, int16_t BaseAddress, int16_t RowsRemoved);

}  // namespace pentavore
