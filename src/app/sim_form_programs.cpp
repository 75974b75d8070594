// The CPU window's programs: creating them, switching their contexts, removing them and
// the seams to the subsystems that take part in a switch.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/data_memory_windows.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/instruction_undo.h"
#include "programs/process_context.h"
#include "programs/process_table.h"
#include "programs/program_assembly.h"
#include "programs/program_creation.h"
#include "programs/program_file_commands.h"
#include "programs/program_optimisation.h"
#include "programs/program_recovery.h"
#include "programs/program_removal.h"
#include "programs/program_reset.h"
#include "programs/program_swapping.h"
#include "shell/force_fore.h"
#include "shell/number_text.h"

namespace pentavore {
// Wires the buttons and lists that manage programs to the parts that do the work, and gives other
// windows SimForm methods for the same tasks. Most of these methods hold no logic: they pass this
// window to a free function, which acts on its state. A context switch is a pair of calls, one
// saving and one restoring a record of the simulator's process table, chosen by index. The window
// itself reads the PC box, keeps the program combo and its pids in step, and decides which
// failures are reported and which are swallowed.
void SimForm::BindProgramListHandlers() {
  // The handlers outlive this function. Capturing this reference by reference binds them to the
  // window's own member, not to the local name, so they stay valid as long as the window does. A
  // local copy here would leave them dangling.
  ProgramList& part = ProgramListPart;
  ProgramInfoListView.Click = [&part] { part.ProgramInfoListViewClick(); };
  // The key-down event wants a bool back. The program list answers false for every key, while the
  // code list below passes on the answer of its own handler.
  ProgramInfoListView.KeyDownEvent = [&part](int Key) {
    part.ProgramInfoListViewKeyDown(Key);
    return false;
  };
  ProgramInfoListView.KeyUpEvent = [&part](int Key) { part.ProgramInfoListViewKeyUp(Key); };
  AddNewProgCommand.Click = [&part] { part.AddNewProgCommandClick(); };
  AutoBaseAddressCheck.Click = [&part] { part.AutoBaseAddressCheckClick(); };
  ProgMemCommand.Click = [&part] { part.ProgMemCommandClick(); };
  ShowMemoryCommand.Click = [&part] { part.ProgMemCommandClick(); };
  RemProgCommand.Click = [&part] { part.RemProgCommandClick(); };
  StackListView.ItemCheck = [this](int row) { StackListViewItemCheck(row); };

  InstructionMemory& code = Code;
  MemoryListView.Click = [&code] { code.MemoryListViewClick(); };
  MemoryListView.ItemCheck = [&code](int row) { code.MemoryListViewItemCheck(row); };
  MemoryListView.KeyDownEvent = [&code](int Key) { return code.MemoryListViewKeyDown(Key); };
  MemoryListView.KeyUpEvent = [&code](int Key) { code.MemoryListViewKeyUp(Key); };
  // Enter steps one instruction, as a double click does.
  MemoryListView.KeyPress = [this](int KeyAscii) {
    if (KeyAscii == 13) StepRunCPU(true);
  };
  GOToCommand.Click = [&code] { code.GOToCommandClick(); };
  AddNewCommand.Click = [&code] { code.AddANewInstruction(); };
  // The argument tells the shared insert routine which button was used: 1 for above, 2 for below.
  InsertAboveCommand.Click = [&code] { code.InsertANewInstruction(1); };
  InsertBelowCommand.Click = [&code] { code.InsertANewInstruction(2); };
  UndoCommand.Click = [this] { UndoCommandClick(*this); };
  MoveUpCommand.Click = [&code] { code.MoveUpCommandClick(); };
  MoveDownCommand.Click = [&code] { code.MoveDownCommandClick(); };
  DeleteCommand.Click = [&code] { code.DeleteSelectedInstruction(true); };
  EditCommand.Click = [&code] { code.EditCommandClick(); };
  AssembleCommand.Click = [this] { AssembleCurrentProgram(); };
  OptimizeCommand.Click = [this] { OptimizeCurrentProgram(*this); };
  DeleteCommandButton.Click = [&part] { part.DeleteCommandButtonClick(); };
  // Files, removal, reset and sharing.
  LoadCommand.Click = [this] { LoadCommandClick(); };
  SaveCommand.Click = [this] { SaveCommandClick(); };
  RemoveCommandButton.Click = [this] { RemoveCommandButtonClick(); };
  ShareCommandButton.Click = [this] { ShareCommandButtonClick(); };
  // The compiler window is looked up at the click, not when the handler is bound, so binding does
  // not depend on that window existing yet.
  TransferCommandButton.Click = [this] { Sim.CompilerUserFrm->TransferCommandButtonClick(nullptr, false, MyProcessorNo); };
  ProgramInfoListView.DblClick = [this] { ProgramInfoListViewDblClick(); };
}

// ---------------------------------------------------------------------------
// Program files, recovery files, swapping, removal and reset

void SimForm::LoadCommandClick() { pentavore::LoadCommandClick(*this); }
// The namespace prefix is needed in these forwarders. Inside the class the plain name finds the
// member first, which does not take a window, and the call would not compile.
void SimForm::SaveCommandClick() { pentavore::SaveCommandClick(*this); }
void SimForm::LoadProgram(int16_t LoadBaseAddress) { pentavore::LoadProgram(*this, LoadBaseAddress); }
bool SimForm::LoadSimFileAndRefresh(const std::string& FileName, int16_t& NewBaseAddress) {
  return pentavore::LoadSimFileAndRefresh(*this, FileName, NewBaseAddress);
}
int16_t SimForm::SwapProgramOutOfMem(int16_t PIndex) { return pentavore::SwapProgramOutOfMem(*this, PIndex); }
int16_t SimForm::SwapProgramOut(int16_t PIndex) { return pentavore::SwapProgramOut(*this, PIndex); }
// Hands over a list holding this CPU alone, so the program comes in here only. SwapProgramIn uses
// the same routine with every CPU that shares the code.
bool SimForm::SwapProgramInToMem(int16_t PIndex, bool NoSwapOut) {
  return SwapProgramInOn({this}, PIndex, NoSwapOut);
}
// Every CPU that shares the memory takes the code back at one base.
bool SimForm::SwapProgramIn(int16_t Pid, bool NoSwapOut) {
  return SwapProgramInOn(CpusSharingCodeWith(Sim, MyProcessorNo), Pid, NoSwapOut);
}
bool SimForm::RemoveProgram(int16_t PIndex, int16_t* InstCount) {
  return pentavore::RemoveProgram(*this, PIndex, InstCount);
}
int16_t SimForm::GetProcessIdByBaseaddress(int16_t BaseAddress) const {
  return pentavore::GetProcessIdByBaseaddress(*this, BaseAddress);
}
void SimForm::ProgramInfoListViewDblClick() { pentavore::ProgramInfoListViewDblClick(*this); }
void SimForm::ShareCommandButtonClick() { pentavore::ShareCommandButtonClick(*this); }
void SimForm::TempRecoveryCodeFileLoadAll() {
  try {
    pentavore::TempRecoveryCodeFileLoadAll(*this);
  } catch (const std::exception&) {
    // A recovery that cannot go on ends without a word; the files stay for the next start.
  }
}
void SimForm::TempRecoveryCodeFileRemove(int Row) { pentavore::TempRecoveryCodeFileRemove(*this, Row); }
// Takes the simulator where the neighbouring calls take this window, so the removal is not told
// which CPU asked for it.
void SimForm::TempRecoveryCodeFileRemoveAll() { pentavore::TempRecoveryCodeFileRemoveAll(Sim); }
void SimForm::TempRecoveryCodeFileSaveAll() { pentavore::TempRecoveryCodeFileSaveAll(*this); }
void SimForm::RemoveCommandButtonClick() { ProgramListPart.ConfirmProgramRemoval(); }

void SimForm::AssembleCurrentProgram() { pentavore::AssembleCurrentProgram(*this); }

// The assembled program is shown disassembled in a new tab of the compiler window.
void SimForm::ShowProgramAssembly(int16_t Pid, const std::string& FileName) {
  try {
    Sim.CompilerUserFrm->LoadAssemblyOfCodeFile(Pid, FileName);
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
    // Leaving here keeps the compiler window from being brought to the front when it has no new
    // assembly to show.
    return;
  }
  ForceFore::ForceForegroundWindow(Sim.Host(), *Sim.CompilerUserFrm);
}

bool SimForm::CreateNewProgram(const std::string& ProgramName, int16_t StartAddress, int16_t BaseAddress,
                               int16_t CodeSize, int16_t DataPages) {
  return pentavore::CreateNewProgram(*this, ProgramName, StartAddress, BaseAddress, CodeSize, DataPages);
}

// PIndex is a position in the process table, and at() throws std::out_of_range for one outside it.
// Without a PCAddress the empty optional is passed on, leaving the choice of address to the
// function called.
void SimForm::SaveProgramContext(int16_t PIndex, int16_t PState, std::optional<int16_t> PCAddress) {
  pentavore::SaveProgramContext(*this, Sim.ProcessTable.at(PIndex), PState, PCAddress);
}

void SimForm::RestoreProgramContext(int16_t PIndex) { pentavore::RestoreProgramContext(*this, Sim.ProcessTable.at(PIndex)); }

int16_t SimForm::PCBoxValue() const {
  int16_t value = 0;
  // Text that does not read as a 16-bit whole number raises a fault instead of returning the
  // initial 0, which a caller could not tell from a real address 0.
  if (!SupportModule::ReadWholeNumber16(SupportModule::TrimBlanks(PCRegTextBox.Text()), value)) throw ConversionFault();
  return value;
}

void SimForm::RemoveSelectedProgram(int16_t Pid) { pentavore::RemoveSelectedProgram(*this, Pid); }

// The list keeps "ALL" and the other programs, and the chosen entry while it stays.
void SimForm::RemoveFromProgramListCombo(int16_t Pid) {
  // Both lists are copied before the clearing below, because the combo is rebuilt from these
  // copies. Names and pids are matched by position, so the two must be changed together
  // everywhere.
  const std::vector<std::string> names = ProgramListCombo.List();
  const std::vector<int16_t> pids = ProgramListComboItemData;
  // With nothing chosen, -1 stands in for the pid, and the selection falls back to the first entry
  // unless an entry carries that number.
  const int16_t chosen = ProgramListCombo.ListIndex() >= 0 ? pids[ProgramListCombo.ListIndex()] : -1;
  ProgramListCombo.Clear();
  ProgramListComboItemData.clear();
  int selection = 0;
  for (size_t item = 0; item < names.size() && item < pids.size(); ++item) {
    // The first entry is exempt from the test, so "ALL" survives even if its number equals the pid
    // being removed.
    if (item > 0 && pids[item] == Pid) continue;
    // The count before the entry is added is the index it is about to get. With pids 5, 7 and 9
    // behind "ALL" and 9 chosen, removing 5 moves the choice from index 3 to 2. If the removed
    // program was the chosen one, no later entry matches and "ALL" is selected.
    if (pids[item] == chosen) selection = ProgramListCombo.ListCount();
    ProgramListCombo.AddItem(names[item]);
    ProgramListComboItemData.push_back(pids[item]);
  }
  // The choice is made last, when names and pids are complete and in step again.
  ProgramListCombo.SetListIndex(selection);
}

// ---------------------------------------------------------------------------
// Seams of the subsystems not here yet


}  // namespace pentavore
