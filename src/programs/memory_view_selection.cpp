// The memory view as a person and the CPU use it: the current instruction, the program
// counter's row and its marker, clicks, breakpoint boxes, the arrow keys and GO TO.

#include <cstdlib>
#include <utility>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/instruction_memory.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "programs/rounded_number.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
constexpr const char* kPCMarker = "RED_RIGHT_ARROW";
constexpr int16_t kBadInstructionAddressError = 2001;
constexpr int16_t kEndOfCodeError = 2012;

bool IsUpOrDown(int KeyCode) { return KeyCode == kKeyUp || KeyCode == kKeyDown; }

}  // namespace

void InstructionMemory::SelectRow(int Index) { Cpu_.MemoryListView.SetSelectedIndex(Index - 1); }

void InstructionMemory::SetMarker(int Row, bool Marked) {
  ListView& view = Cpu_.MemoryListView;
  if (Row < 0 || Row >= view.Count()) return;
  if (Marked) {
    MarkPCRow(Row);
    return;
  }
  ShowOwnIcon(Row);
}

// The arrow leaves every other row, and a row whose jump has lost its target shows its red
// mark again: the marks follow the jumps as they stand, whatever rows were clicked.
void InstructionMemory::MarkPCRow(int Row) {
  ListView& view = Cpu_.MemoryListView;
  if (Row < 0 || Row >= view.Count()) return;
  for (int other = 0; other < view.Count(); ++other)
    if (other != Row && (view.Item(other).IconKey == kPCMarker || (other < InstListPtr() && Records_[other].BadJumpTarget)))
      ShowOwnIcon(other);
  view.SetItemIcon(Row, kPCMarker, view.Item(Row).ToolTipText);
}

bool InstructionMemory::ShowsPCArrow() const {
  const ListView& view = Cpu_.MemoryListView;
  for (int row = 0; row < view.Count(); ++row)
    if (view.Item(row).IconKey == kPCMarker) return true;
  return false;
}

int InstructionMemory::RowAtPC() const {
  const auto address = static_cast<int16_t>(Cpu_.BaseAddress + Cpu_.PCShown());
  const int row = FindInstructionRowByAddress(address);
  return row >= 0 ? row : FindRowByAddress(address);
}

void InstructionMemory::MarkRowAtPC() { MarkPCRow(RowAtPC()); }

int InstructionMemory::BreakPointRowAtPC() const {
  const auto address = static_cast<int16_t>(Cpu_.BaseAddress + Cpu_.Registers.PCRegisterVirtual);
  // The program's label rows of the address come first, then its instruction; another
  // program's label there stops nothing here.
  for (int row = FindOwnRowByAddress(address, Cpu_.BaseAddress);
       row >= 0 && row < RowCount() && Records_[row].Address == address; ++row) {
    if (Records_[row].BreakPoint) return row;
    if (!Records_[row].IsLabelRow()) break;
  }
  return -1;
}

// The CPU is idle when it does not run and its OS neither runs nor steps.
bool InstructionMemory::IsIdle() const {
  const OSUserForm* os = Cpu_.OSUserFrm;
  return Cpu_.StopRun && !(os && (os->OSCycleTimer.Enabled() || os->StepRun));
}

// ---------------------------------------------------------------------------
// The current instruction

bool InstructionMemory::SelectMemoryEntry() {
  ListView& view = Cpu_.MemoryListView;
  if (view.Tag() == "1") return false;
  const int row = view.SelectedIndex();
  if (row < 0 || row >= RowCount()) return false;
  for (Button* button : {&Cpu_.EditCommand, &Cpu_.InsertAboveCommand, &Cpu_.InsertBelowCommand, &Cpu_.DeleteCommand,
                         &Cpu_.MoveUpCommand, &Cpu_.MoveDownCommand, &Cpu_.FetchCommand})
    button->SetEnabled(true);
  Cpu_.DecodeCommand.SetEnabled(false);
  Cpu_.ExecuteCommand.SetEnabled(false);

  const InstructionRecord& record = Records_[row];
  Cpu_.BaseAddress = record.OwnerBaseAddress;
  Cpu_.BaseRegTextBox.SetText(std::to_string(Cpu_.BaseAddress));
  Cpu_.InstIndexText.SetText(std::to_string(row));
  Cpu_.EndOfInstructions = false;
  // The open instruction dialog shows the row, so that what it inserts or adds is what it
  // shows; a closed one only turns to the row's group, and loads the row when it opens.
  NewInstructionForm* dialog = Cpu_.NewInstructionFrm;
  const bool follow = dialog && dialog->Visible();
  // A label row is no instruction: the PC and the current instruction stay where they are.
  if (record.IsLabelRow()) {
    if (follow) dialog->FollowRow(record.Instruction, true);
    return true;
  }
  SelectedInstPtr = static_cast<int16_t>(row);
  SelectedInstType = record.InstType;
  if (follow) {
    dialog->FollowRow(record.Instruction, false);
  } else if (dialog) {
    dialog->TabStrip1.SelectTab(SelectedInstType + 1);
    dialog->SelectInstructionTab(SelectedInstType);
  }
  Cpu_.Registers.PCRegisterVirtual = record.LogicalAddress();
  Cpu_.PCRegister = record.LogicalAddress();
  ShowInstAtPCAddress(true);
  return true;
}

