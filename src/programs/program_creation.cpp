#include "programs/program_creation.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "memory/memory_page_form.h"
#include "memory/process_pages.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/new_instruction_form.h"
#include "programs/process_context.h"
#include "shell/number_text.h"

namespace pentavore {

void GiveDataMemory(SimForm& Creator, const NewProgram& Program, int16_t Pages) {
  Simulator& sim = Creator.Simulation();
  ProcessRecord& record = sim.ProcessTable[Program.Pid];
  MemoryPageForm& window = sim.DataMemoryFrms.Create(Creator.MyProcessorNo);
  record.DataMemoryWindow = &window;
  try {
    window.AllocateMemory(Program.Pid, Pages);
  } catch (...) {
    sim.DataMemoryFrms.Release(record);
    record.AllocatedPages = 0;
    throw;
  }
  window.SetCaption(Program.Name + ": Pid " + std::to_string(Program.Pid));
  window.DataPagesText.SetText(std::to_string(Pages));
  window.DataSizeText.SetText(std::to_string(Pages * kDataPageSize));
}

namespace {

// The program's row in the CPU's list; its number there.
int AddProgramRow(SimForm& Cpu, SimForm& Creator, const NewProgram& Program) {
  ListView& list = Cpu.ProgramInfoListView;
  const int row = list.AddItem(Program.Name, std::to_string(Program.Pid));
  // The program's own base, also for a program listed beside the CPU's current one.
  list.SetCell(row, "BASEADDRESS", SupportModule::PaddedNumber(Program.BaseAddress, 4));
  list.SetCell(row, "STARTADDRESS", SupportModule::PaddedNumber(Program.StartAddress, 4));
  list.SetCell(row, "CODETYPE", "R");
  list.SetCell(row, "SAVESTATUS", "0");
  list.SetCell(row, "TEMPSAVESATUS", "0");
  // One counter, the creating window's, numbers the rows on every CPU.
  list.SetCell(row, "TEMPUNIQUEID", std::to_string(Creator.TempUniqueIdCounter++));
  Creator.Simulation().ProcessTable[Program.Pid].ProgramListRows[Cpu.MyProcessorNo] = static_cast<int16_t>(row);
  return row;
}

void AddOSProgramRow(SimForm& Cpu, const NewProgram& Program) {
  OSUserForm* os = Cpu.OSUserFrm;
  if (!os) return;
  os->AddProgramEntry(Program.Name, Program.Pid);
  os->DispProfileOnExitCheck.SetEnabled(false);
}

// The commands of a program with no instruction selected yet.
void EnableProgramCommands(SimForm& Cpu) {
  for (Button* button : {&Cpu.StepCommand, &Cpu.RunCommand, &Cpu.ShowMemoryCommand, &Cpu.ResetCommandButton,
                         &Cpu.ShareCommandButton, &Cpu.RemoveCommandButton, &Cpu.DeleteCommandButton,
                         &Cpu.ClearCommandButton, &Cpu.SaveCommand, &Cpu.ProgMemCommand, &Cpu.ResetCommand,
                         &Cpu.RemProgCommand})
    button->SetEnabled(true);
  Cpu.ShowPCBCommand.SetEnabled(false);
}

}  // namespace

// The new program becomes the current program of one CPU that holds its code.
void ListOnCpu(SimForm& Cpu, SimForm& Creator, const NewProgram& Program) {
  Simulator& sim = Creator.Simulation();
  CPUTableEntry& entry = sim.CPUTable[Cpu.MyProcessorNo];
  // The previous program is saved before the base register and the data memory change,
  // so that it keeps its own.
  SaveCurrentProgramContext(Cpu);

  Cpu.BaseAddress = Program.BaseAddress;
  Cpu.BaseRegTextBox.SetText(std::to_string(Program.BaseAddress));
  Cpu.MemoryPageFrm = sim.ProcessTable[Program.Pid].DataMemoryWindow;
  Cpu.ProgramInfoListView.SetSelectedIndex(AddProgramRow(Cpu, Creator, Program));
  entry.CurrentProcess = Program.Pid;
  Cpu.ProgramListComboItemData.push_back(Program.Pid);
  Cpu.ProgramListCombo.AddItem(Program.Name);
  Cpu.ProgramListCombo.SetListIndex(Cpu.ProgramListCombo.ListCount() - 1);
  EnableProgramCommands(Cpu);

  Cpu.Registers.PCRegisterVirtual = Program.StartAddress;
  Cpu.ShowInstAtPCAddress();
  Cpu.NewInstructionFrm->BaseAddressText.SetText(std::to_string(Program.BaseAddress));
  if (Cpu.ProgramInfoListView.SelectedIndex() >= 0) {
    Cpu.SelectedProgram = Program.Pid;
    for (Button* button : {&Cpu.AddNewCommand, &Cpu.AssembleCommand, &Cpu.OptimizeCommand}) button->SetEnabled(true);
    for (Button* button : {&Cpu.InsertAboveCommand, &Cpu.InsertBelowCommand, &Cpu.DeleteCommand, &Cpu.EditCommand,
                           &Cpu.MoveUpCommand, &Cpu.MoveDownCommand})
      button->SetEnabled(false);
  }
  AddOSProgramRow(Cpu, Program);
}

int ListBesideCurrent(SimForm& Cpu, SimForm& Creator, const NewProgram& Program) {
  const int row = AddProgramRow(Cpu, Creator, Program);
  Cpu.ProgramListComboItemData.push_back(Program.Pid);
  Cpu.ProgramListCombo.AddItem(Program.Name);
  return row;
}

namespace {

// What the record holds besides the defaults every root program starts with.
void FillRecord(ProcessRecord& Record, const SimForm& Creator, const NewProgram& Program, int16_t CodeSize) {
  const Simulator& sim = Creator.Simulation();
  Record.InUse = true;
  Record.StartAddress = Program.StartAddress;
  Record.ProgramName = Program.Name;
  Record.RecordKind = RecordKinds::RootProgram;
  Record.SavedPC = Program.StartAddress;
  Record.SavedBaseAddress = Program.BaseAddress;
  Record.CodeSize = CodeSize;
  Record.RootIndex = Program.Pid;
  Record.CloneIndex = Program.Pid;
  Record.OwnerCPU = sim.CPUTable[Creator.MyProcessorNo].LooselyCoupled == 1 ? Creator.MyProcessorNo : -1;
  const auto resources = static_cast<size_t>(Creator.Simulation().GetResourceCount());
  for (auto* flags : {&Record.ResourcesAllocated, &Record.ResourcesAllocatedWork, &Record.ResourcesRequested,
                      &Record.DeadlockMarks, &Record.RequestNoBlock})
    flags->assign(resources, false);
  // Every page starts swapped out, holding no frame, whoever made the program.
  StartPagesSwappedOut(Record);
}

}  // namespace

std::optional<std::string> BaseAddressRefusal(const ProcessTableType& Table, int16_t BaseAddress) {
  for (const ProcessRecord& record : Table)
    if (record.InUse && record.BaseAddress == BaseAddress)
      return "Program " + record.ProgramName + " with the same base address already exists!";
  // A program's code ends at its base plus its size; a new base there is still refused.
  for (const ProcessRecord& record : Table)
    if (record.InUse && record.BaseAddress < BaseAddress && BaseAddress <= record.BaseAddress + record.CodeSize)
      return "Baseaddress violates program " + record.ProgramName + " address space";
  return std::nullopt;
}

bool CreateNewProgram(SimForm& Creator, const std::string& ProgramName, int16_t StartAddress, int16_t BaseAddress,
                      int16_t CodeSize, int16_t Pages) {
  Simulator& sim = Creator.Simulation();
  // The new program becomes the current one of every CPU that holds the code, which must
  // not happen under a CPU that runs another.
  if (!Creator.StopRun || CpuRunningCodeOf(sim, Creator.MyProcessorNo) >= 0) {
    sim.ShowMessage("Please stop running program(s) first", MessageStyle::Exclamation);
    return false;
  }
  if (const auto refusal = BaseAddressRefusal(sim.ProcessTable, BaseAddress)) {
    sim.ShowMessage(*refusal, MessageStyle::Exclamation);
    return false;
  }

  const NewProgram program{TakeHighestFreeSlot(sim.ProcessTable, sim.Identities), ProgramName, StartAddress,
                           BaseAddress};
  // No label of an earlier program at this base may survive.
  Creator.Labels.ClearProgramAddressLabels(BaseAddress);
  {
    ProcessRecord& record = sim.ProcessTable[program.Pid];
    record.ClearSavedRegisters(sim.RegisterCount);
    record.BaseAddress = BaseAddress;  // the page table takes the code base from the record
    record.DataPages = Pages;
    record.AllocatedPages = 0;
  }
  GiveDataMemory(Creator, program, Pages);
  sim.ProcessTable[program.Pid].DataTop = 6;

  for (SimForm* cpu : CpusSharingCodeWith(sim, Creator.MyProcessorNo)) ListOnCpu(*cpu, Creator, program);
  FillRecord(sim.ProcessTable[program.Pid], Creator, program, CodeSize);
  return true;
}

}  // namespace pentavore
