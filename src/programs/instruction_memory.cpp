// The instruction list: the run step's lookups, appending, inserting, deleting and editing
// records, and the room a program needs to grow.

#include "programs/instruction_memory.h"

#include <algorithm>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/instruction_verifier.h"
#include "programs/jump_label_check.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "programs/program_assembly.h"
#include "programs/shared_code_change.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int16_t kDuplicateLabelError = 1020;
constexpr int16_t kEditForeignError = 3050;
constexpr int16_t kLabelIntoJumpError = 3052;
constexpr int16_t kLabelPresentOnEditError = 3055;
constexpr int16_t kLabelPresentOnInsertError = 3056;
constexpr int16_t kCodeAddressLimit = 8096;
// Loaded programs end at 8224 at most; the index covers every address a row can start at.
constexpr int kAddressIndexSize = 8224;

void CheckRecordCount(int16_t Count) {
  if (Count >= kMaxInstructionRecords) throw SimError(kCodeLinesError, "Maximum code lines is exceeded!");
}

// The code of CPU CPUNo, where a change of shared code was asked for, or Own when that
// CPU has no window.
const InstructionMemory& AskingCode(const Simulator& Sim, int16_t CPUNo, const InstructionMemory& Own) {
  if (CPUNo < 0 || CPUNo >= static_cast<int16_t>(Sim.CPUTable.size()) || !Sim.CPUTable[CPUNo].CPUWindow) return Own;
  return Sim.CPUTable[CPUNo].CPUWindow->Code;
}

}  // namespace

InstructionMemory::InstructionMemory(SimForm& Cpu) : Cpu_(Cpu), FirstRowAt_(kAddressIndexSize, -1) {}

Simulator& InstructionMemory::Sim() const { return Cpu_.Simulation(); }

int InstructionMemory::RowCount() const {
  return std::min(Cpu_.MemoryListView.Count(), static_cast<int>(Records_.size()));
}

// ---------------------------------------------------------------------------
// The run step's lookups

int InstructionMemory::FindRowByAddress(int16_t Address) const {
  if (Address < 0 || Address >= kAddressIndexSize) return -1;
  return FirstRowAt_[Address];
}

int InstructionMemory::FindInstructionRowByAddress(int16_t Address) const {
  int row = FindRowByAddress(Address);
  if (row < 0) return -1;
  const int rows = RowCount();
  while (row < rows && Records_[row].Address == Address && Records_[row].IsLabelRow()) ++row;
  return row < rows && Records_[row].Address == Address ? row : -1;
}

int InstructionMemory::FindOwnRowByAddress(int16_t Address, int16_t BaseAddress) const {
  int row = FindRowByAddress(Address);
  if (row < 0) return -1;
  const int rows = RowCount();
  while (row < rows && Records_[row].Address == Address && Records_[row].OwnerBaseAddress != BaseAddress) ++row;
  return row < rows && Records_[row].Address == Address ? row : -1;
}

void InstructionMemory::RebuildAddressIndex() {
  std::fill(FirstRowAt_.begin(), FirstRowAt_.end(), int16_t{-1});
  for (int row = RowCount() - 1; row >= 0; --row) {
    const int16_t address = Records_[row].Address;
    if (address >= 0 && address < kAddressIndexSize) FirstRowAt_[address] = static_cast<int16_t>(row);
  }
}

int InstructionMemory::FindMemoryRowByAddress(int16_t Address) const {
  const int row = FindRowByAddress(Address);
  return row < 0 ? -1 : row + 1;
}

int InstructionMemory::FindRowByIdentity(RunIdentity Identity) const {
  if (Identity == kNoIdentity) return -1;
  for (int row = 0; row < RowCount(); ++row)
    if (Records_[row].Identity == Identity) return row;
  return -1;
}

// ---------------------------------------------------------------------------
// The selected program and its neighbours

int16_t InstructionMemory::SelectedProgramPid() const {
  const int row = Cpu_.ProgramInfoListView.SelectedIndex();
  return row < 0 ? int16_t{-1} : static_cast<int16_t>(std::atoi(Cpu_.ProgramInfoListView.Item(row).Tag.c_str()));
}

