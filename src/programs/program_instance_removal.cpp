// DELETE PROGRAM INSTANCE: a shared program instance or a thread leaves the program lists.
// Every CPU window that shows it takes its own rows away; the record itself, its data
// memory and its cache lines are given up once, by the first window.

#include <algorithm>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/data_memory_windows.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/pcb_windows.h"
#include "programs/coupled_cpus.h"
#include "programs/program_list.h"

namespace pentavore {

void RemoveProgramListRows(int16_t Pid, ListView& List, std::array<int16_t, 4> ProcessRecord::*Rows, int16_t Cpu,
                           ProcessTableType& Table) {
  for (int row = List.Count() - 1; row >= 0; --row) {
    if (List.Item(row).Tag != std::to_string(Pid)) continue;
    List.RemoveItem(row);
    for (auto& other : Table)
      if ((other.*Rows)[Cpu] > row) --(other.*Rows)[Cpu];
  }
  if (Pid >= 0 && Pid < ProcessTableSize(Table)) (Table[Pid].*Rows)[Cpu] = -1;
}

namespace {

// The removed record's PCB window goes, and the PCBs still open step past it.
void UnloadPCBWindow(Simulator& Sim, OSUserForm* OSWindow, ProcessRecord& Record) {
  if (!Record.PCBWindow) return;
  Sim.PCBFrms.Unload(*Record.PCBWindow);
  if (!OSWindow) return;
  const ProcessTableType& table = Sim.ProcessTable;
  for (int16_t pid = 0; pid < ProcessTableSize(table); ++pid) {
    const ProcessRecord& other = table[static_cast<size_t>(pid)];
    if (other.InUse && other.RecordKind == RecordKinds::SharedInstance) OSWindow->UpdatePCBChainInfo(pid);
  }
}

// The shape stands in the process-states view of the process's own OS (this CPU's when the
// record names none): in a READY slot, or elsewhere in the picture.
void TakeShapeOut(const Simulator& Sim, OSUserForm* OSWindow, int16_t Pid, const ProcessRecord& Record) {
  OSUserForm* os = Record.OSNo >= 0 && Record.OSNo < kMaxCPUs ? Sim.CPUTable[static_cast<size_t>(Record.OSNo)].OSWindow
                                                              : nullptr;
  if (!os) os = OSWindow;
  if (!os || !os->ReadyQueueFrm) return;
  if (Record.ProcessState == ProcessStates::Ready)
    os->ReadyQueueFrm->RemoveFromQueue(Pid);
  else
    os->ReadyQueueFrm->KillProcessShape(Pid);
}

}  // namespace

void ProgramList::RemoveSharedProgram(int16_t PIndex) {
  Simulator& sim = Sim();
  const int16_t cpu = Cpu_.MyProcessorNo;
  RemoveProgramListRows(PIndex, Cpu_.ProgramInfoListView, &ProcessRecord::ProgramListRows, cpu, sim.ProcessTable);
  Cpu_.RemoveFromProgramListCombo(PIndex);
  if (Cpu_.OSUserFrm)
    RemoveProgramListRows(PIndex, Cpu_.OSUserFrm->ProgramsListView, &ProcessRecord::OSListRows, cpu, sim.ProcessTable);
  // Each window calls this for the same record; only the first one releases it.
  if (!IsValidPid(sim.ProcessTable, PIndex)) return;
  // A process of the program leaves whichever OS queue holds it.
  for (const CPUTableEntry& entry : sim.CPUTable)
    if (entry.InUse && entry.OSWindow && entry.OSWindow->FindProcessAndRemoveFromListView(PIndex)) break;
  ProcessRecord& record = sim.ProcessTable[PIndex];
  record.InUse = false;
  sim.DataMemoryFrms.Release(record);
  UnloadPCBWindow(sim, Cpu_.OSUserFrm, record);
  TakeShapeOut(sim, Cpu_.OSUserFrm, PIndex, record);
  // No process that later takes the slot may meet this one's cached data.
  for (const CPUTableEntry& other : sim.CPUTable)
    if (other.InUse && other.DataCacheWindow) other.DataCacheWindow->DiscardProcessLines(PIndex);
}

void ProgramList::DeleteProgramInstance(int16_t Pid) {
  ListView& list = Cpu_.ProgramInfoListView;
  int row = 0;
  while (row < list.Count() && list.Item(row).Tag != std::to_string(Pid)) ++row;
  if (row == list.Count()) return;
  const ProcessTableType& table = Sim().ProcessTable;
  const int16_t kind = Pid < ProcessTableSize(table) ? table[Pid].RecordKind : RecordKinds::RootProgram;
  if (kind != RecordKinds::SharedInstance && kind != RecordKinds::Thread) {
    Sim().ShowMessage("You are not allowed to delete the root program", MessageStyle::Exclamation);
    return;
  }
  RemoveSharedProgram(Pid);
  if (list.Count() == 0) return;
  // A CPU that held another record keeps it; otherwise the row that took its place, or
  // the new last row.
  if (KeepHeldProgramSelected(Pid)) return;
  list.SetSelectedIndex(std::min(row, list.Count() - 1));
  SelectProgramFromList(false);
  ProgramInfoListViewClickProg();
}

void ProgramList::DeleteCommandButtonClick(int16_t Pid) {
  DeleteProgramInstance(Pid);
  if (Cpu_.ProgramInfoListView.Count() > 0) return;
  Cpu_.SelectedProgram = -1;
  Sim().CPUTable[Cpu_.MyProcessorNo].CurrentProcess = -1;
  for (Button* button : {&Cpu_.AddNewCommand, &Cpu_.InsertAboveCommand, &Cpu_.InsertBelowCommand, &Cpu_.DeleteCommand,
                         &Cpu_.EditCommand, &Cpu_.MoveUpCommand, &Cpu_.MoveDownCommand, &Cpu_.AssembleCommand,
                         &Cpu_.OptimizeCommand})
    button->SetEnabled(false);
}

void ProgramList::DeleteInstanceOnCoupledCPUs(int16_t Pid) {
  for (SimForm* cpu : CpusSharingCodeWith(Sim(), Cpu_.MyProcessorNo)) cpu->ProgramListPart.DeleteCommandButtonClick(Pid);
  if (Cpu_.ProgramInfoListView.Count() > 0) return;
  Sim().CompilerUserFrm->BaseAddressTextBox.SetText("0");
  for (Button* button : {&Cpu_.StepCommand, &Cpu_.RunCommand, &Cpu_.ShowMemoryCommand, &Cpu_.ResetCommandButton,
                         &Cpu_.ShowPCBCommand, &Cpu_.ShareCommandButton, &Cpu_.RemoveCommandButton,
                         &Cpu_.DeleteCommandButton, &Cpu_.ClearCommandButton, &Cpu_.ProgMemCommand, &Cpu_.ResetCommand,
                         &Cpu_.RemProgCommand})
    button->SetEnabled(false);
}

void ProgramList::DeleteCommandButtonClick() {
  const ListView& list = Cpu_.ProgramInfoListView;
  const int row = list.SelectedIndex();
  if (row < 0) return;
  const auto pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
  try {
    for (SimForm* cpu : CpusSharingCodeWith(Sim(), Cpu_.MyProcessorNo)) {
      cpu->ProgramListPart.DeleteCommandButtonClick(pid);
      ListView& rows = cpu->ProgramInfoListView;
      // Another CPU keeps the program it holds.
      if (rows.Count() == 0 || (cpu != &Cpu_ && cpu->ProgramListPart.KeepHeldProgramSelected(pid))) continue;
      rows.SetSelectedIndex(std::min(row, rows.Count() - 1));
      cpu->SelectProgramFromList(false);
    }
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description, error.Source);
  }
}

}  // namespace pentavore
