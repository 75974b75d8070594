#pragma once
// The CPU window's program list: a row per program, shared instance and thread loaded into
// the CPU. Selecting a row makes that program the CPU's current program: its context is
// switched in, the caches and pipelines are emptied and the commands that apply to it are
// enabled. CPUs that share code memory list the same rows, but each chooses its own
// program. The "New Program" frame creates empty programs.

#include <array>
#include <cstdint>

#include "programs/process_table.h"

namespace pentavore {

class SimForm;
class Simulator;
class ListView;

// The record a row of a list of programs stands for (its tag).
int16_t PidOfProgramRow(const ListView& List, int Row);

// Takes the rows of record Pid out of a list of programs: CPU Cpu's program list (Rows
// being ProcessRecord::ProgramListRows) or its OS window's (OSListRows). The row numbers
// the records keep for that list move up behind it.
void RemoveProgramListRows(int16_t Pid, ListView& List, std::array<int16_t, 4> ProcessRecord::*Rows, int16_t Cpu,
                           ProcessTableType& Table);

class ProgramList {
 public:
  explicit ProgramList(SimForm& Cpu) : Cpu_(Cpu) {}

  // Makes the selected row's program the current program of this CPU alone. Nothing
  // happens while the CPU, or the OS that drives it, runs.
  void SelectProgramFromList(bool SelMemEntry = true);
  // Makes Pid the CPU's current program with its own state (its context restored, the
  // caches and pipelines emptied), the program it turns from keeping the CPU's state when
  // that state is its own. Nothing changes when the CPU already holds Pid's state.
  void SwitchContextTo(int16_t Pid);
  // RUN and STEP run the program chosen in the list: when the CPU holds another's state (an
  // ended process's, or the choice came while a session held the CPU), the chosen one comes
  // in first, as a choice brings it. Whether the CPU now holds the chosen program's state.
  bool BringInChosenProgram();
  // Re-selects the selected row's program on this CPU.
  void ProgramInfoListViewClickProg();
  // Selects row Index (from 1) and its program on this CPU. CPUs that share its memory keep
  // their own choice, registers and program.
  void SelectProgramOnCoupledCPUs(int16_t Index, bool SelMemEntry = true);
  // After record Gone left the list, a CPU that holds another record (and no session
  // drives) keeps it: its row is selected again wherever it stands now. False when the CPU
  // held Gone or nothing listed, and must choose anew.
  bool KeepHeldProgramSelected(int16_t Gone);
  // The first row (from 1) whose base address is BaseAddress and whose code is in memory
  // there, or -1.
  int16_t FindProgramRowByBaseAddress(int16_t BaseAddress) const;
  // Asks whether the selected program may go, and removes it when the answers are Yes.
  // False only when the first question is answered No.
  bool ConfirmProgramRemoval();

  // ---- Removing a shared instance or a thread (program_instance_removal.cpp) ----
  // Removes record Pid's row from this window's lists, and releases the record (its data
  // memory and cache lines) the first time a window does so.
  void RemoveSharedProgram(int16_t PIndex);
  // Removes the instance or thread Pid from this window and selects the row that took its
  // place; a root program is refused with a notice. A pid this list does not show is ignored.
  void DeleteProgramInstance(int16_t Pid);
  // DeleteProgramInstance; a list left empty leaves no program selected and its editing,
  // ASSEMBLE and OPTIMIZE commands disabled.
  void DeleteCommandButtonClick(int16_t Pid);
  // Removes Pid on this CPU or on every CPU that shares its memory; a list left empty
  // disables the commands that need a program.
  void DeleteInstanceOnCoupledCPUs(int16_t Pid);

  // ---- Event handlers ----
  // DELETE PROGRAM INSTANCE: the selected instance or thread leaves every CPU that shows it.
  void DeleteCommandButtonClick();
  void ProgramInfoListViewClick();
  void ProgramInfoListViewKeyDown(int KeyCode);
  void ProgramInfoListViewKeyUp(int KeyCode);
  void ProgramInfoListViewMouseDown();
  void AddNewProgCommandClick();
  void AutoBaseAddressCheckClick();
  // "SHOW DATA MEMORY..." and "SHOW PROGRAM DATA MEMORY...".
  void ProgMemCommandClick();
  void RemProgCommandClick();

 private:
  Simulator& Sim() const;
  ProcessRecord* SelectedRecord(int16_t& Pid) const;
  bool DrivenByRunningOS() const;
  void SetCommandsFor(const ProcessRecord& Record);
  // A selected memory-view row of a program other than the one at BaseAddress is selected
  // no more.
  void LeaveNoRowOfAnother(int16_t BaseAddress);
  void DisableProgramCommands();
  void MarkMemoryViewRow(bool Marked);
  void AddNewProgram();

  SimForm& Cpu_;
};

}  // namespace pentavore