int16_t InstructionMemory::OwnRecordOf(int16_t Pid) const {
  const ProcessTableType& table = Sim().ProcessTable;
  if (!IsValidPid(table, Pid)) return Pid;
  const ProcessRecord& asked = table[Pid];
  const ListView& list = Cpu_.ProgramInfoListView;
  int16_t own = Pid;
  for (int row = 0; row < list.Count(); ++row) {
    const auto pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
    if (pid == Pid) return Pid;
    if (own == Pid && IsValidPid(table, pid) && table[pid].BaseAddress == asked.BaseAddress &&
        table[pid].ProgramName == asked.ProgramName)
      own = pid;
  }
  return own;
}

int16_t InstructionMemory::SelectedProgramBase() const {
  const int row = Cpu_.ProgramInfoListView.SelectedIndex();
  return row < 0 ? int16_t{-1}
                 : static_cast<int16_t>(std::atoi(Cpu_.ProgramInfoListView.Cell(row, "BASEADDRESS").c_str()));
}

int16_t InstructionMemory::GetProgramIndexByBaseAddress(int16_t BaseAddress) const {
  const ListView& list = Cpu_.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row) {
    if (std::atoi(list.Cell(row, "BASEADDRESS").c_str()) != BaseAddress) continue;
    const auto pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
    if (!IsValidPid(Sim().ProcessTable, pid)) return -1;
    // A shared instance or a thread runs its root program's code.
    const int16_t parent = Sim().ProcessTable[pid].ParentIndex;
    const int16_t owner = parent != 0 ? parent : pid;
    // A program swapped out to make room still shows the base it left, which the program
    // that took the room now holds: the code there is not the one that left.
    if (IsValidPid(Sim().ProcessTable, owner) && Sim().ProcessTable[owner].SwappedOut) continue;
    return owner;
  }
  return -1;
}

// Measured on this CPU's rows, not on the program's record: CPUs that share a record take a
// change one after another, and the record has grown with the first CPU's change before the
// next CPU checks its room for the same change.
int16_t InstructionMemory::ProgramEnd(int16_t BaseAddress) const {
  int16_t end = 0;
  for (int row = 0; row < RowCount(); ++row) {
    const InstructionRecord& record = Records_[row];
    if (record.OwnerBaseAddress == BaseAddress)
      end = static_cast<int16_t>(std::max<int>(end, record.LogicalAddress() + record.ByteSize()));
  }
  return end;
}

int16_t InstructionMemory::RowAfterProgram(int16_t BaseAddress) const {
  int16_t after = 0;
  for (int row = 0; row < RowCount(); ++row) {
    const InstructionRecord& record = Records_[row];
    if (record.OwnerBaseAddress == BaseAddress || record.Address <= BaseAddress) after = static_cast<int16_t>(row + 1);
  }
  return static_cast<int16_t>(after + 1);
}

// A program whose code lies inside the stretch a growing program needs is in the way: it
// leaves memory, on every CPU that shares it, after a notice. Selecting it brings it back
// at a new base.
void InstructionMemory::CheckRoomFor(int16_t Pid, int16_t BaseAddress, int16_t NewEnd) {
  const auto& entry = Sim().CPUTable[Cpu_.MyProcessorNo];
  const int16_t memory = entry.LooselyCoupled == 1 ? Cpu_.MyProcessorNo : int16_t{-1};
  for (size_t index = 0; index < Sim().ProcessTable.size(); ++index) {
    const ProcessRecord& other = Sim().ProcessTable[index];
    if (!other.InUse || other.SwappedOut || other.OwnerCPU != memory || static_cast<int16_t>(index) == Pid) continue;
    if (other.RecordKind != RecordKinds::RootProgram) continue;
    if (BaseAddress < other.BaseAddress && other.BaseAddress < NewEnd) {
      Sim().Host().MessageBox("Program run out of space. Swapping out " + other.ProgramName +
                                  " to make room. Select it to swap back in.",
                              MessageStyle::Exclamation, "", false);
      Cpu_.SwapProgramOut(static_cast<int16_t>(index));
    }
  }
}

