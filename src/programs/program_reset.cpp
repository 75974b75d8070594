#include "programs/program_reset.h"

#include <cstdlib>

#include "cpu/interrupt_vectors_form.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "programs/program_swapping.h"
#include "shell/number_text.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {
namespace {

int16_t SelectedPid(const SimForm& Cpu) {
  const int row = Cpu.ProgramInfoListView.SelectedIndex();
  return row < 0 ? int16_t{-1} : static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Item(row).Tag.c_str()));
}

// A shared instance of Root: its own record and data memory, running Root's code, listed
// on Cpu and on every CPU that shares its memory.
int16_t CreateSharedProgramCode(SimForm& Cpu, int16_t Root, int16_t Pages) {
  Simulator& sim = Cpu.Simulation();
  const int16_t pid = TakeLowestFreeSlot(sim.ProcessTable);
  ProcessRecord& record = sim.ProcessTable[pid];
  const ProcessRecord& root = sim.ProcessTable[Root];
  record.InUse = true;
  record.RecordKind = RecordKinds::SharedInstance;
  record.ProgramName = root.ProgramName;
  record.Priority = 3;
  record.BaseAddress = record.SavedBaseAddress = root.BaseAddress;
  record.StartAddress = record.SavedPC = root.StartAddress;
  record.CodeSize = root.CodeSize;
  record.InterruptVectors = root.InterruptVectors;
  record.RootIndex = record.ParentIndex = Root;
  record.CloneIndex = root.CloneIndex;
  record.OwnerCPU = sim.CPUTable[Cpu.MyProcessorNo].LooselyCoupled == 1 ? Cpu.MyProcessorNo : int16_t{-1};
  record.SavedRegisters.assign(sim.RegisterCount + 1, SavedRegisterEntry{});
  record.DataPages = Pages;
  MemoryPageForm& window = sim.DataMemoryFrms.Create(Cpu.MyProcessorNo);
  record.DataMemoryWindow = &window;
  window.AllocateMemory(pid, Pages);
  window.SetCaption(record.ProgramName + ": Pid " + std::to_string(pid));
  for (SimForm* cpu : CpusSharingCodeWith(sim, Cpu.MyProcessorNo)) {
    ListView& list = cpu->ProgramInfoListView;
    const int row = list.AddItem(record.ProgramName, std::to_string(pid));
    list.SetCell(row, "BASEADDRESS", SupportModule::PaddedNumber(record.BaseAddress, 4));
    list.SetCell(row, "STARTADDRESS", SupportModule::PaddedNumber(record.StartAddress, 4));
    list.SetCell(row, "CODETYPE", "S");
    list.SetCell(row, "CLONEINDEX", std::to_string(record.CloneIndex));
    list.SetCell(row, "TEMPUNIQUEID", std::to_string(Cpu.TempUniqueIdCounter++));
    list.SetSelectedIndex(row);
    record.ProgramListRows[cpu->MyProcessorNo] = static_cast<int16_t>(row);
    cpu->ProgramListComboItemData.push_back(pid);
    cpu->ProgramListCombo.AddItem(record.ProgramName);
    if (cpu->OSUserFrm) {
      ListView& os = cpu->OSUserFrm->ProgramsListView;
      record.OSListRows[cpu->MyProcessorNo] = static_cast<int16_t>(os.AddItem(record.ProgramName, std::to_string(pid)));
    }
  }
  return pid;
}

}  // namespace

int16_t GetProcessIdByBaseaddress(const SimForm& Cpu, int16_t BaseAddress) {
  const ProcessTableType& table = Cpu.Simulation().ProcessTable;
  for (size_t pid = 0; pid < table.size(); ++pid)
    if (table[pid].InUse && table[pid].BaseAddress == BaseAddress) return static_cast<int16_t>(pid);
  return -1;
}

void ProgramInfoListViewDblClick(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  if (!Cpu.StopRun) {
    sim.ShowMessage("Please stop running program first", MessageStyle::Exclamation);
    return;
  }
  const int16_t pid = SelectedPid(Cpu);
  if (!IsValidPid(sim.ProcessTable, pid)) return;
  Cpu.SelectedProgram = pid;
  if (sim.ProcessTable[pid].IsLibrary != 0) return;
  Cpu.SwapProgramIn(pid, false);
  Cpu.AddNewCommand.SetEnabled(true);
  for (Button* button : {&Cpu.InsertAboveCommand, &Cpu.InsertBelowCommand, &Cpu.DeleteCommand, &Cpu.EditCommand,
                         &Cpu.MoveUpCommand, &Cpu.MoveDownCommand})
    button->SetEnabled(false);
  Cpu.NewInstructionFrm->BaseAddressText.SetText(std::to_string(sim.ProcessTable[pid].BaseAddress));
  const int selected = Cpu.MemoryListView.SelectedIndex();
  if (selected >= 0) Cpu.MemoryListView.SetItemIcon(selected, "", "");
  Cpu.ResetProgram(pid);
}

void ShareCommandButtonClick(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  const int16_t pid = SelectedPid(Cpu);
  if (!IsValidPid(sim.ProcessTable, pid)) return;
  if (sim.ProcessTable[pid].RecordKind != RecordKinds::RootProgram) {
    sim.ShowMessage("Share failed: Can share only root (R) process", MessageStyle::Critical);
    return;
  }
  try {
    const int16_t instance = CreateSharedProgramCode(Cpu, pid, sim.ProcessTable[pid].AllocatedPages);
    Cpu.ProgramInfoListViewClickProg();
    Cpu.ResetProgram(instance);
  } catch (const SimError& error) {
    sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
}

}  // namespace pentavore
