// The CPU window's programs: creating them, switching their contexts, removing them and
// the seams to the subsystems that take part in a switch.

#include "cache/cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/data_memory_windows.h"
#include "programs/coupled_cpus.h"
#include "programs/instruction_undo.h"
#include "programs/process_context.h"
#include "os/kernel/os_user_form.h"
#include "programs/process_table.h"
#include "programs/program_assembly.h"
#include "programs/program_creation.h"
#include "shell/force_fore.h"
#include "shell/number_text.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {
void SimForm::BindProgramListHandlers() {
  ProgramList& part = ProgramListPart;
  ProgramInfoListView.Click = [&part] { part.ProgramInfoListViewClick(); };
  AddNewProgCommand.Click = [&part] { part.AddNewProgCommandClick(); };
  AutoBaseAddressCheck.Click = [&part] { part.AutoBaseAddressCheckClick(); };
  ProgMemCommand.Click = [&part] { part.ProgMemCommandClick(); };
  ShowMemoryCommand.Click = [&part] { part.ProgMemCommandClick(); };
  RemProgCommand.Click = [&part] { part.RemProgCommandClick(); };
  StackListView.ItemCheck = [this](int row) { StackListViewItemCheck(row); };

  InstructionMemory& code = Code;
  MemoryListView.Click = [&code] { code.MemoryListViewClick(); };
  MemoryListView.ItemCheck = [&code](int row) { code.MemoryListViewItemCheck(row); };
  GOToCommand.Click = [&code] { code.GOToCommandClick(); };
  AddNewCommand.Click = [&code] { code.AddANewInstruction(); };
  InsertAboveCommand.Click = [&code] { code.InsertANewInstruction(1); };
  InsertBelowCommand.Click = [&code] { code.InsertANewInstruction(2); };
  UndoCommand.Click = [this] { UndoCommandClick(*this); };
  MoveUpCommand.Click = [&code] { code.MoveUpCommandClick(); };
  MoveDownCommand.Click = [&code] { code.MoveDownCommandClick(); };
  DeleteCommand.Click = [&code] { code.DeleteSelectedInstruction(true); };
  EditCommand.Click = [&code] { code.EditCommandClick(); };
  AssembleCommand.Click = [this] { AssembleCurrentProgram(); };
  DeleteCommandButton.Click = [&part] { part.DeleteCommandButtonClick(); };
}

void SimForm::AssembleCurrentProgram() { pentavore::AssembleCurrentProgram(*this); }

void SimForm::ShowProgramAssembly(int16_t /*Pid*/, const std::string& /*FileName*/) {
  ForceFore::ForceForegroundWindow(Sim.Host(), *Sim.CompilerUserFrm);
}

bool SimForm::CreateNewProgram(const std::string& ProgramName, int16_t StartAddress, int16_t BaseAddress,
                               int16_t CodeSize, int16_t DataPages) {
  return pentavore::CreateNewProgram(*this, ProgramName, StartAddress, BaseAddress, CodeSize, DataPages);
}

void SimForm::SaveProgramContext(int16_t PIndex, int16_t PState, std::optional<int16_t> PCAddress) {
  pentavore::SaveProgramContext(*this, Sim.ProcessTable.at(PIndex), PState, PCAddress);
}

void SimForm::RestoreProgramContext(int16_t PIndex) { pentavore::RestoreProgramContext(*this, Sim.ProcessTable.at(PIndex)); }

int16_t SimForm::PCBoxValue() const {
  int16_t value = 0;
  if (!SupportModule::ReadWholeNumber16(SupportModule::TrimBlanks(PCRegTextBox.Text()), value)) throw ConversionFault();
  return value;
}