bool InstructionMemory::VerifyInstruction(std::string_view Instruction, bool Silent) {
  DecodedInstruction scratch;
  return VerifyInto(Instruction, scratch, Silent);
}

bool InstructionMemory::VerifyInto(std::string_view Instruction, DecodedInstruction& Scratch, bool Silent) {
  return pentavore::VerifyInstruction(Instruction, Scratch, Cpu_.DecodingContext(), Silent,
                                      [this](const SimError& error) {
                                        Sim().ReportProgramError(error.Number, error.Description, error.Source);
                                      });
}

// ---------------------------------------------------------------------------
// Appending, inserting and deleting

bool InstructionMemory::AddNewInstruction(int16_t Pid, const std::string& NewInstruction, int16_t InstType,
                                          bool BreakPoint, int16_t InstBytes, int16_t BaseAddress,
                                          const AppendExtras& Extras) {
  CheckRecordCount(InstListPtr());
  const bool isLabel = InstType == kLabelRowType;
  if (isLabel) InstBytes = 0;

  // The program's rows: its last row is where the new one follows.
  const int rows = RowCount();
  int lastRow = -1;  // from 1
  for (int row = 0; row < rows; ++row)
    if (Records_[row].OwnerBaseAddress == BaseAddress) lastRow = row + 1;
  Cpu_.InstLocation = lastRow == -1 ? BaseAddress
                                    : static_cast<int16_t>(Records_[lastRow - 1].Address + Records_[lastRow - 1].ByteSize());
  if (Cpu_.InstLocation + InstBytes > kHighestCodeAddress)
    throw SimError(kCodeAddressError, "Maximum code address is exceeded!");
  CheckRoomFor(Pid, BaseAddress, static_cast<int16_t>(Cpu_.InstLocation + InstBytes));
  const auto logical = static_cast<int16_t>(Cpu_.InstLocation - BaseAddress);

  InstructionRecord record;
  record.Identity = Sim().Identities.Next();
  record.Address = Cpu_.InstLocation;
  record.InstType = InstType;
  record.InstBytes = InstBytes;
  record.BreakPoint = BreakPoint;
  record.Instruction = NewInstruction;
  record.OwnerBaseAddress = BaseAddress;
  record.RAWDependency = Extras.RAWDependency;
  record.WAWDependency = Extras.WAWDependency;
  record.RAWRefDependency = Extras.RAWRefDependency;
  record.WAWRefDependency = Extras.WAWRefDependency;
  if (isLabel) {
    std::string name = NewInstruction;
    if (Labels.IsValidProgramLabel(name, BaseAddress) && !Extras.DontCheckLabel)
      throw SimError(kDuplicateLabelError, "Label " + NewInstruction + " already exists");
    Labels.AddProgramLabel(NewInstruction, logical, BaseAddress, record.LabelIndex);
  } else {
    if (!VerifyInstruction(NewInstruction)) return false;
    const JumpLabel jump = IsJumpInstructionWithLabel(Sim().OpcodeTable, Labels, NewInstruction, BaseAddress);
    record.IsJumpInstLabel = jump.IsJumpWithLabel;
    record.LabelIndex = jump.LabelIndex;
    record.LabelAddress = jump.LogicalAddr;
  }

  if (lastRow == -1 || lastRow == rows) {
    // The program's rows end the code, or it has none: the record goes to the end and
    // the sort puts it in its place.
    Records_.push_back(std::move(record));
    if (Extras.NoLongUpdate) {
      SelectMemoryEntry();
      return true;
    }
    BubbleSortInstructionList();
  } else {
    // Other programs follow: the record goes right after the program's last row. They
    // keep their addresses, each program being laid out from its own base.
    Records_.insert(Records_.begin() + lastRow, std::move(record));
  }
  if (!Extras.NoLongUpdate) AssembleProgramInstructions(Pid, false);
  SelectMemoryEntry();
  return true;
}

