// MOVE UP, MOVE DOWN, DELETE and EDIT...: changes of the selected row, made on every CPU
// that holds its program's code and recorded for UNDO. Each CPU takes the change for the
// program chosen on the CPU where it was asked for, whatever program it has chosen itself,
// and keeps its own. After each CPU's change its jumps are validated and its instruction
// cache and pipelines emptied (shared_code_change.h).
// DELETE and EDIT... ask or show a dialog first, and then act on their row only while it
// still stands as they were given it (edit_ground.h).

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/coupled_cpus.h"
#include "programs/edit_ground.h"
#include "programs/instruction_memory.h"
#include "programs/instruction_undo.h"
#include "programs/jump_label_check.h"
#include "programs/new_instruction_form.h"
#include "programs/shared_code_change.h"

namespace pentavore {
namespace {

RowContent ContentOf(const InstructionRecord& Record) {
  return {Record.Instruction, Record.InstBytes, Record.InstType, Record.OwnerBaseAddress, Record.JumpAddrMarker};
}

}  // namespace

bool InstructionMemory::InsertContent(int16_t Index, bool Below, const RowContent& Content, int16_t CPUNo) {
  return InsertRow(Index, Below, Content, CPUNo, false);
}

bool InstructionMemory::MoveInstruction(int16_t From, int16_t At, bool Below, const RowContent& Content,
                                        int16_t CPUNo) {
  // The row takes its jump mark as it stands now along: the jumps to it find it by that
  // mark, and an UNDO's record may hold an older one. It stays the same row, so a CPU that
  // stands on it moves with it.
  RowContent moved = Content;
  if (From >= 1 && From <= RowCount()) {
    moved.JumpAddrMarker = Records_[From - 1].JumpAddrMarker;
    moved.Identity = Records_[From - 1].Identity;
  }
  // The delete chooses no program meanwhile: after a program's last row it selects the next
  // program's first, and the row still goes back into its own.
  if (!DeleteMemInstruction(From, CPUNo)) return false;
  if (InsertContent(At, Below, moved, CPUNo)) return true;
  // The insertion was refused and has said why. The instruction is not lost: it goes back
  // after its program's row before it, or above the row that took its place.
  const bool afterPrevious =
      From >= 2 && From - 1 <= RowCount() && Records_[From - 2].OwnerBaseAddress == Content.BaseAddress;
  InsertContent(afterPrevious ? static_cast<int16_t>(From - 1) : From, afterPrevious, moved, CPUNo);
  return false;
}

// ---------------------------------------------------------------------------
// MOVE UP and MOVE DOWN

void InstructionMemory::MoveUpCommandClick() { MoveSelectedInstruction(true); }

void InstructionMemory::MoveDownCommandClick() { MoveSelectedInstruction(false); }

// The row changes places with its neighbour of the same program; it keeps its jump mark,
// so the jumps to it follow it.
void InstructionMemory::MoveSelectedInstruction(bool Up) {
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  const int neighbour = Up ? selected - 1 : selected + 1;
  if (selected < 0 || selected >= RowCount() || neighbour < 0 || neighbour >= RowCount()) return;
  const RowContent moved = ContentOf(Records_[selected]);
  if (Records_[neighbour].OwnerBaseAddress != moved.BaseAddress) {
    Sim().ShowMessage("Cannot move into another program's space", MessageStyle::Critical);
    return;
  }
  const auto row = static_cast<int16_t>(selected + 1);
  SharedCodeChange change;
  change.BaseAddress = moved.BaseAddress;
  change.Undo = DescribeUndoAction(Cpu_, selected, static_cast<int16_t>(neighbour + 1),
                                   Up ? UndoKind::MoveUp : UndoKind::MoveDown);
  change.RecordFirst = true;
  try {
    // A jump whose label has been deleted goes in nowhere: it keeps its place, and the
    // student learns why.
    if (moved.InstType != kLabelRowType)
      IsJumpInstructionWithLabel(Sim().OpcodeTable, Labels, moved.Text, moved.BaseAddress);
    ChangeSharedCode(Cpu_, change, [&](SimForm& cpu) {
      // Up: above the row before it; down: below the row after it, which takes its row.
      return cpu.Code.MoveInstruction(row, Up ? static_cast<int16_t>(row - 1) : row, !Up, moved, Cpu_.MyProcessorNo);
    });
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description, error.Source);
  }
}

// ---------------------------------------------------------------------------
// DELETE

