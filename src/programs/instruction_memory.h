#pragma once
// The code memory of one CPU window: the instruction list (one record per instruction or
// label row of every program in memory, in address order), the labels of those programs,
// the free code space, and the memory view that shows the list row by row.
//
// The run step reads it through the first block of operations below: they look nothing
// up in text and allocate nothing. Row r (from 0) of the memory view shows record r once
// the view is rebuilt; every editing operation rebuilds before it selects a row.
//
// A change of code reaches every CPU that holds the code through ChangeSharedCode
// (shared_code_change.h); the operations here act on this window alone.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "programs/code_space_map.h"
#include "programs/instruction_record.h"
#include "programs/program_label_table.h"

namespace pentavore {

// The instruction list's limits, shared by every change that adds or re-lays rows.
inline constexpr int16_t kCodeLinesError = 1080;
inline constexpr int16_t kCodeAddressError = 1010;
// Appended code must end below this address; an insertion may not move the last row there.
inline constexpr int16_t kHighestCodeAddress = 8095;

class SimForm;
class Simulator;
class NewInstructionForm;
struct ProcessRecord;

// What the compiler's transfer and the program files add to an appended record.
struct AppendExtras {
  int16_t RAWDependency = 0;
  int16_t WAWDependency = 0;
  int16_t RAWRefDependency = 0;
  int16_t WAWRefDependency = 0;
  bool DontCheckLabel = false;  // a label the program has already is not an error
  bool NoLongUpdate = false;    // the caller sorts and rebuilds once after its last record
};

// What a row carries when it is moved, or put back by UNDO: its text, size, group,
// program and jump mark, and, when it is moved, which row it is.
struct RowContent {
  std::string Text;
  int16_t InstBytes = 0;
  int16_t InstType = 0;
  int16_t BaseAddress = 0;
  std::string JumpAddrMarker;
  RunIdentity Identity = kNoIdentity;  // none: the row is a new one
};

class InstructionMemory {
 public:
  explicit InstructionMemory(SimForm& Cpu);

  // ==== The run step's road ====
  // Records in the list (the memory view's rows after a rebuild).
  int16_t InstListPtr() const { return static_cast<int16_t>(Records_.size()); }
  const InstructionRecord& Record(int Row) const { return Records_[Row]; }
  // The instruction of a row, decoded at its logical address when the view was rebuilt
  // (labels resolved, no jump prediction). A copy is what the fetch stage starts from.
  const DecodedInstruction& DecodedAt(int Row) const { return Records_[Row].Decoded; }
  // Bytes the row takes in memory: its assembled size, 0 for a label row.
  int16_t ByteSizeAt(int Row) const { return Records_[Row].ByteSize(); }
  bool BreakPointAt(int Row) const { return Records_[Row].BreakPoint; }
  // The first row at a physical address (a label row comes before the instruction it
  // names), or -1. Constant time.
  int FindRowByAddress(int16_t Address) const;
  // The first instruction row at a physical address, label rows passed over, or -1.
  int FindInstructionRowByAddress(int16_t Address) const;
  // The first row at a physical address that belongs to the program at BaseAddress, or -1.
  // The program before it may end with a label row at the same address: that row is the
  // other program's.
  int FindOwnRowByAddress(int16_t Address, int16_t BaseAddress) const;