void InstructionMemory::BubbleSortInstructionList() {
  std::stable_sort(Records_.begin(), Records_.end(),
                   [](const InstructionRecord& a, const InstructionRecord& b) { return a.Address < b.Address; });
}

bool InstructionMemory::InsertNewInstruction(int16_t Index, bool BelowCurrent, std::string NewInstruction,
                                             int16_t InstBytes, int16_t BaseAddress, int16_t InstType,
                                             const std::string& JumpAddrMarker, int16_t CPUNo, bool /*CodeWindowOn*/,
                                             bool NoLongUpdate) {
  return InsertRow(Index, BelowCurrent,
                   RowContent{.Text = std::move(NewInstruction), .InstBytes = InstBytes, .InstType = InstType,
                              .BaseAddress = BaseAddress, .JumpAddrMarker = JumpAddrMarker},
                   CPUNo, NoLongUpdate);
}

bool InstructionMemory::InsertRow(int16_t Index, bool BelowCurrent, RowContent Content, int16_t CPUNo,
                                  bool NoLongUpdate) {
  const std::string& NewInstruction = Content.Text;
  const int16_t BaseAddress = Content.BaseAddress;
  const int16_t InstType = Content.InstType;
  int16_t& InstBytes = Content.InstBytes;
  bool inserted = false;
  try {
    // The change is for the program chosen on CPU CPUNo, where it was asked for; a CPU that
    // shares the code takes it whatever program it has chosen itself.
    const InstructionMemory& asked = AskingCode(Sim(), CPUNo, *this);
    const int16_t pid = OwnRecordOf(asked.SelectedProgramPid());
    if (Index > RowCount()) {
      // Asked on another CPU, this one only shows the new row: with no row selected the
      // append makes no row its current instruction.
      const bool here = CPUNo == Cpu_.MyProcessorNo;
      const int16_t newRow = RowAfterProgram(BaseAddress);
      if (!here) Cpu_.MemoryListView.SetSelectedIndex(-1);
      AppendExtras extras;
      extras.NoLongUpdate = NoLongUpdate;
      inserted = AddNewInstruction(pid, NewInstruction, InstType, false, InstBytes, BaseAddress, extras);
      if (inserted) {
        // A row moved or put back behind its program's last row is still itself (the view
        // shows it only once it is laid out).
        const auto last = std::find_if(Records_.rbegin(), Records_.rend(), [BaseAddress](const InstructionRecord& Row) {
          return Row.OwnerBaseAddress == BaseAddress;
        });
        last->JumpAddrMarker = Content.JumpAddrMarker;
        if (Content.Identity != kNoIdentity) last->Identity = Content.Identity;
      }
      if (inserted && !NoLongUpdate) inserted = LayOutAppended(BaseAddress);
      if (!here && inserted) SelectRow(newRow);
      SettleAfterChange(Cpu_, CPUNo);
      return inserted;
    }
    SelectRow(Index);
    if (Cpu_.MemoryListView.SelectedIndex() < 0 || Cpu_.MemoryListView.SelectedIndex() >= RowCount()) {
      SettleAfterChange(Cpu_, CPUNo);
      return false;
    }
    NewInstructionForm& dialog = *Sim().CPUTable.at(CPUNo).InstructionsWindow;
    const int16_t programBase = asked.SelectedProgramBase();
    dialog.BaseAddressText.SetText(SupportModule::PaddedNumber(programBase, 4));
    if (programBase != BaseAddress) {
      Sim().ShowMessage("Attempting to insert an instruction not belonging to the currently selected program",
                        MessageStyle::Exclamation);
      return false;
    }
    if (!dialog.Visible()) dialog.CodeMode = BelowCurrent ? 2 : 1;
    int16_t pos = static_cast<int16_t>(Cpu_.MemoryListView.SelectedIndex());
    const int16_t rowAddress = Records_[pos].Address;
    // An instruction that does not verify has been reported and goes nowhere.
    if (NewInstruction.empty() || (InstType != kLabelRowType && !VerifyInstruction(NewInstruction))) {
      SettleAfterChange(Cpu_, CPUNo);
      return false;
    }
    if (InstType == kLabelRowType) InstBytes = 0;
    if (Records_[RowCount() - 1].Address + InstBytes >= kCodeAddressLimit)
      throw SimError(kCodeAddressError, "Maximum code size is exceeded!");
    CheckRoomFor(pid, BaseAddress, static_cast<int16_t>(BaseAddress + ProgramEnd(BaseAddress) + InstBytes));
    const int16_t besideRow = pos;
    if (BelowCurrent) ++pos;
    InsertInstructionRecord(rowAddress, Content, pos);

    inserted = UpdateMemoryInstructions();
    // The rebuild refused the code and has said why: the row it was asked beside stays
    // selected.
    if (!inserted) TakeBack(pos);
    SelectRow((inserted ? pos : besideRow) + 1);
    // The new row becomes the current instruction where the insertion was asked for, in its
    // own program: the CPU's base may stand on another's (a move's delete of a program's
    // last row selects the next program's first).
    if (CPUNo == Cpu_.MyProcessorNo && Cpu_.MemoryListView.SelectedIndex() >= 0) {
      const InstructionRecord& current = Records_[Cpu_.MemoryListView.SelectedIndex()];
      Cpu_.BaseAddress = current.OwnerBaseAddress;
      Cpu_.Registers.PCRegisterVirtual = current.LogicalAddress();
      ShowInstAtPCAddress(true);
    }
    Sim().Host().DoEvents();
    AssembleProgramInstructions(pid, false);
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description);
    inserted = false;
  }
  SettleAfterChange(Cpu_, CPUNo);
  return inserted;
}

