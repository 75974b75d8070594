#include "programs/program_list.h"

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/cache_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/new_instruction_form.h"
#include "programs/process_context.h"
#include "programs/process_table.h"
#include "programs/program_creation.h"
#include "programs/rounded_number.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
constexpr int16_t kHighestBaseAddress = 8095;
constexpr const char* kUnsavedQuestion = "Selected program is not saved. Do you still wish to remove it?";

bool IsUpOrDown(int KeyCode) { return KeyCode == kKeyUp || KeyCode == kKeyDown; }

// The CPU holds program Pid with its own base and PC: nothing to bring in.
bool ProgramIsIn(const SimForm& Cpu, int16_t Pid) {
  return CPUHoldsStateOf(Cpu, Pid) && !BaseOnAnotherProgram(Cpu, Pid);
}

}  // namespace

Simulator& ProgramList::Sim() const { return Cpu_.Simulation(); }

ProcessRecord* ProgramList::SelectedRecord(int16_t& Pid) const {
  const int row = Cpu_.ProgramInfoListView.SelectedIndex();
  if (row < 0) return nullptr;
  Pid = PidOfProgramRow(Cpu_.ProgramInfoListView, row);
  return IsValidPid(Sim().ProcessTable, Pid) ? &Sim().ProcessTable[Pid] : nullptr;
}

bool ProgramList::DrivenByRunningOS() const {
  // A CPU that a session holds is that session's, whichever OS put a process there last.
  if (Sim().CPUTable[Cpu_.MyProcessorNo].TakenOver) return true;
  if (Cpu_.CurrentOSNo < 0 || Cpu_.CurrentOSNo >= kMaxCPUs) return false;
  const OSUserForm* os = Sim().CPUTable[Cpu_.CurrentOSNo].OSWindow;
  return os && !os->StopOS;
}

// ---------------------------------------------------------------------------
// Selection

int16_t PidOfProgramRow(const ListView& List, int Row) {
  return static_cast<int16_t>(std::atoi(List.Item(Row).Tag.c_str()));
}

void ProgramList::SelectProgramFromList(bool SelMemEntry) {
  if (DrivenByRunningOS() || Cpu_.MachineBusy()) return;
  if (Cpu_.ProgramInfoListView.SelectedIndex() < 0) return;
  int16_t pid = -1;
  ProcessRecord* record = SelectedRecord(pid);
  Cpu_.SelectedProgram = pid;
  if (!record || record->IsLibrary == -1) return;

  bool inMemory = true;
  if (record->SwappedOut) {
    inMemory = Cpu_.SwapProgramIn(pid, false);
    if (inMemory) {
      Sim().Host().MessageBox(record->ProgramName + " successfully swapped in", MessageStyle::Exclamation,
                              Simulator::kProductName, false);
    } else {
      Sim().ShowMessage("Failed to swap program in", MessageStyle::Critical);
      DisableProgramCommands();
    }
  }
  // The program comes in whether or not the CPU had a current program: after a process's
  // end it holds that process's state, which is nobody's to run.
  if (inMemory) {
    SwitchContextTo(pid);
    // The instruction dialog composes for the chosen program, also when it was in already
    // (a refused insertion may have left another program's base in the dialog).
    Cpu_.NewInstructionFrm->BaseAddressText.SetText(std::to_string(Sim().ProcessTable[pid].BaseAddress));
    SetCommandsFor(Sim().ProcessTable[pid]);
    Cpu_.Code.UpdateProgramAddressLabelsComboList(pid);
  }
  if (SelMemEntry) Cpu_.SelectMemoryEntry();
}

// Selecting the current program again switches nothing, unless a row of another program
// selected in the memory view has put the base register on that program's code: the
// program then comes back with its own base and PC. A program comes back as this CPU left
// it, or at its start when a CPU sharing the memory has left it since.
void ProgramList::SwitchContextTo(int16_t Pid) {
  if (ProgramIsIn(Cpu_, Pid)) return;
  SaveCurrentProgramContext(Cpu_, true);
  Sim().CPUTable[Cpu_.MyProcessorNo].CurrentProcess = Pid;
  const ProcessRecord& record = Sim().ProcessTable[Pid];
  if (SavedOnAnotherCPU(Cpu_, record))
    RestoreStartContext(Cpu_, record);
  else
    Cpu_.RestoreProgramContext(Pid);
  Cpu_.InstCacheFrm->FlushInstCache(false);
  Cpu_.DataCacheFrm->FlushDataCache(false);
  Cpu_.EmptyAllInstPipelines();
  const std::string base = std::to_string(Sim().ProcessTable[Pid].BaseAddress);
  Cpu_.BaseRegTextBox.SetText(base);
  Cpu_.NewInstructionFrm->BaseAddressText.SetText(base);
  Cpu_.InstLocation = Cpu_.PCBoxValue();
}