void InstructionMemory::FollowSelectedRow(bool Dialog) {
  ListView& view = Cpu_.MemoryListView;
  // In the running state the controls stay as the switch left them.
  if (view.Tag() == "1") return;
  const int row = view.SelectedIndex();
  const bool selected = row >= 0 && row < RowCount();
  for (Button* button : {&Cpu_.EditCommand, &Cpu_.InsertAboveCommand, &Cpu_.InsertBelowCommand, &Cpu_.DeleteCommand,
                         &Cpu_.MoveUpCommand, &Cpu_.MoveDownCommand})
    button->SetEnabled(selected);
  NewInstructionForm* dialog = Cpu_.NewInstructionFrm;
  if (Dialog && selected && dialog && dialog->Visible())
    dialog->FollowRow(Records_[row].Instruction, Records_[row].IsLabelRow());
}

int16_t InstructionMemory::SelectedInstructionType() const {
  return SelectedInstPtr >= 0 && SelectedInstPtr < InstListPtr() ? Records_[SelectedInstPtr].InstType : int16_t{0};
}

// ---------------------------------------------------------------------------
// The program counter's row

bool InstructionMemory::FindInstAtPCAddress(int& Row, bool& EndOfInst) const {
  EndOfInst = false;
  Row = -1;
  const int rows = RowCount();
  const auto target = static_cast<int16_t>(Cpu_.BaseAddress + Cpu_.Registers.PCRegisterVirtual);
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  int found = -1;
  if (selected >= 0 && selected < rows) {
    // From the selected row on, then from the first: the selected row wins among rows of
    // one address.
    found = FindRowByAddress(target);
    if (found >= 0 && found < selected && Records_[selected].Address == target) found = selected;
  }
  if (found < 0) {
    if (rows == 0) return false;
    Row = rows - 1;
    const InstructionRecord& last = Records_[Row];
    EndOfInst = last.OwnerBaseAddress != Cpu_.BaseAddress ||
                Cpu_.Registers.PCRegisterVirtual == last.ByteSize() + last.LogicalAddress();
    return false;
  }
  Row = found;
  if (!Records_[found].IsLabelRow()) return true;
  if (found == rows - 1) return false;
  if (!Cpu_.StopRun) Row = found + 1;
  return true;
}

void InstructionMemory::ShowInstAtPCAddress(bool UpdatePCDisplay) {
  ListView& view = Cpu_.MemoryListView;
  const int previous = view.SelectedIndex();
  int row = -1;
  bool endOfInst = false;
  const bool found = FindInstAtPCAddress(row, endOfInst);
  // The PC box shows the PC even where no row holds it yet.
  if (UpdatePCDisplay) Cpu_.PCRegTextBox.SetText(std::to_string(Cpu_.PCShown()));
  // During a run the row is nearly always the one selected already.
  if (found && row != previous) view.SetSelectedIndex(row);
  if (Cpu_.SetUpInProgress) return;
  const OSUserForm* os = Cpu_.OSUserFrm;
  if (!(Cpu_.StepRun || (os && os->StepRun))) return;
  SetMarker(previous, false);
  SetMarker(row, true);
}

void InstructionMemory::LocateInstAtPCAddress() {
  if (Cpu_.EndOfInstructions) {
    Cpu_.EndOfInstructions = false;
    throw SimError(kEndOfCodeError,
                   "End of code reached at address " + std::to_string(Cpu_.Registers.PCRegisterVirtual));
  }
  ListView& view = Cpu_.MemoryListView;
  const auto target = static_cast<int16_t>(Cpu_.BaseAddress + Cpu_.Registers.PCRegisterVirtual);
  const int selected = view.SelectedIndex();
  const int from = selected < 0 ? 0 : selected;
  int found = FindRowByAddress(target);
  // The search runs from the selected row to the end first.
  if (found >= 0 && found < from) found = Records_[from].Address == target ? from : -1;
  if (found < 0) {
    Cpu_.EndOfInstructions = selected >= 0 && selected == RowCount() - 1;
    if (Cpu_.EndOfInstructions) return;
    found = FindRowByAddress(target);
    if (found < 0)
      throw SimError(kBadInstructionAddressError,
                     "Bad instruction at address " + std::to_string(Cpu_.Registers.PCRegisterVirtual));
  }
  view.SetSelectedIndex(found);
}