// Every check comes before the list changes, so a refusal leaves the list as it was.
void InstructionMemory::InsertInstructionRecord(int16_t Address, const RowContent& Content, int16_t Pos) {
  CheckRecordCount(InstListPtr());
  const int16_t BaseAddress = Content.BaseAddress;
  InstructionRecord record;
  record.Identity = Content.Identity != kNoIdentity ? Content.Identity : Sim().Identities.Next();
  record.Address = Address;
  record.Instruction = Content.Text;
  record.InstType = Content.InstType;
  record.InstBytes = Content.InstBytes;
  record.OwnerBaseAddress = BaseAddress;
  record.JumpAddrMarker = Content.JumpAddrMarker;
  if (Content.InstType == kLabelRowType) {
    std::string name = Content.Text;
    if (Labels.IsValidProgramLabel(name, BaseAddress))
      throw SimError(kLabelPresentOnInsertError, "Unable to insert the label: It is already present");
    // The rebuild that follows gives the label its final address.
    Labels.AddProgramLabel(Content.Text, static_cast<int16_t>(Address - BaseAddress), BaseAddress,
                           record.LabelIndex);
  } else {
    const bool noError = Cpu_.UndoCommandInProgress || Sim().UndoReplayInProgress;
    const JumpLabel jump = IsJumpInstructionWithLabel(Sim().OpcodeTable, Labels, Content.Text, BaseAddress, noError);
    record.IsJumpInstLabel = jump.IsJumpWithLabel;
    record.LabelIndex = jump.LabelIndex;
    record.LabelAddress = jump.LogicalAddr;
  }
  Records_.insert(Records_.begin() + std::clamp<int>(Pos, 0, InstListPtr()), std::move(record));
}

void InstructionMemory::DeleteInstruction(int16_t InstIndex) {
  if (InstIndex < 0 || InstIndex >= InstListPtr()) return;
  const InstructionRecord& record = Records_[InstIndex];
  if (!record.IsJumpInstLabel && record.LabelIndex > 0)
    Labels.RemoveProgramLabel(record.LabelIndex, record.OwnerBaseAddress);
  Records_.erase(Records_.begin() + InstIndex);
}

// A change the rebuild refused goes out again, and the view is laid out as before it.
void InstructionMemory::TakeBack(int16_t InstIndex) {
  DeleteInstruction(InstIndex);
  UpdateMemoryInstructions(true);
}

