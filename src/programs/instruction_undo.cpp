#include "programs/instruction_undo.h"

#include <algorithm>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/coupled_cpus.h"
#include "programs/edit_ground.h"
#include "programs/instruction_memory.h"
#include "programs/process_table.h"
#include "programs/shared_code_change.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

enum class Replay { Done, Failed, Stale };

UndoRecord& Newest(Simulator& Sim) { return Sim.UndoStack[Sim.UndoStackCount - 1]; }

// A record whose program has gone, or been made anew in its slot, takes nothing back.
bool Live(const Simulator& Sim, const UndoRecord& R) {
  return R.Valid && RecordStillInUse(Sim.ProcessTable, R.Program);
}

bool AnyValid(const Simulator& Sim) {
  for (int slot = 0; slot < Sim.UndoStackCount; ++slot)
    if (Live(Sim, Sim.UndoStack[slot])) return true;
  return false;
}

// W's own record of the record's program. Compiled code loaded on coupled CPUs gives each
// CPU a record of its own of one program: each CPU takes the edit back on its own record,
// whose rows and code bytes are its own.
int16_t ProgramOn(const SimForm& W, const UndoRecord& R) {
  return CodeOwnerOf(W.Simulation().ProcessTable, W.Code.OwnRecordOf(R.Program.Pid));
}

// W's program-list row of the record's program (or of an instance that runs its code), -1
// none: found by the program, not by its base, which a program swapped out still shows.
int ProgramRowOf(const SimForm& W, const UndoRecord& R) {
  const int16_t program = ProgramOn(W, R);
  for (int row = 0; row < W.ProgramInfoListView.Count(); ++row)
    if (CodeOwnerOfListRow(W, row) == program) return row;
  return -1;
}

// The row an edit is taken back on must still be its program's; otherwise the code has
// changed in a way the record does not know, and replaying it would change other code.
bool StillFits(const UndoRecord& R, const SimForm& W) {
  if (ProgramRowOf(W, R) < 0) return false;
  const InstructionMemory& code = W.Code;
  const int rows = code.InstListPtr();
  int first = 0, last = -1;  // the program's rows, from 1
  for (int row = 1; row <= rows; ++row) {
    if (code.Record(row - 1).OwnerBaseAddress != R.BaseAddress) continue;
    if (first == 0) first = row;
    last = row;
  }
  const auto kind = static_cast<UndoKind>(R.UndoKind);
  if (kind == UndoKind::Delete)
    return first == 0 ? R.RowIndex == code.RowAfterProgram(R.BaseAddress)
                      : R.RowIndex >= first && R.RowIndex <= last + 1;
  if (R.RowIndex < first || R.RowIndex > last) return false;
  const bool sameText = code.Record(R.RowIndex - 1).Instruction == R.Text;
  return (kind != UndoKind::AddNew && kind != UndoKind::MoveUp && kind != UndoKind::MoveDown) || sameText;
}

RowContent ContentOf(const UndoRecord& R) { return {R.Text, R.InstBytes, R.InstType, R.BaseAddress, R.JumpAddrMarker}; }

// The first row (from 1) of the program at BaseAddress, or where its first row goes.
int16_t FirstRowOf(const InstructionMemory& Code, int16_t BaseAddress) {
  for (int row = 0; row < Code.InstListPtr(); ++row)
    if (Code.Record(row).OwnerBaseAddress == BaseAddress) return static_cast<int16_t>(row + 1);
  return Code.RowAfterProgram(BaseAddress);
}

// A live record as it applies to W's code now: its program found by its identity, at the
// base that program has now (a swap-in gives it a new one, and another program may stand at
// the old), and its row at the same place among the program's rows.
UndoRecord OnCodeNow(const UndoRecord& Pushed, const SimForm& W) {
  UndoRecord now = Pushed;
  now.BaseAddress = W.Simulation().ProcessTable[ProgramOn(W, Pushed)].BaseAddress;
  now.RowIndex = static_cast<int16_t>(FirstRowOf(W.Code, now.BaseAddress) + Pushed.RowInProgram);
  return now;
}

