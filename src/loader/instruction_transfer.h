#pragma once
// Copying a program's stored instructions into one CPU window's instruction list at the
// program's base address: every instruction is checked first, room is made by swapping
// another program out when the list is full, the rows are added one by one and the list is
// sorted and the program assembled once at the end.

#include <cstdint>
#include <optional>
#include <vector>

namespace pentavore {

class SimForm;
struct StoredInstruction;

struct TransferOptions {
  bool NoSwapOut = false;                     // never swap another program out to make room
  std::optional<int16_t> NewBaseAddress;      // the program's base from now on
  bool DontCheckLabel = false;                // a label the program has already is no error
  bool NoProgressDisplay = false;             // leave the compiler window's progress bar alone
};

// True when every stored instruction went in; the program is then no longer swapped out.
// A failed check adds nothing (the failing row of the compiler window's code list is
// selected); a failure while adding keeps what went in, sorted and assembled, with a notice.
// Errors of the operations it calls (5010 for a jump to an unknown label, the CPU window's
// 1080, 1010, 1020) reach the caller.
bool TransferProcessInstToMem(SimForm& SimFrm, int16_t PIndex, const TransferOptions& Options);

// The check before anything is added: every instruction verifies on SimFrm (which reports
// the error; the failing row of the compiler window's code list is selected) and every jump
// to a label names a label of the program at Base, in SimFrm's label table or among the
// program's own label rows (else error 5010 is raised).
bool CheckStoredInstructions(SimForm& SimFrm, const std::vector<StoredInstruction>& Stored, int16_t Base);

}  // namespace pentavore