  // ==== The program counter on the memory view ====
  // The row at the base register plus PCRegisterVirtual, searched from the selected row
  // (none is found while no row is selected). Without a match Row is the last row and
  // EndOfInst tells whether the PC lies behind the current program's code. A label row
  // stands for the instruction after it while a run goes on.
  bool FindInstAtPCAddress(int& Row, bool& EndOfInst) const;
  // Selects the PC's row; UpdatePCDisplay also writes the PC box. The PC marker moves
  // only while the CPU or its OS steps.
  void ShowInstAtPCAddress(bool UpdatePCDisplay = false);
  // The strict lookup of the fetch: raises 2012 at the end of code, 2001 for an address
  // that holds no instruction; selects the row it finds.
  void LocateInstAtPCAddress();
  // Makes the row at the base register plus PCRegisterVirtual the selected one, as a
  // program's reset does: whatever a view's selection was left at, a program or process
  // about to run starts from its own row. False, the selection unchanged, when no row
  // holds that address.
  bool SelectRowAtPC();
  // Selects the row at the PC of the CPU's own program (the one at its base register). When
  // that program holds no row there (it was swapped out to make room, and another program's
  // code may have taken its place) no row is selected, and the result is false.
  bool SelectOwnRowAtPC();
  // The PC arrow goes onto Row (from 0) and off every other row: the code shows one
  // program counter, whichever program or action put the arrow there last.
  void MarkPCRow(int Row);
  // Whether any row carries the PC arrow.
  bool ShowsPCArrow() const;
  // The arrow goes onto the row at the PC the PC box shows (the instruction there, or the
  // label row before it), when a row holds it.
  void MarkRowAtPC();
  // The row whose breakpoint is ticked at the address the CPU fetches next (base register
  // plus PCRegisterVirtual): a label row of that address or its instruction, of the program
  // the CPU runs only; -1 when none. Whatever row a view has selected, only the rows where
  // the program stands count. Constant time.
  int BreakPointRowAtPC() const;
  // The row, from 1, whose physical address is Address; -1 when none.
  int FindMemoryRowByAddress(int16_t Address) const;
  // The row (from 0) that is the record of that identity, or -1 once it has gone.
  int FindRowByIdentity(RunIdentity Identity) const;
  // Row (from 0) shows its own icon, without the PC arrow: the red mark of a jump whose
  // target has gone (while it is gone), or none.
  void ShowOwnIcon(int Row);

  // ==== Labels and free code space ====
  ProgramLabelTable Labels;
  void UpdateProgramAddressLabelsComboList(int16_t Pid);
  void UpdateCodeSpaceInfo() { CodeSpace.UpdateCodeSpaceInfo(Records_); }
  int16_t FindCodeSpace(int16_t Size) const { return CodeSpace.FindCodeSpace(Size); }
  CodeSpaceMap CodeSpace;

  // ==== Changing the list ====
  // Appends after the last row of the program at BaseAddress (inserting below it when
  // other programs follow). False when the instruction failed verification, which has
  // reported why. Raises 1080, 1010 and 1020; the caller rebuilds the view.
  bool AddNewInstruction(int16_t Pid, const std::string& NewInstruction, int16_t InstType, bool BreakPoint,
                         int16_t InstBytes, int16_t BaseAddress, const AppendExtras& Extras = {});
  // Inserts above (or below) memory-view row Index (from 1) of the selected program and
  // rebuilds the view. Reports its own errors; true when a record went in.
  bool InsertNewInstruction(int16_t Index, bool BelowCurrent, std::string NewInstruction, int16_t InstBytes,
                            int16_t BaseAddress, int16_t InstType, const std::string& JumpAddrMarker, int16_t CPUNo,
                            bool CodeWindowOn = true, bool NoLongUpdate = false);
  // Rebuilds the view after an append to the program at BaseAddress; when the rebuild
  // refuses the code, the appended record goes out again and the result is false.
  bool LayOutAppended(int16_t BaseAddress);
  // Puts Content above (or, Below, below) memory-view row Index (from 1), as
  // InsertNewInstruction does.
  bool InsertContent(int16_t Index, bool Below, const RowContent& Content, int16_t CPUNo);
  // Takes row From (from 1) out and puts Content above (or, Below, below) row At as the
  // list then stands. Should the second step be refused, Content goes back to where it was.
  // True when the row moved.
  bool MoveInstruction(int16_t From, int16_t At, bool Below, const RowContent& Content, int16_t CPUNo);
  // Takes record InstIndex (from 0) out; a label row frees its label. The caller rebuilds.
  void DeleteInstruction(int16_t InstIndex);
  // Deletes memory-view row Index (from 1) of the selected program and rebuilds; false,
  // after a notice, for a row of another program.
  bool DeleteMemInstruction(int16_t Index, int16_t CPUNo);
  // Replaces the instruction or label of row Index (from 1) by NewInstruction of group
  // InstType and size InstBytes. Raises 3050, 3052, 3055 and 1020.
  bool EditInstruction(int16_t Index, const std::string& NewInstruction, int16_t BaseAddress, int16_t InstType,
                       int16_t InstBytes);
  // Whether the text is an instruction this CPU can hold; unless Silent, a fault is
  // reported. The CPU's own decoded instruction is left as it is.
  bool VerifyInstruction(std::string_view Instruction, bool Silent = false);
  // Sorts the records by address; rows of one address keep their order (a label stays
  // before its instruction).
  void BubbleSortInstructionList();
  // Every record gone and the view empty (the CPU reset).
  void ClearInstructionList();
  // The rows and labels of Source, a window that shares this one's code memory, as Source
  // holds them (the marks of their jumps' targets, their flags and breakpoints included),
  // laid out here.
  void TakeCodeOf(const InstructionMemory& Source);
  // Takes the rows of the program at BaseAddress out of the list and the view; the number
  // of rows it had.
  int16_t RemoveProgramRows(int16_t BaseAddress);
  // Whether a row of the list belongs to the program at BaseAddress.
  bool HoldsProgramAt(int16_t BaseAddress) const {
    return std::any_of(Records_.begin(), Records_.end(),
                       [BaseAddress](const InstructionRecord& Row) { return Row.OwnerBaseAddress == BaseAddress; });
  }

