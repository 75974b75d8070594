// The commands that open the instruction dialog, and the changes its APPLY makes on every
// CPU that holds the code.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/coupled_cpus.h"
#include "programs/instruction_memory.h"
#include "programs/instruction_undo.h"
#include "programs/new_instruction_form.h"
#include "programs/shared_code_change.h"

namespace pentavore {

void InstructionMemory::AddANewInstruction() { ShowDialog(0); }

void InstructionMemory::InsertANewInstruction(int16_t InsertCodeMode) { ShowDialog(InsertCodeMode); }

// The dialog adds and inserts into code that no CPU may be running; its NEW... checks
// again, since a CPU may start while it is open.
void InstructionMemory::ShowDialog(int16_t CodeMode) {
  if (RefuseCodeChangeWhileRunning(Sim(), Cpu_.MyProcessorNo)) return;
  LoadDialog(CodeMode).ShowDialog();
}

// The dialog opens on the selected row's instruction (or label), for the selected program.
NewInstructionForm& InstructionMemory::LoadDialog(int16_t CodeMode) {
  NewInstructionForm& dialog = *Cpu_.NewInstructionFrm;
  dialog.CodeMode = CodeMode;
  dialog.OpenForSelectedProgram();
  const int program = Cpu_.ProgramInfoListView.SelectedIndex();
  if (RowCount() > 0 && program >= 0)
    dialog.BaseAddressText.SetText(Cpu_.ProgramInfoListView.Cell(program, "BASEADDRESS"));
  const int row = Cpu_.MemoryListView.SelectedIndex();
  if (row >= 0 && row < RowCount()) {
    if (Records_[row].IsLabelRow())
      dialog.LabelTextBox.SetText(Records_[row].Instruction);
    else
      dialog.DecodeInstruction(Records_[row].Instruction);
  }
  dialog.FormActivate();
  return dialog;
}

void InstructionMemory::InsertAboveCommandClick(const std::string& NewInstruction, int16_t InstType,
                                                int16_t BaseAddress, int16_t InstBytes) {
  InsertOnSharingCPUs(false, NewInstruction, InstType, BaseAddress, InstBytes);
}

void InstructionMemory::InsertBelowCommandClick(const std::string& NewInstruction, int16_t InstType,
                                                int16_t BaseAddress, int16_t InstBytes) {
  InsertOnSharingCPUs(true, NewInstruction, InstType, BaseAddress, InstBytes);
}

void InstructionMemory::InsertOnSharingCPUs(bool Below, const std::string& NewInstruction, int16_t InstType,
                                            int16_t BaseAddress, int16_t InstBytes) {
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  if (selected < 0 || selected >= RowCount()) return;
  const auto row = static_cast<int16_t>(selected + 1);
  SharedCodeChange change;
  change.BaseAddress = BaseAddress;
  change.Undo = DescribeUndoAction(Cpu_, selected, Below ? static_cast<int16_t>(row + 1) : row,
                                   Below ? UndoKind::InsertBelow : UndoKind::InsertAbove);
  ChangeSharedCode(Cpu_, change, [&](SimForm& cpu) {
    return cpu.Code.InsertNewInstruction(row, Below, NewInstruction, InstBytes, BaseAddress, InstType, "",
                                         Cpu_.MyProcessorNo, false);
  });
}

void InstructionMemory::AddInstructionOnSharingCPUs(const std::string& NewInstruction, int16_t InstType,
                                                    int16_t InstBytes, int16_t BaseAddress) {
  // Each added instruction can be taken back on its own: UNDO deletes the row it became.
  UndoRecord undo;
  undo.Valid = true;
  undo.ProgramRow = static_cast<int16_t>(Cpu_.ProgramInfoListView.SelectedIndex() + 1);
  undo.UndoKind = static_cast<int16_t>(UndoKind::AddNew);
  undo.RowIndex = RowAfterProgram(BaseAddress);
  undo.Text = NewInstruction;
  undo.InstBytes = InstBytes;
  undo.InstType = InstType;
  undo.BaseAddress = BaseAddress;
  undo.RowInProgram = RowInProgramOf(Cpu_, BaseAddress, undo.RowIndex);
  undo.Program = IdentityOfRecord(Sim().ProcessTable, GetProgramIndexByBaseAddress(BaseAddress));
  SharedCodeChange change;
  change.BaseAddress = BaseAddress;
  change.Undo = undo;
  // The instruction goes to the program chosen here, also on a CPU that shares the code and
  // has chosen another.
  const int16_t pid = SelectedProgramPid();
  ChangeSharedCode(Cpu_, change, [&](SimForm& cpu) {
    InstructionMemory& code = cpu.Code;
    const int16_t newRow = code.RowAfterProgram(BaseAddress);
    // Where the instruction was not asked for, the CPU only shows the new row: with no row
    // selected the append makes no row its current instruction.
    if (&cpu != &Cpu_) cpu.MemoryListView.SetSelectedIndex(-1);
    if (!code.AddNewInstruction(code.OwnRecordOf(pid), NewInstruction, InstType, false, InstBytes, BaseAddress)) {
      cpu.Simulation().ShowMessage("Base address is incompatible with current addressing", MessageStyle::Exclamation);
      return false;
    }
    if (!code.LayOutAppended(BaseAddress)) return false;
    code.SelectRow(newRow);
    SettleAfterChange(cpu, Cpu_.MyProcessorNo);
    return true;
  });
}

}  // namespace pentavore