bool ProgramList::BringInChosenProgram() {
  int16_t pid = -1;
  if (!SelectedRecord(pid)) return false;
  if (ProgramIsIn(Cpu_, pid)) return true;
  try {
    SelectProgramFromList(false);
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description, error.Source);
  }
  return ProgramIsIn(Cpu_, pid);
}

void ProgramList::SetCommandsFor(const ProcessRecord& Record) {
  const std::initializer_list<Button*> runCommands{
      &Cpu_.ResetCommandButton,  &Cpu_.ResetCommand,   &Cpu_.ShowPCBCommand, &Cpu_.ShareCommandButton,
      &Cpu_.DeleteCommandButton, &Cpu_.ProgMemCommand, &Cpu_.RemProgCommand, &Cpu_.StepCommand,
      &Cpu_.RunCommand};
  // A library is not run by itself.
  if (Record.IsLibrary != 0) {
    for (Button* button : runCommands) button->SetEnabled(false);
    return;
  }
  for (Button* button : runCommands) button->SetEnabled(true);
  for (Button* button : {&Cpu_.AddNewCommand, &Cpu_.AssembleCommand, &Cpu_.OptimizeCommand}) button->SetEnabled(true);
  Cpu_.ShowInstAtPCAddress();
  // A PC that stands on no row of the program (the rows under it taken away since) leaves
  // no row of another program selected: its buttons and the dialog would act on that one.
  LeaveNoRowOfAnother(Record.BaseAddress);
  // The row buttons need a selected row, and the open instruction dialog shows it: both
  // follow the PC row the choice selected, as a click on that row leaves them.
  Cpu_.Code.FollowSelectedRow();
}

void ProgramList::LeaveNoRowOfAnother(int16_t BaseAddress) {
  ListView& view = Cpu_.MemoryListView;
  const int row = view.SelectedIndex();
  if (row >= 0 && row < Cpu_.Code.InstListPtr() && Cpu_.Code.Record(row).OwnerBaseAddress != BaseAddress)
    view.SetSelectedIndex(-1);
}

void ProgramList::DisableProgramCommands() {
  for (Button* button :
       {&Cpu_.StepCommand, &Cpu_.RunCommand, &Cpu_.ResetCommandButton, &Cpu_.ShowPCBCommand, &Cpu_.ShareCommandButton,
        &Cpu_.AddNewCommand, &Cpu_.InsertAboveCommand, &Cpu_.InsertBelowCommand, &Cpu_.DeleteCommand, &Cpu_.EditCommand,
        &Cpu_.MoveUpCommand, &Cpu_.MoveDownCommand, &Cpu_.AssembleCommand, &Cpu_.OptimizeCommand})
    button->SetEnabled(false);
}

void ProgramList::ProgramInfoListViewClickProg() {
  const int row = Cpu_.ProgramInfoListView.SelectedIndex();
  if (row >= 0) SelectProgramOnCoupledCPUs(static_cast<int16_t>(row + 1), false);
}

// Each CPU keeps its own program: on CPUs that share memory a choice made on one is not
// repeated on the others, which go on holding, running and listing their own.
void ProgramList::SelectProgramOnCoupledCPUs(int16_t Index, bool SelMemEntry) {
  if (Index < 1 || Index > Cpu_.ProgramInfoListView.Count()) return;
  Cpu_.ProgramInfoListView.SetSelectedIndex(Index - 1);
  SelectProgramFromList(Sim().CPUTable[Cpu_.MyProcessorNo].LooselyCoupled == 1 || SelMemEntry);
}

