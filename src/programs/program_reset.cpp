/*
 * Looks up a program by its base address and carries out two program-list commands that end in
 * ResetProgram. The double-click swaps the selected program in and resets it, while sharing
 * creates an instance of the selected root program and resets that instance. Both take the pid
 * from the selected row's Tag and do nothing when it is not valid.
 */
#include "programs/program_reset.h"

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/interrupt_vectors_form.h"
#include "loader/program_records.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "programs/program_swapping.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

int16_t SelectedPid(const SimForm& Cpu) {
  const int row = Cpu.ProgramInfoListView.SelectedIndex();
  return row < 0 ? int16_t{-1} : static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Item(row).Tag.c_str()));
}

}  // namespace

int16_t GetProcessIdByBaseaddress(const SimForm& Cpu, int16_t BaseAddress) {
  const ProcessTableType& table = Cpu.Simulation().ProcessTable;
  // A shared instance has the same base as its root, so several records can match and the scan
  // order decides.
  for (size_t pid = 0; pid < table.size(); ++pid)
    if (table[pid].InUse && table[pid].BaseAddress == BaseAddress) return static_cast<int16_t>(pid);
  return -1;
}

void ProgramInfoListViewDblClick(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  // A run step still waiting after STOP holds the program as a run does.
  if (Cpu.MachineBusy()) {
    sim.ShowMessage("Please stop running program first", MessageStyle::Exclamation);
    return;
  }
  const int16_t pid = SelectedPid(Cpu);
  if (!IsValidPid(sim.ProcessTable, pid)) return;
  // Set before the library test, so a double-clicked library becomes the selected program but is
  // neither swapped in nor reset.
  Cpu.SelectedProgram = pid;
  if (sim.ProcessTable[pid].IsLibrary != 0) return;
  Cpu.SwapProgramIn(pid, false);
  Cpu.AddNewCommand.SetEnabled(true);
  for (Button* button : {&Cpu.InsertAboveCommand, &Cpu.InsertBelowCommand, &Cpu.DeleteCommand, &Cpu.EditCommand,
                         &Cpu.MoveUpCommand, &Cpu.MoveDownCommand})
    button->SetEnabled(false);
  // Read after the swap-in, which can move the program to a new base.
  Cpu.NewInstructionFrm->BaseAddressText.SetText(std::to_string(sim.ProcessTable[pid].BaseAddress));
  Cpu.Code.ShowOwnIcon(Cpu.MemoryListView.SelectedIndex());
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
  // If creating the instance throws, the reset is never reached; an error from the reset itself is
  // reported here as well.
  try {
    const int16_t instance =
        CreateSharedProgramCode(sim, Cpu.MyProcessorNo, pid, sim.ProcessTable[pid].AllocatedPages);
    Cpu.ProgramInfoListViewClickProg();
    Cpu.ResetProgram(instance);
  } catch (const SimError& error) {
    sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
}

}  // namespace pentavore
