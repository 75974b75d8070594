/*
 * Takes a snapshot of a code row before a command waits and compares it with the live tables
 * afterwards. GroundOfRow fills the snapshot, RowStillStands repeats the same lookups and compares
 * the results, and GoOnWithRow turns a mismatch into a message. Nothing here changes code or the
 * process table.
 */
#include "programs/edit_ground.h"

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/instruction_memory.h"
#include "programs/process_table.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

// Pid alone is not enough: a record with the same Pid but another Use counts as a different
// program.
bool Same(const RecordIdentity& One, const RecordIdentity& Other) {
  return One.Pid == Other.Pid && One.Use == Other.Use;
}

}  // namespace

int16_t CodeOwnerOfListRow(const SimForm& Cpu, int Row) {
  const ListView& list = Cpu.ProgramInfoListView;
  if (Row < 0 || Row >= list.Count()) return -1;
  // The list row's Tag holds the process id as text.
  return CodeOwnerOf(Cpu.Simulation().ProcessTable, static_cast<int16_t>(std::atoi(list.Item(Row).Tag.c_str())));
}

int16_t SelectedCodeOwner(const SimForm& Cpu) { return CodeOwnerOfListRow(Cpu, Cpu.ProgramInfoListView.SelectedIndex()); }

RowGround GroundOfRow(const SimForm& Cpu, int Row) {
  const Simulator& sim = Cpu.Simulation();
  // Row must already be a valid row: unlike RowStillStands, this function does not check its
  // range.
  const InstructionRecord& record = Cpu.Code.Record(Row);
  RowGround ground;
  ground.Cpu = sim.IdentityOfCPU(Cpu.MyProcessorNo);
  ground.Program = IdentityOfRecord(sim.ProcessTable, Cpu.Code.GetProgramIndexByBaseAddress(record.OwnerBaseAddress));
  ground.Selected = IdentityOfRecord(sim.ProcessTable, SelectedCodeOwner(Cpu));
  ground.Row = Row;
  ground.Address = record.Address;
  ground.BaseAddress = record.OwnerBaseAddress;
  ground.Instruction = record.Instruction;
  ground.InstType = record.InstType;
  return ground;
}

bool RowStillStands(const SimForm& Cpu, const RowGround& Ground) {
  const Simulator& sim = Cpu.Simulation();
  const ProcessTableType& table = sim.ProcessTable;
  const InstructionMemory& code = Cpu.Code;
  // The range test has to come before Record reads the row, since rows may have been deleted
  // during the wait.
  if (!sim.CPUStillThere(Ground.Cpu) || Ground.Row < 0 || Ground.Row >= code.InstListPtr()) return false;
  const InstructionRecord& record = code.Record(Ground.Row);
  if (record.OwnerBaseAddress != Ground.BaseAddress || record.Address != Ground.Address ||
      record.Instruction != Ground.Instruction || record.InstType != Ground.InstType)
    return false;
  // Another program in the same place, or the program's code swapped out (its rows may be
  // another's now), is other ground.
  const int16_t owner = code.GetProgramIndexByBaseAddress(Ground.BaseAddress);
  if (!Same(IdentityOfRecord(table, owner), Ground.Program)) return false;
  if (IsValidPid(table, owner) && table[owner].SwappedOut) return false;
  // Choosing another program during the wait fails the check even when the row itself is
  // unchanged.
  return Same(IdentityOfRecord(table, SelectedCodeOwner(Cpu)), Ground.Selected);
}

bool GoOnWithRow(SimForm& Cpu, const RowGround& Ground, const std::string& Done) {
  Simulator& sim = Cpu.Simulation();
  // Tested apart from RowStillStands, which also fails for a closed CPU but would then lead to the
  // message below.
  if (!sim.CPUStillThere(Ground.Cpu)) return false;
  if (RowStillStands(Cpu, Ground)) return true;
  sim.ShowMessage("The selected " + std::string(Ground.InstType == kLabelRowType ? "label" : "instruction") +
                      " cannot be " + Done + ": its program or its code has changed since",
                  MessageStyle::Exclamation);
  return false;
}

}  // namespace pentavore