// The record's program becomes Asking's current program, where the UNDO was pressed, so that
// the replays act on it: on every CPU the change is taken for the program chosen there,
// whatever program each other CPU has chosen itself. Nothing when the record no longer fits
// Asking's code.
void ChooseRecordsProgram(const UndoRecord& Pushed, SimForm& Asking) {
  const UndoRecord R = OnCodeNow(Pushed, Asking);
  if (!StillFits(R, Asking)) return;
  Asking.ProgramInfoListView.SetSelectedIndex(ProgramRowOf(Asking, R));
  Asking.SelectProgramFromList(false);
}

Replay ApplyUndoAction(const UndoRecord& Pushed, int16_t CPUNo, int16_t Asking, Simulator& Sim,
                       ChangeNotices& Notices) {
  SimForm& W = *Sim.CPUTable[CPUNo].CPUWindow;
  // The CPUs before this one may have yielded: the program may have gone meanwhile.
  if (!RecordStillInUse(Sim.ProcessTable, Pushed.Program)) return Replay::Stale;
  const UndoRecord R = OnCodeNow(Pushed, W);
  if (!StillFits(R, W)) return Replay::Stale;

  // Only on the CPU where UNDO was pressed does the row taken back become the current
  // instruction. Every other CPU keeps its own program, base, PC and registers.
  InstructionMemory& code = W.Code;
  const auto kind = static_cast<UndoKind>(R.UndoKind);
  const bool done = TakeChangeOn(W, Asking, R.BaseAddress, [&] {
    bool done = false;
    switch (kind) {
      case UndoKind::AddNew:
      case UndoKind::InsertAbove:
      case UndoKind::InsertBelow:
        done = code.DeleteMemInstruction(R.RowIndex, Asking);
        if (done) {
          code.UpdateMemoryInstructions();
          // The row that took its place; after its program's last row, the row before it:
          // the program stays the one chosen.
          int row = std::min<int>(R.RowIndex, W.MemoryListView.Count()) - 1;
          if (row >= 1 && row < code.InstListPtr() && code.Record(row).OwnerBaseAddress != R.BaseAddress &&
              code.Record(row - 1).OwnerBaseAddress == R.BaseAddress)
            --row;
          W.MemoryListView.SetSelectedIndex(row);
        }
        break;
      case UndoKind::Edit:
        done = code.EditInstruction(R.RowIndex, R.Text, R.BaseAddress, R.InstType, R.InstBytes);
        break;
      case UndoKind::Delete:
        done = code.InsertContent(R.RowIndex, false, ContentOf(R), Asking);
        break;
      case UndoKind::MoveUp:
      case UndoKind::MoveDown: {
        // The instruction goes back beside its old neighbour.
        const bool up = kind == UndoKind::MoveUp;
        done = code.MoveInstruction(R.RowIndex, up ? R.RowIndex : static_cast<int16_t>(R.RowIndex - 1), up,
                                    ContentOf(R), Asking);
        break;
      }
    }
    if (!done) return false;
    code.UpdateMemoryInstructions();
    if (kind == UndoKind::Delete || kind == UndoKind::MoveUp || kind == UndoKind::MoveDown)
      W.MemoryListView.SetSelectedIndex(R.RowIndex - 1);
    SettleAfterChange(W, Asking);
    return true;
  }, Notices);
  return done ? Replay::Done : Replay::Failed;
}

}  // namespace

