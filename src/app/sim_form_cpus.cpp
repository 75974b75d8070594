// Starting and closing CPUs: "START NEW CPU..." opens another CPU window (up to four), the
// CPU list brings any CPU's window forward, and the window's close asks its questions and
// gives the CPU's slot back. Closing CPU 0 ends the application.

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/interrupt_vectors_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/cpu_utilisation_form.h"
#include "os/monitor/ready_queue_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jpredict_table_form.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "programs/program_removal.h"
#include "shell/force_fore.h"
#include "shell/scoped_value.h"

namespace pentavore {
namespace {

// The row of Cpu's program list whose record is SelectedTag's, else the first row of a
// program that can run (one with code, no library); -1 none. Either is a program, never an
// OS's process (one that waits, runs elsewhere or has ended): the new CPU runs what the
// person chooses, and a process is its OS's to run.
int RowToMakeCurrent(const SimForm& Cpu, const std::string& SelectedTag) {
  const ListView& list = Cpu.ProgramInfoListView;
  const ProcessTableType& table = Cpu.Simulation().ProcessTable;
  const auto programAt = [&](int Row) -> const ProcessRecord* {
    const auto pid = static_cast<int16_t>(std::atoi(list.Item(Row).Tag.c_str()));
    if (!IsValidPid(table, pid)) return nullptr;
    const ProcessRecord& record = table[pid];
    return record.ProcessState == ProcessStates::Loaded && record.RunningCPU == -1 ? &record : nullptr;
  };
  for (int row = 0; row < list.Count(); ++row)
    if (!SelectedTag.empty() && list.Item(row).Tag == SelectedTag && programAt(row)) return row;
  for (int row = 0; row < list.Count(); ++row)
    if (const ProcessRecord* record = programAt(row); record && record->IsLibrary == 0 && record->CodeSize > 0)
      return row;
  return -1;
}

// Cpu has closed and takes no more run steps; the process of an OS that it holds may stand
// in the middle of an instruction (a call waiting on the memory delay). Waits until that
// instruction is over. False when the application ends meanwhile: nothing more is to be done.
bool LetHeldInstructionEnd(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  if (!sim.CPUTable[static_cast<size_t>(Cpu.MyProcessorNo)].Busy || !Cpu.InMiddleOfInstruction()) return true;
  sim.Host().WaitUntil([&Cpu, &sim] { return !Cpu.InMiddleOfInstruction() || sim.Ending(); });
  return !sim.Ending();
}

}  // namespace

void SimForm::NewCPUCommandClick() {
  if (Sim.FreeCpuSlot() < 0) {
    Sim.ShowMessage("Number of CPUs cannot exceed " + std::to_string(kMaxCPUs), MessageStyle::Exclamation);
    return;
  }
  Sim.Host().SetMousePointer(MousePointer::Hourglass);
  Sim.CreatingCPU = MyProcessorNo;
  SimForm* created = nullptr;
  try {
    created = Sim.StartCpu();
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
  Sim.Host().SetMousePointer(MousePointer::Default);
  if (created) {
    created->Show();
    Sim.CPUUtilisationWindow().ReConfigureCPUInfo();
  }
}

// A new tightly coupled CPU shares the code memory of the others, so it holds their
// programs from the start: the same program records, listed here as they are listed on
// Source, the same labels and instruction rows with their breakpoints, jump marks and
// dependency cells, and the program selected on Source made the current one here.
void SimForm::CopyProgramsFrom(SimForm& Source) {
  const ListView& programs = Source.ProgramInfoListView;
  if (programs.Count() == 0) return;
  for (int row = 0; row < programs.Count(); ++row) {
    const ListItem& item = programs.Item(row);
    const auto pid = static_cast<int16_t>(std::atoi(item.Tag.c_str()));
    if (!IsValidPid(Sim.ProcessTable, pid)) continue;
    ProcessRecord& record = Sim.ProcessTable[pid];
    record.ProgramListRows[MyProcessorNo] = static_cast<int16_t>(ProgramInfoListView.AddListItem(item));
    ProgramListComboItemData.push_back(pid);
    ProgramListCombo.AddItem(record.ProgramName);
    if (record.RecordKind == RecordKinds::RootProgram && record.IsLibrary == 0 && OSUserFrm) {
      OSUserFrm->AddProgramEntry(item.Text(), pid);
      OSUserFrm->DispProfileOnExitCheck.SetEnabled(false);
    }
  }

  // The code memory is one: the rows come as Source holds them, with the marks by which an
  // edit finds their jumps' targets, so that an edit rewrites the jumps here as it does there.
  Code.TakeCodeOf(Source.Code);
  const ListView& sourceRows = Source.MemoryListView;
  for (int row = 0; row < sourceRows.Count() && row < MemoryListView.Count(); ++row)
    for (const char* column : {"RAWDEPENDENCY", "WAWDEPENDENCY"})
      MemoryListView.SetCell(row, column, sourceRows.Cell(row, column));

  // The program current here is the one Source has selected, else the first of the list that
  // can run: a new CPU starts with a current program and its row, whatever Source's list
  // shows (an ended process's row may have taken Source's selection with it, or a process
  // of an OS may be selected there).
  const int sourceRow = programs.SelectedIndex();
  const int selected = RowToMakeCurrent(*this, sourceRow >= 0 ? programs.Item(sourceRow).Tag : std::string());
  int16_t start = 0;
  if (selected >= 0) {
    BaseAddress = static_cast<int16_t>(std::atoi(ProgramInfoListView.Cell(selected, "BASEADDRESS").c_str()));
    start = static_cast<int16_t>(std::atoi(ProgramInfoListView.Cell(selected, "STARTADDRESS").c_str()));
  }
  for (Button* button : {&StepCommand, &RunCommand, &ShowMemoryCommand, &ResetCommandButton, &ShareCommandButton,
                         &RemoveCommandButton, &DeleteCommandButton, &ClearCommandButton})
    button->SetEnabled(true);
  ShowPCBCommand.SetEnabled(false);
  Registers.PCRegisterVirtual = start;
  ShowInstAtPCAddress(true);
  BaseRegTextBox.SetText(std::to_string(BaseAddress));
  NewInstructionFrm->BaseAddressText.SetText(std::to_string(BaseAddress));

  if (selected < 0) return;
  ProgramInfoListView.SetSelectedIndex(selected);
  const auto pid = static_cast<int16_t>(std::atoi(ProgramInfoListView.Item(selected).Tag.c_str()));
  SelectedProgram = pid;
  Sim.CPUTable[MyProcessorNo].CurrentProcess = pid;
  for (size_t entry = 0; entry < ProgramListComboItemData.size(); ++entry)
    if (ProgramListComboItemData[entry] == pid) ProgramListCombo.SetListIndex(static_cast<int>(entry));
  AddNewCommand.SetEnabled(true);
  for (Button* button : {&InsertAboveCommand, &InsertBelowCommand, &DeleteCommand, &EditCommand, &MoveUpCommand,
                         &MoveDownCommand, &AssembleCommand, &OptimizeCommand})
    button->SetEnabled(false);
  NewInstructionFrm->BaseAddressText.SetText(std::to_string(Sim.ProcessTable[pid].BaseAddress));
  Code.UpdateProgramAddressLabelsComboList(pid);
  ResetProgram(pid);
}

// The entry's text up to its ":" is the CPU's number. The list also selects this window's
// own entry whenever the lists are rebuilt: that is no request to bring a window forward.
void SimForm::CPUListComboClick() {
  const std::string text = CPUListCombo.Text();
  const auto colon = text.find(':');
  if (colon == std::string::npos) return;
  const int number = std::atoi(text.substr(0, colon).c_str());
  if (number == MyProcessorNo) return;
  if (SimForm* window = Sim.Cpu(number)) ShowToolWindow(window);
}

std::vector<Form*> SimForm::OwnWindows() {
  std::vector<Form*> windows{this, InterruptsWindow_.get(), InstCacheWindow_.get(),
                             DataCacheWindow_.get(), JumpPredictWindow_.get(), InstructionsWindow_.get(),
                             OSWindow_.get()};
  if (OSWindow_) windows.push_back(OSWindow_->ReadyQueueFrm.get());
  for (const PipelineUnit& unit : Pipelines) windows.push_back(unit.Window.get());
  std::erase(windows, nullptr);
  return windows;
}

// Busy: running, or, while its OS neither cycles nor steps, holding a process of the OS.
bool SimForm::CPUIsBusy() const {
  if (!StopRun) return true;
  if (OSUserFrm->OSCycleTimer.Enabled() || OSUserFrm->StepRun) return false;
  for (const ProcessRecord& record : Sim.ProcessTable)
    if (record.InUse && record.RunningCPU == MyProcessorNo) return true;
  return false;
}

// Only one such change waits at a time: another, coming while it waits, is refused.
bool SimForm::WaitBetweenInstructions() {
  if (EditWaitsForStep_) return false;
  if (Run.HoldsInstruction()) {
    const ScopedValue<bool> waiting(EditWaitsForStep_, true);
    Sim.Host().WaitUntil([this] { return !Run.HoldsInstruction() || Closed() || Sim.Ending(); });
  }
  return !Closed() && !Sim.Ending();
}

bool SimForm::CloseCPUWindow() {
  const auto ask = [this](const std::string& question, int buttons) {
    return Sim.Host().MessageBox(question, buttons + MessageStyle::Exclamation, Simulator::kProductName, false);
  };
  if (CPUIsBusy() && ask("CPU is busy. Do you really wish to stop simulation?", MessageStyle::OkCancel) != Answer::Ok)
    return false;

  if (MyProcessorNo != 0) {
    if (ask("Stopping CPU " + std::to_string(MyProcessorNo) + ". Do you wish to continue?", MessageStyle::YesNo) !=
        Answer::Yes)
      return false;
    // The CPU stops at once: no OS dispatches to it or gives it another run step, every wait
    // of its own OS ends, and none of its windows shows, ticks or takes an action again while
    // what still runs on it returns. The data memories bound to its data cache are read and
    // written directly from then on: the bytes stored in the cache alone (Write-Back) reach
    // them first, in the same step, so that no access meets memory without them.
    auto& entry = Sim.CPUTable[MyProcessorNo];
    const auto stopAtOnce = [this, &entry] {
      if (DataCacheFrm) DataCacheFrm->CleanDataCache();
      entry.InUse = false;
      OSUserFrm->CPUClosing = true;
      for (Form* window : OwnWindows()) window->Close();
    };
    // A process in the middle of an instruction here (a call waiting on the memory delay) goes
    // back to its queue once that instruction is whole, so that it goes on elsewhere exactly
    // after it. Its run step is not stopped meanwhile: it ends as if the CPU stayed.
    if (entry.Busy && InMiddleOfInstruction()) {
      stopAtOnce();
      if (!LetHeldInstructionEnd(*this)) return false;
    }
    if (!StopRun) StopSimRun();
    // The compiler's RUN and LOAD that this CPU held come back once no other CPU holds them.
    if (HoldCompilerCommands(false)) PutBackCompilerCommands();
    stopAtOnce();
    // Its running process goes back to its OS's queue. A move may be animated: the table is
    // read afresh after each, since an OS may have gone meanwhile.
    for (size_t number = 0; number < Sim.CPUTable.size(); ++number) {
      const CPUTableEntry& cpu = Sim.CPUTable[number];
      if ((cpu.InUse || number == static_cast<size_t>(MyProcessorNo)) && cpu.OSWindow)
        cpu.OSWindow->RequeueFromClosingCPU(MyProcessorNo);
    }
    // Its OS's session ends with it: the processes it runs on the CPUs that stay go back to
    // its READY queue, and whatever it held (the count of sessions, the CPUs it drove, the
    // memory window's options) comes back.
    for (int16_t number = 0; number < kMaxCPUs; ++number)
      if (number != MyProcessorNo && Sim.CPUTable[static_cast<size_t>(number)].InUse)
        OSUserFrm->RequeueFromClosingCPU(number);
    OSUserFrm->EndSessionWithCPU();
    entry.Busy = false;
    // The tool windows go with this window (it owns them); the other CPUs' OS views and
    // lists stop naming it.
    for (const auto& cpu : Sim.CPUTable)
      if (cpu.InUse && cpu.OSWindow) cpu.OSWindow->ReadyQueueFrm->DeActivateCPUShape(MyProcessorNo);
    RebuildCPULists(Sim);
    Sim.CPUUtilisationWindow().ReConfigureCPUInfo();
    // No OS will run its OS's processes again: they end, and their records, memory and
    // resources come back. Last, since a resource given to another OS's process may move it.
    OSUserFrm->EndProcessesWithCPU();
    // Its own copies of the programs loaded on every CPU are listed nowhere else: they go,
    // so that nothing finds them later.
    ForgetProgramsOnlyOn(*this);
  } else {
    auto& compiler = *Sim.CompilerUserFrm;
    // Recovery files are the user's safety net: they go only once every question is answered Yes.
    if (compiler.UnsavedSourceFiles() &&
        ask("There are unsaved source files. Do you wish to continue?", MessageStyle::YesNo) != Answer::Yes)
      return false;
    int unsaved = 0;
    for (int row = 0; row < ProgramInfoListView.Count(); ++row)
      if (ProgramInfoListView.Cell(row, "SAVESTATUS") == "1") ++unsaved;
    const std::string question = unsaved == 0 ? "Stopping the simulator. Do you wish to continue?"
                                              : "There are unsaved programs. Do you still wish to stop the simulator?";
    if (ask(question, MessageStyle::YesNo) != Answer::Yes) return false;
    compiler.TempRecoverySourceFileRemoveAll();
    TempRecoveryCodeFileRemoveAll();
    compiler.Hide();
  }
  // The OS window's peer socket is closed before the window goes with its CPU.
  if (OSUserFrm) OSUserFrm->ClosePeer();
  Sim.Host().EndTimerResolution(1);
  return true;
}

// The user's close of the window. CPU 0's window ends the application, every other
// window and CPU with it; another CPU's window is destroyed with its tool windows, once
// any run step it is in has ended.
void SimForm::QueryClose() {
  // Once the application is ending every window goes without a question, and one close
  // asks its questions once, however often it is asked for while they wait.
  if (Sim.Ending() || CloseAsking_) return;
  bool close = false;
  {
    const ScopedValue<bool> asking(CloseAsking_, true);
    close = CloseCPUWindow();
  }
  if (!close) return;
  if (MyProcessorNo == 0) {
    Hide();
    Sim.EndApplication();  // may destroy this window: nothing may follow
    return;
  }
  if (OSUserFrm->ReleaseMustWait()) {
    // The run step, the OS's cycle and every wait that stands on this CPU end first;
    // whichever ends last releases the CPU.
    ReleaseWhenTickEnds_ = true;
    OSUserFrm->CloseWhenIdle();
    return;
  }
  Sim.ReleaseCpu(MyProcessorNo);  // destroys this window: nothing may follow
}

}  // namespace pentavore