bool ProgramList::KeepHeldProgramSelected(int16_t Gone) {
  if (DrivenByRunningOS()) return false;
  const int16_t held = Sim().CPUTable[Cpu_.MyProcessorNo].CurrentProcess;
  if (held == Gone || !IsValidPid(Sim().ProcessTable, held)) return false;
  ListView& list = Cpu_.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row) {
    if (std::atoi(list.Item(row).Tag.c_str()) != held) continue;
    list.SetSelectedIndex(row);
    return true;
  }
  return false;
}

int16_t ProgramList::FindProgramRowByBaseAddress(int16_t BaseAddress) const {
  const ListView& list = Cpu_.ProgramInfoListView;
  const ProcessTableType& table = Sim().ProcessTable;
  for (int row = 0; row < list.Count(); ++row) {
    if (std::atoi(list.Cell(row, "BASEADDRESS").c_str()) != BaseAddress) continue;
    // A program swapped out to make room still shows the base it left; the code there now
    // is the program's that took the room (a program file loaded there, say).
    const int16_t pid = PidOfProgramRow(list, row);
    if (IsValidPid(table, pid) && table[CodeOwnerOf(table, pid)].SwappedOut) continue;
    return static_cast<int16_t>(row + 1);
  }
  return -1;
}

// A program's code leaves the memory that every CPU holding it runs from: refused while one
// of them runs or steps, before the questions and again after them.
bool ProgramList::ConfirmProgramRemoval() {
  int16_t pid = -1;
  const ProcessRecord* record = SelectedRecord(pid);
  if (!record) return true;
  if (record->RecordKind != RecordKinds::RootProgram) {
    Sim().ShowMessage("Please use DELETE to remove the shared instance", MessageStyle::Exclamation);
    return true;
  }
  if (RefuseCodeChangeWhileRunning(Sim(), Cpu_.MyProcessorNo)) return false;
  const char* question = Cpu_.SimpleCPUFrame ? "The current program will be removed. Do you wish to continue?"
                                             : "Do you really wish to remove the selected program?";
  if (Sim().Ask(question, MessageStyle::YesNo + MessageStyle::Exclamation) != Answer::Yes) return false;
  const int row = Cpu_.ProgramInfoListView.SelectedIndex();
  // "No" here keeps the program, and whoever asked must not go on as if it had gone.
  if (Cpu_.ProgramInfoListView.Cell(row, "SAVESTATUS") == "1" &&
      Sim().Ask(kUnsavedQuestion, MessageStyle::YesNo + MessageStyle::Exclamation) != Answer::Yes)
    return false;
  if (RefuseCodeChangeWhileRunning(Sim(), Cpu_.MyProcessorNo)) return false;
  Cpu_.RemoveSelectedProgram(pid);
  const bool any = Cpu_.ProgramInfoListView.Count() > 0;
  Cpu_.SaveCommand.SetEnabled(any);
  Cpu_.ProgramListCombo.SetListIndex(any ? Cpu_.ProgramInfoListView.SelectedIndex() + 1 : 0);
  return true;
}

// ---------------------------------------------------------------------------
// List events

void ProgramList::ProgramInfoListViewClick() {
  // Also after STOP, until the run step that was under way has ended.
  if (Cpu_.MachineBusy()) {
    Sim().ShowMessage("Stop currently running program first, before selecting another", MessageStyle::Information);
    return;
  }
  int16_t pid = -1;
  const ProcessRecord* record = SelectedRecord(pid);
  if (!record) return;
  // A program without code yet cannot be chosen with the mouse: the CPU keeps its program.
  // The list names it, though, and what the row buttons and the dialog do is for it: ADD
  // NEW... adds to it, and no row of another program stays selected for them to act on.
  if (record->CodeSize < 1) {
    LeaveNoRowOfAnother(record->BaseAddress);
    Cpu_.NewInstructionFrm->BaseAddressText.SetText(std::to_string(record->BaseAddress));
    Cpu_.Code.FollowSelectedRow();
    return;
  }
  try {
    ProgramInfoListViewClickProg();
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description, error.Source);
  }
  MarkMemoryViewRow(true);
}

void ProgramList::ProgramInfoListViewKeyDown(int KeyCode) {
  if (IsUpOrDown(KeyCode)) MarkMemoryViewRow(false);
}