  // ==== The memory view ====
  // Lays the list out in memory again: verifies every instruction, gives each row its
  // address, assembles each program's bytes and keeps its stored copy and code size.
  // False, reported and with nothing changed, when an instruction no longer verifies or
  // a program would overlap the one before it. Unless Loading, the selected program
  // becomes unsaved.
  bool UpdateMemoryInstructions(bool Loading = false);
  // Makes the selected row the current instruction; false when none is selected or the
  // CPU window is in its running state.
  bool SelectMemoryEntry();
  // The row's editing buttons (EDIT..., INSERT ABOVE..., INSERT BELOW..., DELETE, MOVE UP,
  // MOVE DOWN) enabled exactly while a row is selected, and (with Dialog) the open
  // instruction dialog showing that row, as a click on it leaves them. A change ends with
  // it: re-selecting the changed program turns the buttons off, and checking the jumps may
  // rewrite the row.
  void FollowSelectedRow(bool Dialog = true);
  int16_t SelectedInstructionType() const;
  // The record whose code lies at BaseAddress (a shared instance's root), or -1.
  int16_t GetProgramIndexByBaseAddress(int16_t BaseAddress) const;
  // This CPU's record of the program Pid names on another CPU: compiled code loaded on
  // coupled CPUs gives each its own record of one program, and a CPU's rows are assembled
  // into its own. Pid itself when this CPU lists it, or lists no record of the program.
  int16_t OwnRecordOf(int16_t Pid) const;
  // The logical address just behind the last row of the program at BaseAddress (0 when it
  // has no rows).
  int16_t ProgramEnd(int16_t BaseAddress) const;
  // The row (from 1) the next instruction appended to the program at BaseAddress takes.
  int16_t RowAfterProgram(int16_t BaseAddress) const;
  int16_t SelectedInstPtr = -1;  // the record of the current instruction
  int16_t SelectedInstType = 0;

  // ==== Commands that open the instruction dialog, and what its APPLY does ====
  // ADD NEW...: the dialog adds after the selected program's last row.
  void AddANewInstruction();
  // INSERT ABOVE... (1) and INSERT BELOW... (2): the dialog inserts beside the selected row.
  void InsertANewInstruction(int16_t InsertCodeMode);
  // APPLY in the insert modes: beside the selected row, on every CPU that holds the code.
  void InsertAboveCommandClick(const std::string& NewInstruction, int16_t InstType, int16_t BaseAddress,
                               int16_t InstBytes);
  void InsertBelowCommandClick(const std::string& NewInstruction, int16_t InstType, int16_t BaseAddress,
                               int16_t InstBytes);
  // APPLY in the add mode: after the last row of the program at BaseAddress, on every CPU
  // that holds the code. Errors reach the caller.
  void AddInstructionOnSharingCPUs(const std::string& NewInstruction, int16_t InstType, int16_t InstBytes,
                                   int16_t BaseAddress);

  // ==== Event handlers of the memory view ====
  void MemoryListViewClick();
  void MemoryListViewItemCheck(int Row);
  // Up and Down stay inside the current program; true when the key was swallowed.
  bool MemoryListViewKeyDown(int KeyCode);
  void MemoryListViewKeyUp(int KeyCode);
  void MemoryListViewMouseDown();
  void GOToCommandClick();

