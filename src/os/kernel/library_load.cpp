// A library loaded while programs run: the CPUs keep their programs through the load.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/interrupt_vectors_form.h"
#include "os/kernel/library_files.h"
#include "os/kernel/os_user_form.h"
#include "programs/new_instruction_form.h"
#include "programs/program_files.h"

namespace pentavore {
namespace {

// What a load changes of a CPU that it makes the new program's.
struct CpuProgramState {
  // The load may wait: a CPU closed meanwhile, or a new one under its number, gets nothing back.
  CPUIdentity Identity;
  SimForm* Cpu = nullptr;
  int16_t CurrentProcess = -1;
  int16_t BaseAddress = 0;
  std::string BaseRegisterText;
  std::string NewInstructionBaseText;
  MemoryPageForm* DataMemory = nullptr;
  int16_t PCVirtual = 0;
  int16_t PCRegister = 0;
  int16_t SelectedProgram = -1;
  int16_t InstLocation = 0;
  bool EndOfInstructions = false;
  int ProgramRow = -1;
  int ProgramComboIndex = -1;
};

class CurrentProgramsKept {
 public:
  explicit CurrentProgramsKept(Simulator& Sim)
      : Sim_(Sim), Vectors_(Sim.InterruptVectorTable), HeldTasks_(Sim.Host().Tasks()) {
    for (CPUTableEntry& entry : Sim.CPUTable) {
      if (!entry.InUse || !entry.CPUWindow) continue;
      SimForm& cpu = *entry.CPUWindow;
      States_.push_back({.Identity = Sim.IdentityOfCPU(cpu.MyProcessorNo),
                         .Cpu = &cpu,
                         .CurrentProcess = entry.CurrentProcess,
                         .BaseAddress = cpu.BaseAddress,
                         .BaseRegisterText = cpu.BaseRegTextBox.Text(),
                         .NewInstructionBaseText =
                             cpu.NewInstructionFrm ? cpu.NewInstructionFrm->BaseAddressText.Text() : std::string(),
                         .DataMemory = cpu.MemoryPageFrm,
                         .PCVirtual = cpu.Registers.PCRegisterVirtual,
                         .PCRegister = cpu.PCRegister,
                         .SelectedProgram = cpu.SelectedProgram,
                         .InstLocation = cpu.InstLocation,
                         .EndOfInstructions = cpu.EndOfInstructions,
                         .ProgramRow = cpu.ProgramInfoListView.SelectedIndex(),
                         .ProgramComboIndex = cpu.ProgramListCombo.ListIndex()});
      // Without a current process the load saves no context into a running record.
      entry.CurrentProcess = -1;
      // A load holds a running scheduler as a person's would, suspending it with marks on
      // the running rows; this one is inside the scheduler's own cycle, which goes on.
      if (OSUserForm* os = cpu.OSUserFrm; os && os->OSCycleTimer.Enabled()) {
        os->OSCycleTimer.SetEnabled(false);
        Paused_.push_back({Sim.IdentityOfCPU(cpu.MyProcessorNo), os});
      }
    }
  }
  ~CurrentProgramsKept() {
    for (const CpuProgramState& state : States_) {
      if (!Sim_.CPUStillThere(state.Identity)) continue;
      SimForm& cpu = *state.Cpu;
      Sim_.CPUTable[static_cast<size_t>(cpu.MyProcessorNo)].CurrentProcess = state.CurrentProcess;
      cpu.BaseAddress = state.BaseAddress;
      cpu.BaseRegTextBox.SetText(state.BaseRegisterText);
      if (cpu.NewInstructionFrm) cpu.NewInstructionFrm->BaseAddressText.SetText(state.NewInstructionBaseText);
      // A data memory let go during the load (its process ended) is not put back.
      cpu.MemoryPageFrm = Sim_.DataMemoryFrms.Holds(state.DataMemory) ? state.DataMemory : nullptr;
      cpu.Registers.PCRegisterVirtual = state.PCVirtual;
      cpu.PCRegister = state.PCRegister;
      cpu.SelectedProgram = state.SelectedProgram;
      cpu.InstLocation = state.InstLocation;
      cpu.EndOfInstructions = state.EndOfInstructions;
      cpu.ProgramInfoListView.SetSelectedIndex(state.ProgramRow);
      if (state.ProgramComboIndex < cpu.ProgramListCombo.ListCount())
        cpu.ProgramListCombo.SetListIndex(state.ProgramComboIndex);
      if (cpu.IntVectorsFrm)
        for (int16_t vector = 1; vector <= kInterruptVectorCount; ++vector) {
          const InterruptVectorEntry& kept = Vectors_[static_cast<size_t>(vector - 1)];
          cpu.IntVectorsFrm->SetInterruptVectorAddress(vector, kept.Set ? kept.Address : int16_t{-1});
        }
      cpu.ShowInstAtPCAddress();
    }
    for (const auto& [cpu, os] : Paused_)
      if (Sim_.CPUStillThere(cpu)) os->OSCycleTimer.SetEnabled(true);
  }
  CurrentProgramsKept(const CurrentProgramsKept&) = delete;
  CurrentProgramsKept& operator=(const CurrentProgramsKept&) = delete;

 private:
  Simulator& Sim_;
  const std::array<InterruptVectorEntry, kInterruptVectorCount> Vectors_;
  // A cycle of another OS already waiting goes on only once every CPU has its own again.
  const CooperativeTasks::HoldOthers HeldTasks_;
  std::vector<CpuProgramState> States_;
  std::vector<std::pair<CPUIdentity, OSUserForm*>> Paused_;
};

}  // namespace

bool LoadLibraryContent(SimForm& Cpu, std::string_view Content) {
  const CurrentProgramsKept kept(Cpu.Simulation());
  int16_t base = -1, start = 0;
  return LoadSimContent(Cpu, Content, base, start);
}

}  // namespace pentavore