UndoRecord DescribeUndoAction(const SimForm& Cpu, int Row, int16_t RowIndex, UndoKind Kind) {
  const InstructionRecord& record = Cpu.Code.Record(Row);
  UndoRecord R;
  R.Valid = true;
  R.ProgramRow = static_cast<int16_t>(Cpu.ProgramInfoListView.SelectedIndex() + 1);
  R.UndoKind = static_cast<int16_t>(Kind);
  R.RowIndex = RowIndex;
  R.Text = record.Instruction;
  R.InstBytes = record.InstBytes;
  R.InstType = record.InstType;
  R.BaseAddress = record.OwnerBaseAddress;
  R.Program = IdentityOfRecord(Cpu.Simulation().ProcessTable, Cpu.Code.GetProgramIndexByBaseAddress(R.BaseAddress));
  R.RowInProgram = RowInProgramOf(Cpu, R.BaseAddress, RowIndex);
  R.JumpAddrMarker = record.JumpAddrMarker;
  return R;
}

int16_t RowInProgramOf(const SimForm& Cpu, int16_t BaseAddress, int16_t RowIndex) {
  return static_cast<int16_t>(RowIndex - FirstRowOf(Cpu.Code, BaseAddress));
}

void PushUndoAction(Simulator& Sim, const UndoRecord& Record) {
  if (Sim.UndoStackCount >= kUndoStackSlots) {
    for (int slot = 1; slot < kUndoStackSlots; ++slot) Sim.UndoStack[slot - 1] = std::move(Sim.UndoStack[slot]);
    Sim.UndoStackCount = kUndoStackSlots - 1;
  }
  Sim.UndoStack[Sim.UndoStackCount] = Record;
  Sim.UndoStack[Sim.UndoStackCount].PendingOn = {};
  ++Sim.UndoStackCount;
  EnableUndoCommands(Sim);
}

void MarkUndoActionTaken(Simulator& Sim, int16_t CPUNo) {
  if (Sim.UndoStackCount > 0 && CPUNo >= 0 && CPUNo < kUndoCpuSlots) Newest(Sim).PendingOn[CPUNo] = true;
}

void TakeUndoMarksOf(Simulator& Sim, int16_t CPUNo, int16_t Source) {
  if (CPUNo < 0 || CPUNo >= kUndoCpuSlots) return;
  const bool copies = Source >= 0 && Source < kUndoCpuSlots;
  for (int slot = 0; slot < Sim.UndoStackCount; ++slot) {
    UndoRecord& R = Sim.UndoStack[slot];
    R.PendingOn[CPUNo] = copies && R.PendingOn[Source];
  }
}

namespace {

void PopUndoAction(Simulator& Sim, UndoRecord& R) {
  R.Valid = false;
  --Sim.UndoStackCount;
  if (!AnyValid(Sim)) Sim.UndoStackCount = 0;
  EnableUndoCommands(Sim);
}

}  // namespace