void SimForm::RemoveSelectedProgram(int16_t Pid) {
  if (Pid < 0 || Pid >= static_cast<int16_t>(Sim.ProcessTable.size())) return;
  ProcessRecord& record = Sim.ProcessTable[Pid];
  record.InUse = false;
  if (record.RecordKind == RecordKinds::RootProgram) RemoveProgramCode(record.BaseAddress);
  Sim.DataMemoryFrms.Release(record);
  for (int16_t cpu = 0; cpu < kMaxCPUs; ++cpu) {
    const auto& entry = Sim.CPUTable[cpu];
    if (!entry.InUse) continue;
    RemoveProgramListRows(Pid, entry.CPUWindow->ProgramInfoListView, &ProcessRecord::ProgramListRows, cpu, Sim.ProcessTable);
    if (entry.OSWindow)
      RemoveProgramListRows(Pid, entry.OSWindow->ProgramsListView, &ProcessRecord::OSListRows, cpu, Sim.ProcessTable);
    entry.CPUWindow->RemoveFromProgramListCombo(Pid);
  }
  InstCacheFrm->FlushInstCache(false);
  DataCacheFrm->FlushDataCache(false);
  FileBackupTimer.SetEnabled(false);
}

// A root program's code leaves every CPU that holds it, with its labels; its edits can no
// longer be undone.
void SimForm::RemoveProgramCode(int16_t BaseAddress) {
  int16_t rows = 0;
  for (SimForm* cpu : CpusSharingCodeWith(Sim, MyProcessorNo)) {
    rows = cpu->Code.RemoveProgramRows(BaseAddress);
    cpu->Labels.ClearProgramAddressLabels(BaseAddress);
  }
  InvalidateUndoActionsOf(Sim, BaseAddress, rows);
}

// The list keeps "ALL" and the other programs, and the chosen entry while it stays.
void SimForm::RemoveFromProgramListCombo(int16_t Pid) {
  const std::vector<std::string> names = ProgramListCombo.List();
  const std::vector<int16_t> pids = ProgramListComboItemData;
  const int16_t chosen = ProgramListCombo.ListIndex() >= 0 ? pids[ProgramListCombo.ListIndex()] : -1;
  ProgramListCombo.Clear();
  ProgramListComboItemData.clear();
  int selection = 0;
  for (size_t item = 0; item < names.size() && item < pids.size(); ++item) {
    if (item > 0 && pids[item] == Pid) continue;
    if (pids[item] == chosen) selection = ProgramListCombo.ListCount();
    ProgramListCombo.AddItem(names[item]);
    ProgramListComboItemData.push_back(pids[item]);
  }
  ProgramListCombo.SetListIndex(selection);
}

// ---------------------------------------------------------------------------
// Seams of the subsystems not here yet

// Program code leaves the instruction list only by a swap-out, which does not exist yet.
bool SimForm::SwapProgramIn(int16_t Pid, bool /*NoSwapOut*/) {
  return Pid >= 0 && Pid < static_cast<int16_t>(Sim.ProcessTable.size()) && !Sim.ProcessTable[Pid].SwappedOut;
}

// The pipelines hold no instructions yet; emptying one restarts fetching at the PC.
void SimForm::EmptyAllInstPipelines() { PCRegister = Registers.PCRegisterVirtual; }

std::string SimForm::GetInstDataFields() const { return {}; }

// ---------------------------------------------------------------------------
// The memory address and memory data boxes. A hidden window keeps the last access and
// shows it when it is shown, so accesses cost no text while nobody looks.

void SimForm::ShowMemoryAddress(int16_t Address) {
  MemoryAccess_.Address = Address;
  MemoryAccess_.Pending = true;
  if (Visible()) ShowMemoryAccess();
}

void SimForm::ShowMemoryData(int16_t Data) {
  MemoryAccess_.Data = Data;
  MemoryAccess_.Pending = true;
  if (Visible()) ShowMemoryAccess();
}

void SimForm::ShowMemoryAccess() {
  if (!MemoryAccess_.Pending) return;
  MemoryAccess_.Pending = false;
  MemAddrRegText.SetText(std::to_string(MemoryAccess_.Address));
  if (MemoryAccess_.Data) MemDataRegText.SetText(std::to_string(*MemoryAccess_.Data));
}

void SimForm::ResetMemoryAccess() {
  MemoryAccess_ = {};
  MemAddrRegText.SetText("0");
}

}  // namespace pentavore
