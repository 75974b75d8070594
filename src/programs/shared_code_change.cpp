#include "programs/shared_code_change.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/inst_cache_form.h"
#include "programs/coupled_cpus.h"
#include "programs/instruction_undo.h"
#include "programs/process_context.h"
#include "programs/process_table.h"
#include "programs/program_assembly.h"

namespace pentavore {

bool RefuseWhileCodeChanges(Simulator& Sim) {
  if (!Sim.UndoReplayInProgress && !Sim.CodeChangeInProgress) return false;
  Sim.ShowMessage(Sim.UndoReplayInProgress ? "Please wait until UNDO has finished"
                                           : "Please wait until the last edit has finished",
                  MessageStyle::Information);
  return true;
}

namespace {

// Where a CPU stands in code that another CPU changes: the instruction at its PC, or, with
// the PC just behind its program's last instruction, that instruction (when the PC is in the
// changed program: no other program's code moves); and its selected row, with the text its
// open dialog follows.
struct CpuPlace {
  RunIdentity AtPC = kNoIdentity;
  RunIdentity BeforePC = kNoIdentity;
  int16_t PC = 0;
  RunIdentity Selected = kNoIdentity;
  InternedText SelectedText;
  // What the CPU held: a change never moves another CPU's program, base or PC, so when they
  // differ afterwards the person moved them while the change let events run.
  int16_t Program = -1;
  int16_t Base = 0;
  int16_t PCHeld = 0;
};

CpuPlace PlaceOf(const SimForm& Cpu, int16_t Base) {
  CpuPlace place;
  place.Program = Cpu.Simulation().CPUTable[Cpu.MyProcessorNo].CurrentProcess;
  place.Base = Cpu.BaseAddress;
  place.PCHeld = Cpu.Registers.PCRegisterVirtual;
  const InstructionMemory& code = Cpu.Code;
  const int selected = Cpu.MemoryListView.SelectedIndex();
  if (selected >= 0 && selected < code.InstListPtr()) {
    place.Selected = code.Record(selected).Identity;
    place.SelectedText = code.Record(selected).Instruction;
  }
  if (Cpu.BaseAddress != Base) return place;
  place.PC = Cpu.Registers.PCRegisterVirtual;
  for (int16_t row = 0; row < code.InstListPtr(); ++row) {
    const InstructionRecord& record = code.Record(row);
    if (record.OwnerBaseAddress != Base || record.IsLabelRow()) continue;
    if (record.LogicalAddress() == place.PC) {
      place.AtPC = record.Identity;
      return place;
    }
    if (record.LogicalAddress() + record.ByteSize() == place.PC) place.BeforePC = record.Identity;
  }
  return place;
}

// Whether the CPU still stands where the change found it: no choice, click or step of the
// person's has moved it meanwhile, and it has not closed.
bool StillAt(const SimForm& Cpu, const CpuPlace& Place) {
  return !Cpu.Closed() && Cpu.Simulation().CPUTable[Cpu.MyProcessorNo].CurrentProcess == Place.Program &&
         Cpu.BaseAddress == Place.Base && Cpu.Registers.PCRegisterVirtual == Place.PCHeld;
}

// The PC goes where its instruction is now, or just behind the instruction before it (or,
// that one gone, to its program's end). False when the instruction at the PC has gone: the
// PC is left where it was.
bool MovePC(SimForm& Cpu, const CpuPlace& Place, int16_t Base) {
  const InstructionMemory& code = Cpu.Code;
  int16_t pc = Place.PC;
  if (Place.AtPC == kNoIdentity && Place.BeforePC == kNoIdentity) return true;
  if (Place.AtPC != kNoIdentity) {
    const int row = code.FindRowByIdentity(Place.AtPC);
    if (row < 0) return false;
    pc = code.Record(row).LogicalAddress();
  } else if (Place.BeforePC != kNoIdentity) {
    const int row = code.FindRowByIdentity(Place.BeforePC);
    pc = row < 0 ? code.ProgramEnd(Base)
                 : static_cast<int16_t>(code.Record(row).LogicalAddress() + code.Record(row).ByteSize());
  }
  Cpu.Registers.PCRegisterVirtual = Cpu.PCRegister = pc;
  return true;
}

// The CPU's program, when the CPU holds a program of the person's: an OS's process, or the
// state an ended process left, is not the CPU's to start again.
int16_t PersonsProgramOn(const SimForm& Cpu) {
  const Simulator& sim = Cpu.Simulation();
  const int16_t current = sim.CPUTable[Cpu.MyProcessorNo].CurrentProcess;
  if (!CPUHoldsStateOf(Cpu, current) || sim.ProcessTable[current].ProcessState != ProcessStates::Loaded) return -1;
  return current;
}

// A CPU that only shares the code goes back to its place once its rows have changed: its
// selected row is the one it had (else the row at its PC), and its open dialog follows the
// row only when the row itself changed. When the instruction at its PC has gone, a program
// of the person's starts again, and the person is told.
void PutBack(SimForm& Cpu, const CpuPlace& Place, bool PCStands, ChangeNotices& Notices) {
  const int16_t program = PCStands ? int16_t{-1} : PersonsProgramOn(Cpu);
  if (program >= 0) {
    const ProcessRecord& record = Cpu.Simulation().ProcessTable[program];
    Notices.Texts.push_back("CPU" + std::to_string(Cpu.MyProcessorNo) + ": The instruction at PC " +
                            std::to_string(Place.PC) + " of " + record.ProgramName +
                            " has been deleted. The program has been reset.");
    Cpu.ResetProgram(program);
  } else {
    Cpu.ShowInstAtPCAddress(true);
    const int selected = Cpu.Code.FindRowByIdentity(Place.Selected);
    if (selected >= 0)
      Cpu.MemoryListView.SetSelectedIndex(selected);
    else
      Cpu.Code.SelectOwnRowAtPC();
  }
  const int row = Cpu.MemoryListView.SelectedIndex();
  const bool sameRow = row >= 0 && row < Cpu.Code.InstListPtr() && Cpu.Code.Record(row).Identity == Place.Selected &&
                       Cpu.Code.Record(row).Instruction == Place.SelectedText;
  Cpu.Code.FollowSelectedRow(!sameRow);
}

}  // namespace

void ChangeNotices::Tell(Simulator& Sim) {
  for (const std::string& text : std::exchange(Texts, {})) Sim.ShowMessage(text, MessageStyle::Exclamation);
}

bool TakeChangeOn(SimForm& Cpu, int16_t AskedOn, int16_t BaseAddress, const std::function<bool()>& Change,
                  ChangeNotices& Notices) {
  const bool asked = Cpu.MyProcessorNo == AskedOn;
  const CpuPlace place = asked ? CpuPlace{} : PlaceOf(Cpu, BaseAddress);
  // The rows are laid out again: a code that showed the PC arrow shows it again, on the
  // row at the PC once the pipelines are emptied, and on no other.
  const bool arrow = Cpu.Code.ShowsPCArrow();
  Cpu.Code.MarkJumpAddressInstructions(BaseAddress);
  bool changed = false;
  std::exception_ptr failure;
  try {
    changed = Change();
  } catch (...) {
    failure = std::current_exception();
  }
  // Only a place the CPU still holds is given back: nothing is restored over what the
  // person did meanwhile.
  const bool giveBack = !asked && StillAt(Cpu, place);
  bool pcStands = true;
  if (changed) {
    Cpu.Code.ValidateJumpAddresses(BaseAddress);
    if (giveBack) pcStands = MovePC(Cpu, place, BaseAddress);
    Cpu.InstCacheFrm->FlushInstCache(false);
    Cpu.FlushAllPipelines();
  }
  if (giveBack) PutBack(Cpu, place, pcStands, Notices);
  if (arrow && (changed || giveBack)) Cpu.Code.MarkRowAtPC();
  if (failure) std::rethrow_exception(failure);
  return changed;
}

int ChangeSharedCode(SimForm& Origin, const SharedCodeChange& Change, const std::function<bool(SimForm&)>& ChangeOne) {
  Simulator& sim = Origin.Simulation();
  RefuseWhileCompiling(sim);
  if (RefuseCodeChangeWhileRunning(sim, Origin.MyProcessorNo)) return 0;
  // UNDO yields between the CPUs it takes an edit back on, and an edit waits on its notice
  // when it swaps a program out to make room: an edit made meanwhile would change the code
  // under the one under way, whose row numbers and undo record would then miss their mark.
  if (RefuseWhileCodeChanges(sim)) return 0;
  ChangeNotices notices;
  int changed = 0;
  bool originChanged = false;
  std::exception_ptr failure;
  {
    sim.CodeChangeInProgress = true;
    struct ChangeOver {
      Simulator& Sim;
      ~ChangeOver() { Sim.CodeChangeInProgress = false; }
    } over{sim};
    if (Change.Undo && Change.RecordFirst) PushUndoAction(sim, *Change.Undo);
    try {
      for (SimForm* cpu : CpusSharingCodeWith(sim, Origin.MyProcessorNo)) {
        if (!TakeChangeOn(*cpu, Origin.MyProcessorNo, Change.BaseAddress, [&] { return ChangeOne(*cpu); }, notices))
          continue;
        if (Change.Undo) {
          if (changed == 0 && !Change.RecordFirst) PushUndoAction(sim, *Change.Undo);
          MarkUndoActionTaken(sim, cpu->MyProcessorNo);
        }
        ++changed;
        originChanged = originChanged || cpu == &Origin;
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (originChanged) FollowSelectedRows(sim, {Origin.MyProcessorNo});
  }
  notices.Tell(sim);
  if (failure) std::rethrow_exception(failure);
  return changed;
}

void SettleAfterChange(SimForm& Cpu, int16_t AskedOn) {
  if (AskedOn != Cpu.MyProcessorNo) return;
  // With no row left selected the row buttons have nothing to act on.
  if (!Cpu.Code.SelectMemoryEntry()) Cpu.Code.FollowSelectedRow();
}

void ChooseSelectedRowsProgram(SimForm& Cpu) {
  const int row = Cpu.MemoryListView.SelectedIndex();
  if (row < 0 || row >= Cpu.Code.InstListPtr()) return;
  const int16_t programRow = Cpu.FindProgramRowByBaseAddress(Cpu.Code.Record(row).OwnerBaseAddress);
  if (programRow > 0 && programRow != Cpu.ProgramInfoListView.SelectedIndex() + 1)
    Cpu.SelectProgramOnCoupledCPUs(programRow, false);
}

void FollowSelectedRows(Simulator& Sim, const std::vector<int16_t>& CPUs) {
  for (const int16_t cpu : CPUs)
    if (Sim.CPUTable[cpu].InUse && Sim.CPUTable[cpu].CPUWindow) Sim.CPUTable[cpu].CPUWindow->Code.FollowSelectedRow();
}

}  // namespace pentavore