void UndoLastAction(SimForm& Clicked) {
  Simulator& sim = Clicked.Simulation();
  // One undo at a time: a second UNDO while the first waits on a notice would take back the
  // same edit twice. Nor is code taken back under a CPU that runs or steps it.
  if (sim.UndoStackCount <= 0 || sim.UndoReplayInProgress) return;
  // An edit waiting on its notice has not made its record whole yet.
  if (RefuseWhileCodeChanges(sim)) return;
  UndoRecord& R = Newest(sim);
  R.Valid = Live(sim, R);
  // Every CPU that holds the code counts, also one started since the edit.
  for (int16_t cpu = 0; cpu < kUndoCpuSlots; ++cpu)
    if (R.Valid && R.PendingOn[cpu] && sim.CPUTable[cpu].InUse && RefuseCodeChangeWhileRunning(sim, cpu)) return;
  // Out of memory the program's code takes no edit back; the record waits for it.
  if (R.Valid && sim.ProcessTable[R.Program.Pid].SwappedOut) {
    sim.ShowMessage("The last edit cannot be undone while " + sim.ProcessTable[R.Program.Pid].ProgramName +
                        " is swapped out. Select it to swap it back in.",
                    MessageStyle::Exclamation);
    return;
  }
  bool completed = true;
  if (R.Valid) {
    // Where UNDO was pressed, when that CPU holds the edit; else the first CPU in use that does.
    int16_t asking = -1;
    const int16_t clicked = Clicked.MyProcessorNo;
    if (clicked >= 0 && clicked < kUndoCpuSlots && R.PendingOn[clicked] && sim.CPUTable[clicked].InUse)
      asking = clicked;
    for (int16_t cpu = 0; cpu < kUndoCpuSlots && asking < 0; ++cpu)
      if (R.PendingOn[cpu] && sim.CPUTable[cpu].InUse) asking = cpu;
    sim.UndoReplayInProgress = true;
    bool stale = false;
    ChangeNotices notices;
    std::vector<int16_t> replayed;
    if (asking >= 0) {
      try {
        ChooseRecordsProgram(R, *sim.CPUTable[asking].CPUWindow);
      } catch (const SimError& error) {
        sim.ReportProgramError(error.Number, error.Description, "Undo");
      }
    }
    for (int16_t cpu = 0; cpu < kUndoCpuSlots && completed; ++cpu) {
      if (!R.PendingOn[cpu]) continue;
      Replay result = Replay::Stale;
      if (sim.CPUTable[cpu].InUse) {
        try {
          result = ApplyUndoAction(R, cpu, asking, sim, notices);
        } catch (const SimError& error) {
          sim.ReportProgramError(error.Number, error.Description, "Undo");
          result = Replay::Failed;
        }
      }
      if (result != Replay::Stale) replayed.push_back(cpu);
      if (result == Replay::Failed) {
        completed = false;
        break;
      }
      stale = stale || (result == Replay::Stale && sim.CPUTable[cpu].InUse);
      R.PendingOn[cpu] = false;
    }
    sim.UndoReplayInProgress = false;
    if (asking >= 0 && sim.CPUTable[asking].InUse && !replayed.empty()) {
      try {
        ChooseSelectedRowsProgram(*sim.CPUTable[asking].CPUWindow);
      } catch (const SimError& error) {
        sim.ReportProgramError(error.Number, error.Description, "Undo");
      }
    }
    // Choosing the row's program where UNDO was asked turns the row's buttons off: they
    // follow its selected row again (every other CPU's have followed its own already).
    if (std::find(replayed.begin(), replayed.end(), asking) != replayed.end()) FollowSelectedRows(sim, {asking});
    // The stack is settled before the notice waits: an UNDO pressed meanwhile takes the
    // next edit, not this one again.
    const int16_t base = R.BaseAddress;
    if (completed)
      PopUndoAction(sim, R);
    else
      EnableUndoCommands(sim);
    notices.Tell(sim);
    if (stale)
      sim.ShowMessage("The last edit cannot be undone: the code of the program at base address " +
                          SupportModule::PaddedNumber(base, 4) + " has changed since",
                      MessageStyle::Exclamation);
    return;
  }
  PopUndoAction(sim, R);
}

void UndoCommandClick(SimForm& Clicked) {
  Clicked.UndoCommandInProgress = true;
  UndoLastAction(Clicked);
  Clicked.UndoCommandInProgress = false;
}

void EnableUndoCommands(Simulator& Sim) {
  const bool valid = AnyValid(Sim);
  for (const CPUTableEntry& entry : Sim.CPUTable)
    if (entry.InUse) entry.CPUWindow->UndoCommand.SetEnabled(valid);
}

void InvalidateUndoActionsOf(Simulator& Sim, int16_t BaseAddress, int16_t RowsRemoved) {
  for (int slot = 0; slot < Sim.UndoStackCount; ++slot) {
    UndoRecord& R = Sim.UndoStack[slot];
    if (!R.Valid) continue;
    if (R.BaseAddress == BaseAddress || !Live(Sim, R))
      R.Valid = false;
    else if (R.BaseAddress > BaseAddress)
      R.RowIndex = static_cast<int16_t>(R.RowIndex - RowsRemoved);
  }
  if (!AnyValid(Sim)) Sim.UndoStackCount = 0;
  EnableUndoCommands(Sim);
}

}  // namespace pentavore