bool InstructionMemory::LayOutAppended(int16_t BaseAddress) {
  if (UpdateMemoryInstructions()) return true;
  // An appended record is its program's last one.
  for (int16_t index = static_cast<int16_t>(InstListPtr() - 1); index >= 0; --index) {
    if (Records_[index].OwnerBaseAddress == BaseAddress) {
      TakeBack(index);
      break;
    }
  }
  // The append assembled the program with the record that went out again.
  AssembleProgramInstructions(GetProgramIndexByBaseAddress(BaseAddress), false);
  return false;
}

bool InstructionMemory::DeleteMemInstruction(int16_t Index, int16_t CPUNo) {
  SelectRow(Index);
  const int selected = Index >= 1 && Index <= RowCount() ? Cpu_.MemoryListView.SelectedIndex() : -1;
  bool deleted = false;
  if (selected >= 0) {
    // As for an insertion: the program chosen on CPU CPUNo, where the delete was asked for.
    const InstructionMemory& asked = AskingCode(Sim(), CPUNo, *this);
    const int16_t programBase = asked.SelectedProgramBase();
    Sim().CPUTable.at(CPUNo).InstructionsWindow->BaseAddressText.SetText(SupportModule::PaddedNumber(programBase, 4));
    if (programBase != Records_[selected].OwnerBaseAddress) {
      Sim().ShowMessage("Attempting to delete an instruction not belonging to the currently selected program",
                        MessageStyle::Exclamation);
      return false;
    }
    DeleteInstruction(static_cast<int16_t>(selected));
    UpdateMemoryInstructions();
    Sim().Host().DoEvents();
    AssembleProgramInstructions(OwnRecordOf(asked.SelectedProgramPid()), false);
    deleted = true;
  }
  if (RowCount() > 0) {
    if (!deleted) return false;
    SelectRow(std::min<int>(Index, RowCount()));
    SettleAfterChange(Cpu_, CPUNo);
    // The program of the row becomes the current one where the delete was asked for; a CPU
    // that shares the code keeps its own. In a change of shared code, or an UNDO, the choice
    // waits until every CPU has taken the change, which is for the program chosen now.
    if (CPUNo == Cpu_.MyProcessorNo && !Sim().CodeChangeInProgress && !Sim().UndoReplayInProgress)
      ChooseSelectedRowsProgram(Cpu_);
    return true;
  }
  // The view is empty: nothing is left to edit.
  for (Button* button : {&Cpu_.InsertAboveCommand, &Cpu_.InsertBelowCommand, &Cpu_.EditCommand, &Cpu_.DeleteCommand,
                         &Cpu_.MoveUpCommand, &Cpu_.MoveDownCommand})
    button->SetEnabled(false);
  Cpu_.InstIndexText.SetText("");
  return deleted;
}