  // ==== Assembly ====
  // Assembles the code of program Pid (a shared instance's or a thread's is its root's)
  // through the compiler's emitter into its code bytes, size and CRC-32 (program_assembly.h).
  // Raises the compiler's busy error and the conversion's error; nothing for a pid not in use.
  void AssembleProgramInstructions(int16_t Pid, bool ConvertRelAddresses);

  // ==== Jumps and their targets (jump_validation.cpp) ====
  // The plain jumps (or the jumps that name a label) of the program at BaseAddress whose
  // target is the instruction at physical Address: their rows (from 1) go to Rows and
  // show the arrow. True when there is any.
  bool FindJumpsToAddress(int16_t Address, int16_t BaseAddress, std::vector<int16_t>& Rows);
  bool FindLabelJumpsToAddress(int16_t Address, int16_t LabelIndex, int16_t BaseAddress, std::vector<int16_t>& Rows);
  // Takes the arrows of the searches off those rows again.
  void ClearJumpArrows(const std::vector<int16_t>& Rows);
  // Marks the rows the program's jumps lead to (and its jumps by a distance) with their
  // logical addresses, in the records and the JUMPADDRMARKER column.
  void MarkJumpAddressInstructions(int16_t BaseAddress);
  // After a change: every jump of the program is rewritten to reach the row its mark
  // leads to; a jump whose target is gone shows "RED_X", and the newly bad ones are
  // counted in a notice. The program is marked again.
  void ValidateJumpAddresses(int16_t BaseAddress);

  // ==== MOVE UP, MOVE DOWN, DELETE and EDIT... (instruction_change_commands.cpp) ====
  // Each acts on the selected row, on every CPU that holds its program's code, and can be
  // undone. Errors are reported here.
  void MoveUpCommandClick();
  void MoveDownCommandClick();
  // DELETE; with Ask the user confirms first.
  void DeleteSelectedInstruction(bool Ask);
  void EditCommandClick();

 private:
  Simulator& Sim() const;
  int RowCount() const;
  int16_t SelectedProgramPid() const;
  int16_t SelectedProgramBase() const;
  bool IsIdle() const;
  bool InsertRow(int16_t Index, bool BelowCurrent, RowContent Content, int16_t CPUNo, bool NoLongUpdate);
  void InsertInstructionRecord(int16_t Address, const RowContent& Content, int16_t Pos);
  void CheckRoomFor(int16_t Pid, int16_t BaseAddress, int16_t NewEnd);
  bool VerifyInto(std::string_view Instruction, DecodedInstruction& Scratch, bool Silent);
  void CheckLayout(std::vector<int16_t>& Addresses);
  void PlaceLabels(const std::vector<int16_t>& Addresses);
  void LayOutRows();
  void ShowRow(int Row);
  std::string RowHelp(const InstructionRecord& Record) const;
  void RebuildAddressIndex();
  void MarkSelectedProgramUnsaved();
  void TakeBack(int16_t InstIndex);
  void SetMarker(int Row, bool Marked);
  void SelectRow(int Index);
  void InsertOnSharingCPUs(bool Below, const std::string& NewInstruction, int16_t InstType, int16_t BaseAddress,
                           int16_t InstBytes);
  void ShowDialog(int16_t CodeMode);
  NewInstructionForm& LoadDialog(int16_t CodeMode);
  // Jumps.
  std::pair<int, int> ProgramRows(int16_t BaseAddress) const;
  std::optional<int> FixedJumpTarget(int Row) const;
  int ProgramRowAt(int16_t BaseAddress, int Logical) const;
  bool FindJumpsTo(int16_t Address, int16_t BaseAddress, bool LabelJumps, std::vector<int16_t>& Rows);
  bool LabelJumpIsGood(int Row, int16_t BaseAddress);
  int OldJumpTarget(int Row, int Target) const;
  std::vector<int> RetargetJumps(int16_t BaseAddress, const std::vector<std::pair<int, int>>& Retargets);
  // Moves.
  void MoveSelectedInstruction(bool Up);
  // The row the PC arrow belongs on (see MarkRowAtPC), -1 when none.
  int RowAtPC() const;

  SimForm& Cpu_;
  std::vector<InstructionRecord> Records_;
  std::vector<int16_t> FirstRowAt_;  // by physical address; -1 where no row starts
  int TickedRow_ = -1;  // the row whose box was just ticked, until the click that goes with it
};

}  // namespace pentavore
