#pragma once
// What a command of the CPU window that edits code stands on while it asks a question or
// shows a dialog. A person may act meanwhile (choose another row or program, delete rows),
// and so may a CPU that shares the code or an OS that swaps programs out and in: after the
// wait the command rechecks what it was given, by what it is rather than by a row number or
// a base, and acts only while that still stands.

#include <cstdint>
#include <string>

#include "shell/run_identity.h"

namespace pentavore {

class SimForm;

// The program whose code row Row (from 0) of Cpu's program list runs (a shared instance's
// or a thread's is its root's), -1 none.
int16_t CodeOwnerOfListRow(const SimForm& Cpu, int Row);
// The same for the selected row.
int16_t SelectedCodeOwner(const SimForm& Cpu);

// A row of Cpu's memory view as a command was given it.
struct RowGround {
  CPUIdentity Cpu;
  RecordIdentity Program;   // the program that owns the row
  RecordIdentity Selected;  // the program selected in the program list
  int Row = -1;            // from 0
  int16_t Address = 0;
  int16_t BaseAddress = 0;
  std::string Instruction;
  int16_t InstType = 0;
};

// Row Row (from 0) of Cpu's memory view as it stands now.
RowGround GroundOfRow(const SimForm& Cpu, int Row);

// The row still stands as the command was given it: the same start of the CPU, the row at
// its place holding what it held, its program the same one, in memory at the same base, and
// the same program selected.
bool RowStillStands(const SimForm& Cpu, const RowGround& Ground);

// Whether a command may go on with its row after a wait. A closed CPU takes no action; a
// row that no longer stands is left alone, and the person is told that the row cannot be
// Done ("deleted", "edited").
bool GoOnWithRow(SimForm& Cpu, const RowGround& Ground, const std::string& Done);

}  // namespace pentavore