bool InstructionMemory::EditInstruction(int16_t Index, const std::string& NewInstruction, int16_t BaseAddress,
                                        int16_t InstType, int16_t InstBytes) {
  SelectRow(Index);
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  if (selected < 0 || selected >= RowCount()) return true;
  InstructionRecord& record = Records_[selected];
  // The edit is for the program chosen where it was asked for. EDIT checks the row against
  // that choice before its round of the CPUs, and UNDO chooses the program before its
  // replay; in the round each CPU that shares the code takes the edit of that program's row,
  // whatever program it has chosen itself.
  const bool inRound = Sim().CodeChangeInProgress || Sim().UndoReplayInProgress;
  if ((inRound ? BaseAddress : SelectedProgramBase()) != record.OwnerBaseAddress)
    throw SimError(kEditForeignError, "Attempting to edit an instruction not belonging to the currently selected program");
  if (NewInstruction.empty() || (record.IsLabelRow() && record.Instruction == NewInstruction)) return true;

  // Every check first: a refused edit leaves the row as it was.
  const bool wasLabel = record.IsLabelRow();
  const bool toLabel = InstType == kLabelRowType;
  const bool noError = Cpu_.UndoCommandInProgress || Sim().UndoReplayInProgress;
  JumpLabel jump;
  if (!toLabel) {
    if (!VerifyInstruction(NewInstruction)) return false;
    jump = IsJumpInstructionWithLabel(Sim().OpcodeTable, Labels, NewInstruction, BaseAddress, noError);
    if (wasLabel && jump.IsJumpWithLabel && jump.LabelIndex == record.LabelIndex)
      throw SimError(kLabelIntoJumpError, "Cannot replace a label with a jump instruction with the same label");
    const int16_t pid = GetProgramIndexByBaseAddress(BaseAddress);
    const int16_t growth = static_cast<int16_t>(InstBytes - record.ByteSize());
    if (growth > 0) CheckRoomFor(pid, BaseAddress, static_cast<int16_t>(BaseAddress + ProgramEnd(BaseAddress) + growth));
  } else {
    std::string name = NewInstruction;
    if (Labels.IsValidProgramLabel(name, BaseAddress))
      throw SimError(kLabelPresentOnEditError, "Unable to add the label: It is already present");
  }

  const int16_t logical = record.LogicalAddress();
  if (wasLabel && !toLabel) Labels.RemoveProgramLabel(record.LabelIndex, record.OwnerBaseAddress);
  record.Address = static_cast<int16_t>(BaseAddress + logical);
  record.Instruction = NewInstruction;
  record.InstType = InstType;
  record.InstBytes = toLabel ? int16_t{0} : InstBytes;
  record.OwnerBaseAddress = BaseAddress;
  if (toLabel) {
    record.IsJumpInstLabel = false;
    record.LabelAddress = 0;
    if (wasLabel)
      Labels.RenameProgramLabel(record.LabelIndex, NewInstruction);
    else
      Labels.AddProgramLabel(NewInstruction, logical, BaseAddress, record.LabelIndex);
  } else {
    record.IsJumpInstLabel = jump.IsJumpWithLabel;
    record.LabelIndex = jump.IsJumpWithLabel ? jump.LabelIndex : int16_t{0};
    record.LabelAddress = jump.IsJumpWithLabel ? jump.LogicalAddr : int16_t{0};
  }
  UpdateMemoryInstructions();
  AssembleProgramInstructions(GetProgramIndexByBaseAddress(BaseAddress), false);
  return true;
}

void InstructionMemory::TakeCodeOf(const InstructionMemory& Source) {
  Records_ = Source.Records_;
  Labels.TakeSlotsOf(Source.Labels);
  UpdateMemoryInstructions(true);
}

void InstructionMemory::ClearInstructionList() {
  Records_.clear();
  Cpu_.MemoryListView.Clear();
  RebuildAddressIndex();
  SelectedInstPtr = -1;
}

int16_t InstructionMemory::RemoveProgramRows(int16_t BaseAddress) {
  const auto removed = std::erase_if(
      Records_, [BaseAddress](const InstructionRecord& record) { return record.OwnerBaseAddress == BaseAddress; });
  if (removed > 0) UpdateMemoryInstructions(true);
  return static_cast<int16_t>(removed);
}

void InstructionMemory::UpdateProgramAddressLabelsComboList(int16_t Pid) {
  if (IsValidPid(Sim().ProcessTable, Pid)) Labels.UpdateProgramAddressLabelsComboList(Sim().ProcessTable[Pid].BaseAddress);
}

// ---------------------------------------------------------------------------
// Assembly

void InstructionMemory::AssembleProgramInstructions(int16_t Pid, bool ConvertRelAddresses) {
  ProcessTableType& table = Sim().ProcessTable;
  if (!IsValidPid(table, Pid)) return;
  ProcessRecord& program = table[CodeOwnerOf(table, Pid)];
  const auto [first, end] = ProgramRows(program.BaseAddress);
  pentavore::AssembleProgram(Cpu_, std::span(Records_).subspan(first, end - first), program, ConvertRelAddresses);
}

}  // namespace pentavore