void InstructionMemory::DeleteSelectedInstruction(bool Ask) {
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  if (selected < 0 || selected >= RowCount()) return;
  // Refused before its question; the change itself checks again after it.
  if (RefuseCodeChangeWhileRunning(Sim(), Cpu_.MyProcessorNo)) return;
  const RowGround ground = GroundOfRow(Cpu_, selected);
  const InstructionRecord& record = Records_[selected];
  const int16_t base = record.OwnerBaseAddress;
  if (Ask) {
    std::vector<int16_t> jumps;
    // The search marks the jumps with the PC arrow's image, which clearing them may take off.
    const bool arrow = ShowsPCArrow();
    const bool label = record.IsLabelRow();
    const bool found = label ? FindLabelJumpsToAddress(record.Address, record.LabelIndex, base, jumps)
                             : FindJumpsToAddress(record.Address, base, jumps);
    const char* question =
        !found ? "Do you really wish to delete the selected instruction?"
        : label ? "There are jump labels to this label! Do you really wish to delete the selected label?"
                : "There are jump instructions to this instruction! Do you really wish to delete the selected instruction?";
    const int icon = found ? MessageStyle::Critical : MessageStyle::Exclamation;
    const Answer answer = Sim().Ask(question, MessageStyle::YesNo + icon);
    // The arrows stand on the rows as they were: code laid out again meanwhile shows none.
    if (RowStillStands(Cpu_, ground)) ClearJumpArrows(jumps);
    if (arrow && !ShowsPCArrow() && !Cpu_.MachineBusy()) MarkRowAtPC();
    if (answer != Answer::Yes || !GoOnWithRow(Cpu_, ground, "deleted")) return;
  }
  const auto row = static_cast<int16_t>(selected + 1);
  SharedCodeChange change;
  change.BaseAddress = base;
  change.Undo = DescribeUndoAction(Cpu_, selected, row, UndoKind::Delete);
  try {
    const bool deleted = ChangeSharedCode(Cpu_, change, [this, row](SimForm& cpu) {
                           return cpu.Code.DeleteMemInstruction(row, Cpu_.MyProcessorNo);
                         }) > 0;
    // The row that took the deleted one's place may be the next program's: it becomes the
    // chosen program here, once every CPU has taken the delete.
    if (deleted) ChooseSelectedRowsProgram(Cpu_);
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description, error.Source);
  }
}

// ---------------------------------------------------------------------------
// EDIT...

void InstructionMemory::EditCommandClick() {
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  if (selected < 0 || selected >= RowCount()) return;
  if (RefuseCodeChangeWhileRunning(Sim(), Cpu_.MyProcessorNo)) return;
  const RowGround ground = GroundOfRow(Cpu_, selected);
  const InstructionRecord& record = Records_[selected];
  const int16_t base = record.OwnerBaseAddress;
  if (record.IsLabelRow()) {
    std::vector<int16_t> jumps;
    if (FindLabelJumpsToAddress(record.Address, record.LabelIndex, base, jumps)) {
      const Answer answer =
          Sim().Ask("There are jump labels to this label! Do you really wish to change the selected label?",
                    MessageStyle::YesNo + MessageStyle::Critical);
      if (RowStillStands(Cpu_, ground)) ClearJumpArrows(jumps);
      if (answer != Answer::Yes || !GoOnWithRow(Cpu_, ground, "edited")) return;
    }
  }
  const auto row = static_cast<int16_t>(selected + 1);
  try {
    // An empty text only checks that the row is the selected program's (3050), and selects
    // the row again: the dialog opens on it, whatever row was clicked meanwhile.
    EditInstruction(row, {}, base, 0, 0);
    // The dialog composes the new instruction or label; closed with CLOSE it gives none.
    NewInstructionForm& dialog = LoadDialog(3);
    dialog.NewInstruction.clear();
    Sim().Host().ShowModal(dialog);
    const std::string text = dialog.NewInstruction;
    const int16_t type = dialog.InstructionType;
    const int16_t bytes = dialog.InstBytes;
    // The dialog gives nothing once its program has gone while it was open.
    if (text.empty() || !GoOnWithRow(Cpu_, ground, "edited")) return;
    const InstructionRecord& old = Records_[selected];
    if (text == old.Instruction && type == old.InstType) return;

    SharedCodeChange change;
    change.BaseAddress = base;
    change.Undo = DescribeUndoAction(Cpu_, selected, row, UndoKind::Edit);
    ChangeSharedCode(Cpu_, change,
                     [&](SimForm& cpu) { return cpu.Code.EditInstruction(row, text, base, type, bytes); });
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description, error.Source);
  }
}

}  // namespace pentavore
