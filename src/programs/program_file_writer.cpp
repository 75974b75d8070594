// Writing a program's block: from its record, its rows of the CPU's instruction list and
// its labels.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/program_files.h"
#include "shell/sim_error.h"

namespace pentavore {

// Gathers everything first and writes nothing itself. RelativeAddresses and Instructions are
// filled in step, so entry n of one belongs to entry n of the other, whichever branch below
// supplies them.
ProgramFileBlock BlockOfProgram(const SimForm& Cpu, int16_t Pid) {
  const ProcessRecord& record = Cpu.Simulation().ProcessTable.at(Pid);
  ProgramFileBlock block;
  block.IsLibrary = record.IsLibrary != 0;
  block.ProfilingOn = record.ProfilingOn;
  block.ProgramName = record.ProgramName;
  block.StartAddress = record.StartAddress;
  block.BaseAddress = record.BaseAddress;
  block.Priority = record.Priority;
  block.CodeSize = record.CodeSize;
  block.DataPages = record.DataPages;
  block.DataTop = record.DataTop;
  block.CodeCRC = static_cast<int32_t>(record.CodeCRC);
  block.Vectors = record.InterruptVectors;
  if (record.ProfilingOn)
    for (const RoutineProfile& routine : record.Subroutines)
      block.Subroutines.push_back({routine.Name, routine.StartAddress, routine.EndAddress});
  if (block.IsLibrary) block.Exports = record.Exports;
  // Both the count and the stored size bound the copy: a count of 5 over 3 stored handlers copies
  // 3, and entries past the count are left out.
  for (int16_t i = 0; i < record.ExceptionHandlerCount && i < static_cast<int>(record.ExceptionHandlers.size()); ++i)
    block.ExceptionRanges.push_back(record.ExceptionHandlers[i]);
  // Labels are matched by base address, not Pid. The InUse test matters because a freed slot keeps
  // its text and base, and slot 0 has base 0 like a program loaded there.
  for (const LabelRecord& label : Cpu.Labels.Slots())
    if (label.InUse && label.OwnerBaseAddress == record.BaseAddress) block.Labels.push_back({label.LabelText, label.Address});
  if (record.SwappedOut) {
    // A program out of memory keeps its own copy of its code, and its labels stay listed.
    block.Instructions = record.StoredInstructions;
    for (const StoredInstruction& row : record.StoredInstructions) block.RelativeAddresses.push_back(row.LogicalAddress);
  } else {
    // The list mixes rows of several programs, so each row is tested for its owner; the program's
    // rows keep their list order.
    const InstructionMemory& code = Cpu.Code;
    for (int row = 0; row < code.InstListPtr(); ++row) {
      const InstructionRecord& held = code.Record(row);
      if (held.OwnerBaseAddress != record.BaseAddress) continue;
      block.RelativeAddresses.push_back(held.LogicalAddress());
      // The row's address is not among these fields: it goes only into RelativeAddresses.
      block.Instructions.push_back(StoredInstruction{.BreakPoint = held.BreakPoint,
                                                     .Instruction = held.Instruction,
                                                     .InstType = held.InstType,
                                                     .RAWDependency = held.RAWDependency,
                                                     .WAWDependency = held.WAWDependency,
                                                     .RAWRefDependency = held.RAWRefDependency,
                                                     .WAWRefDependency = held.WAWRefDependency});
    }
  }
  for (int16_t i = 0; i < record.DataStringCount && i < static_cast<int>(record.DataStrings.size()); ++i)
    block.DataStrings.push_back(record.DataStrings[i]);
  return block;
}

void SaveProgramToFile(const SimForm& Cpu, int16_t Pid, std::ostream& Out) {
  const ProgramFileBlock block = BlockOfProgram(Cpu, Pid);
  // A null result means every text can be written. The check covers the whole block before the
  // first byte goes to Out.
  if (const std::string* text = FirstUnwritableText(block))
    throw SimError(kUnwritableTextError, "Program " + block.ProgramName + " cannot be saved: the text " + *text +
                                             " holds a double quote, which a program file cannot keep");
  WriteProgramBlock(Out, block);
}

// A row outside the list, such as -1, is ignored. The removal commands ask about an unsaved
// program when SAVESTATUS is "1", so "0" spares the user that question.
void MarkRowSaved(SimForm& Cpu, int Row) {
  if (Row < 0 || Row >= Cpu.ProgramInfoListView.Count()) return;
  Cpu.ProgramInfoListView.SetCell(Row, "SAVESTATUS", "0");
  Cpu.ProgramInfoListView.SetCell(Row, "TEMPSAVESATUS", "0");
}

}  // namespace pentavore