void ProgramList::ProgramInfoListViewKeyUp(int KeyCode) {
  if (!IsUpOrDown(KeyCode)) return;
  try {
    SelectProgramFromList();
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description, error.Source);
  }
  MarkMemoryViewRow(true);
}

void ProgramList::ProgramInfoListViewMouseDown() { MarkMemoryViewRow(false); }

void ProgramList::MarkMemoryViewRow(bool Marked) {
  const int row = Cpu_.MemoryListView.SelectedIndex();
  if (row < 0) return;
  if (Marked)
    Cpu_.Code.MarkPCRow(row);
  else
    Cpu_.Code.ShowOwnIcon(row);
}

// ---------------------------------------------------------------------------
// "New Program", files and removal

void ProgramList::AddNewProgCommandClick() {
  try {
    AddNewProgram();
  } catch (const SimError& error) {
    if (error.Number == kOverflowFault)
      Sim().ShowMessage(error.Description + ": Bad base address value", MessageStyle::Exclamation);
    else
      Sim().ReportProgramError(error.Number, error.Description);
  }
}

void ProgramList::AddNewProgram() {
  const std::string& name = Cpu_.NewProgNameText.Text();
  if (name.empty()) {
    Sim().ShowMessage("Program name is needed", MessageStyle::Exclamation);
    return;
  }
  const std::string_view text = SupportModule::TrimBlanks(Cpu_.ProgBaseAddrText.Text());
  if (text.empty()) {
    Sim().ShowMessage("Program base address is needed", MessageStyle::Exclamation);
    return;
  }
  const std::optional<int16_t> base = ReadRoundedNumber(text);
  if (!base) {
    Sim().ShowMessage("Numeric base address is required", MessageStyle::Exclamation);
    return;
  }
  if (*base < 0) {
    Sim().ShowMessage("Numeric base address must be >= 0", MessageStyle::Exclamation);
    return;
  }
  if (*base > kHighestBaseAddress) {
    Sim().ShowMessage("Base address cannot be greater than " + std::to_string(kHighestBaseAddress),
                      MessageStyle::Exclamation);
    return;
  }
  if (Cpu_.SimpleCPUFrame && !ConfirmProgramRemoval()) return;
  const auto pages = static_cast<int16_t>(std::atoi(Cpu_.ProgPagesCombo.Text().c_str()));
  if (!CreateNewProgram(Cpu_, name, 0, *base, 0, pages)) return;
  ProgramInfoListViewClickProg();
  if (Cpu_.SimpleCPUFrame) Sim().ShowMessage("New program " + name + " is created", MessageStyle::Information);
}

// Unticked, program files load at the base typed here; ticked, at a free base.
void ProgramList::AutoBaseAddressCheckClick() {
  const bool automatic = Cpu_.AutoBaseAddressCheck.Ticked();
  Cpu_.LoadBaseAdrrText.SetEnabled(!automatic);
  if (automatic) Cpu_.LoadBaseAdrrText.SetText("-1");
}

void ProgramList::ProgMemCommandClick() {
  int16_t pid = -1;
  const ProcessRecord* record = SelectedRecord(pid);
  if (!record || !record->DataMemoryWindow) return;
  record->DataMemoryWindow->Show();
  Sim().Host().BringToForeground(*record->DataMemoryWindow);
}

void ProgramList::RemProgCommandClick() {
  ListView& list = Cpu_.ProgramInfoListView;
  if (list.Count() == 0) return;
  if (RefuseCodeChangeWhileRunning(Sim(), Cpu_.MyProcessorNo)) return;
  if (Sim().Ask("Do you really wish to remove the program?", MessageStyle::YesNo + MessageStyle::Exclamation) !=
      Answer::Yes)
    return;
  const int row = list.SelectedIndex();
  if (row < 0) return;
  if (list.Cell(row, "SAVESTATUS") == "1" &&
      Sim().Ask(kUnsavedQuestion, MessageStyle::YesNo + MessageStyle::Exclamation) != Answer::Yes)
    return;
  if (RefuseCodeChangeWhileRunning(Sim(), Cpu_.MyProcessorNo)) return;
  Cpu_.RemoveSelectedProgram(static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str())));
  if (Cpu_.MemoryListView.Count() == 0) Cpu_.InstIndexText.SetText("");
}

}  // namespace pentavore
