#pragma once
// One change of program code made on every CPU that holds the code: the CPU alone when it
// has memory of its own, otherwise every CPU in use that shares memory, in CPU order.
// Every command that edits code (adding, inserting, and the moves, deletes and edits)
// goes through here, so the CPUs never drift apart and UNDO knows which took the change.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programs/undo_record.h"

namespace pentavore {

class SimForm;
class Simulator;

struct SharedCodeChange {
  int16_t BaseAddress = 0;  // the changed program: its jumps are checked again on each CPU
  // How to take the change back. It is pushed when the first CPU has taken the change and
  // remembers every CPU that took it; a change no CPU took leaves no record.
  std::optional<UndoRecord> Undo;
  // A move records itself before the first CPU changes, so that its record is the newest
  // while it runs; a CPU that then refuses leaves a record that UNDO drops unreplayed.
  bool RecordFirst = false;
};

// Says so and returns true while an UNDO takes an edit back or an edit changes the CPUs'
// code: both may wait (a notice, a yield between CPUs), and nothing else changes the code
// meanwhile.
bool RefuseWhileCodeChanges(Simulator& Sim);

// Refuses (the compiler's busy error) while a compilation holds the compiler's tables, which
// every change assembles into, and (with the running CPU's notice, returning 0) while a CPU
// that holds the code runs or steps it (the person may have pressed RUN while the command
// asked its question or showed its dialog), and while RefuseWhileCodeChanges refuses. Then
// runs ChangeOne on each CPU that holds Origin's code, through TakeChangeOn; a CPU whose
// change returns false (having said why) is passed over. An error raised by a change ends
// the round and reaches the caller; the CPUs changed before it stay changed, and their undo
// record stays. Origin, when it took the change, then has its row's buttons and its open
// instruction dialog following its selected row, also when an error ended the round; a CPU
// whose program was reset is told once the round is over. Returns how many CPUs took the
// change.
int ChangeSharedCode(SimForm& Origin, const SharedCodeChange& Change, const std::function<bool(SimForm&)>& ChangeOne);

// What a round of changes has to tell once every CPU has taken it: the CPUs whose program
// was reset because the instruction at their PC went.
struct ChangeNotices {
  std::vector<std::string> Texts;
  // Shows each, after the round: a notice waits, and the code may change meanwhile.
  void Tell(Simulator& Sim);
};

// One CPU's part of a change of shared code asked on CPU AskedOn, for the program at
// BaseAddress. Every CPU takes a change of its rows this way, so the rows of every CPU that
// shares the code stay alike: the program's jumps are marked as they stand (whatever road
// the rows came in by, an edit finds every jump's target by its mark), Change is made, and
// when it was, the jumps are checked again and the instruction cache and pipelines emptied.
// A CPU other than AskedOn keeps its own place: its PC and selected row stay on the
// instruction they stood on, moved with it, and its open instruction dialog keeps its row;
// when the instruction at its PC is gone, its program is reset and Notices says so. A code
// that showed the PC arrow shows it again, on the row at the PC. Returns Change's result.
bool TakeChangeOn(SimForm& Cpu, int16_t AskedOn, int16_t BaseAddress, const std::function<bool()>& Change,
                  ChangeNotices& Notices);

// After a change of shared code asked on CPU AskedOn: where it was asked Cpu's selected row
// becomes the current instruction (base, PC and buttons). A CPU that only shares the code is
// put back on its own place by TakeChangeOn once its change is over.
void SettleAfterChange(SimForm& Cpu, int16_t AskedOn);

// Where a change was asked, once every CPU has taken it: the program of Cpu's selected row
// becomes its chosen program, as a click on the row makes it (a delete of a program's last
// row selects the next program's first). Made during the change, the choice would turn the
// change away from the program it was asked for on the CPUs after Cpu.
void ChooseSelectedRowsProgram(SimForm& Cpu);

// The buttons and the open dialog of each of these CPUs (those still in use) follow its
// selected row (InstructionMemory::FollowSelectedRow).
void FollowSelectedRows(Simulator& Sim, const std::vector<int16_t>& CPUs);

}  // namespace pentavore