bool InstructionMemory::SelectRowAtPC() {
  const int row = FindRowByAddress(static_cast<int16_t>(Cpu_.BaseAddress + Cpu_.Registers.PCRegisterVirtual));
  if (row < 0) return false;
  Cpu_.MemoryListView.SetSelectedIndex(row);
  return true;
}

bool InstructionMemory::SelectOwnRowAtPC() {
  const int row =
      FindOwnRowByAddress(static_cast<int16_t>(Cpu_.BaseAddress + Cpu_.Registers.PCRegisterVirtual), Cpu_.BaseAddress);
  Cpu_.MemoryListView.SetSelectedIndex(row);
  return row >= 0;
}

// ---------------------------------------------------------------------------
// A person at the memory view

void InstructionMemory::MemoryListViewClick() {
  ListView& view = Cpu_.MemoryListView;
  // The click that goes with a tick of a breakpoint box changes nothing: the selection the
  // mouse press moved onto the ticked row goes back to the row at the PC, and the current
  // instruction and the PC arrow stay where they are.
  const int ticked = std::exchange(TickedRow_, -1);
  if (ticked >= 0 && ticked == view.SelectedIndex()) {
    if (const int row = RowAtPC(); row >= 0) view.SetSelectedIndex(row);
    return;
  }
  if (!IsIdle()) return;
  const int row = view.SelectedIndex();
  if (row < 0 || row >= RowCount()) return;
  // A row of another program makes that program the current one first.
  const int16_t programRow = Cpu_.FindProgramRowByBaseAddress(Records_[row].OwnerBaseAddress);
  if (programRow > 0) Cpu_.SelectProgramOnCoupledCPUs(programRow, false);
  view.SetSelectedIndex(row);
  SelectMemoryEntry();
  SetMarker(row, true);
}

// A breakpoint belongs to this CPU alone, in its row and in its program's stored copy.
void InstructionMemory::MemoryListViewItemCheck(int Row) {
  if (Row < 0 || Row >= RowCount()) return;
  TickedRow_ = Row;
  InstructionRecord& record = Records_[Row];
  record.BreakPoint = Cpu_.MemoryListView.Item(Row).Checked;
  const int16_t pid = GetProgramIndexByBaseAddress(record.OwnerBaseAddress);
  if (!IsValidPid(Sim().ProcessTable, pid)) return;
  int first = 0;
  while (first < Row && Records_[first].OwnerBaseAddress != record.OwnerBaseAddress) ++first;
  auto& stored = Sim().ProcessTable[pid].StoredInstructions;
  if (Row - first < static_cast<int>(stored.size())) stored[Row - first].BreakPoint = record.BreakPoint;
}

bool InstructionMemory::MemoryListViewKeyDown(int KeyCode) {
  ListView& view = Cpu_.MemoryListView;
  const int row = view.SelectedIndex();
  if (!IsUpOrDown(KeyCode) || row < 0 || row >= RowCount()) return false;
  const int target = KeyCode == kKeyUp ? row - 1 : row + 1;
  if (target < 0 || target >= RowCount()) return false;
  if (Records_[target].OwnerBaseAddress != Cpu_.BaseAddress) {
    Sim().Host().MessageBox("Current program code boundary at base address " +
                                SupportModule::PaddedNumber(Cpu_.BaseAddress, 4) +
                                " is reached. Please first select a new program from the program list.",
                            MessageStyle::Exclamation, Simulator::kProductName, false);
    return true;
  }
  SetMarker(row, false);
  return false;
}

void InstructionMemory::MemoryListViewKeyUp(int KeyCode) {
  if (!IsUpOrDown(KeyCode) || !IsIdle()) return;
  SelectMemoryEntry();
  SetMarker(Cpu_.MemoryListView.SelectedIndex(), true);
}

void InstructionMemory::MemoryListViewMouseDown() { SetMarker(Cpu_.MemoryListView.SelectedIndex(), false); }

void InstructionMemory::GOToCommandClick() {
  std::optional<int16_t> index;
  try {
    index = ReadRoundedNumber(Cpu_.InstIndexText.Text());
  } catch (const SimError&) {
    index = int16_t{-1};  // beyond any row
  }
  if (!index) {
    Sim().ShowMessage("Numeric instruction index is required", MessageStyle::Exclamation);
    return;
  }
  if (*index < 1 || *index > RowCount()) {
    Sim().ShowMessage("No instruction at specified index", MessageStyle::Exclamation);
    return;
  }
  if (!IsIdle()) return;
  SelectRow(*index);
  SelectMemoryEntry();
}

}  // namespace pentavore
