/*
 * Turns one program block, a flat run of items, into a ProgramFileBlock and back again. Reading
 * goes through the head, then the counted sections, then the instructions, and each step relies on
 * what the earlier ones stored: the layout decides how the instructions are read, and the library
 * flag decides whether exports follow. The writer emits the items in the order the reader takes
 * them, so a change to one side needs the same change on the other. A separate check finds a text
 * that the writer's item format cannot hold.
 */
#include "programs/program_file_block.h"

#include "memory/data_memory.h"
#include "programs/instruction_record.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

// One error number serves the refusals raised directly here: too many data pages, a string outside
// data memory, too many instructions and a missing end mark. Only the message tells them apart.
constexpr int16_t kNoRoomForBlock = 4010;
// No list of a block can be longer than the instruction list of a CPU.
constexpr int16_t kMostEntries = kMaxInstructionRecords;
constexpr int16_t kDataMemoryBytes = kMaxDataPages * kDataPageSize;
constexpr int16_t kHighestGroup = 6;

// Items carry no names, so the order of these reads is the format itself. Layout comes first
// because ReadProgramBlock chooses by it how the rest is read. InstructionCount is handed back
// separately, as the block keeps no field for it here.
void ReadHead(ProgramItemReader& Reader, ProgramFileBlock& Block, int16_t& InstructionCount) {
  Block.Layout = Reader.Int16();
  // The count may be any item; one that is no number counts as 0.
  InstructionCount = Reader.Bounded(0, kMostEntries, "instruction count");
  Block.IsLibrary = Reader.Flag();
  Block.ProfilingOn = Reader.Flag();
  Block.ProgramName = Reader.Text();
  Block.StartAddress = Reader.Int16();
  Block.BaseAddress = Reader.Int16();
  Block.Priority = Reader.Int16();
  Block.CodeSize = Reader.Int16();
  Block.DataPages = Reader.Int16();
  // Refused before the rest of the block is read, so no block with a page count outside 0 to
  // kMaxDataPages is returned.
  if (Block.DataPages < 0 || Block.DataPages > kMaxDataPages)
    throw SimError(kNoRoomForBlock, "Out of memory space: a program has at most " + std::to_string(kMaxDataPages) +
                                          " data pages");
  Block.DataTop = Reader.Int16();
  Block.CodeCRC = Reader.Int32();
  // No count precedes the vectors: the file holds exactly as many as the block has room for.
  for (int16_t& vector : Block.Vectors) vector = Reader.Int16();
}

// Each list is preceded by its count. The lower bound of 0 matters, since a negative count would
// become a huge size in resize. ReadHead must have run before, because IsLibrary decides whether
// the export section is expected.
void ReadSections(ProgramItemReader& Reader, ProgramFileBlock& Block) {
  const int16_t routines = Reader.Bounded(0, kMostEntries, "subroutine count");
  Block.Subroutines.resize(routines);
  for (ProgramFileRoutine& routine : Block.Subroutines) {
    routine.Name = Reader.Text();
    routine.StartAddress = Reader.Int16();
    routine.EndAddress = Reader.Int16();
  }
  if (Block.IsLibrary) {
    Block.Exports.resize(Reader.Bounded(0, kMostEntries, "export count"));
    for (SubroutineEntry& entry : Block.Exports) {
      entry.IsExported = Reader.Flag();
      entry.Name = Reader.Text();
      entry.StartAddress = Reader.Int16();
      entry.EndAddress = Reader.Int16();
      entry.ParameterCount = Reader.Int16();
      entry.LibraryNameAddress = Reader.Int16();
      entry.NameLiteralAddress = Reader.Int16();
      // The file stores the highest index of the call list, not its length: -1 means no callees,
      // and 2 means three. The upper bound is one less than kMostEntries so that the list itself
      // stays within kMostEntries.
      entry.CalleeCount = Reader.Bounded(-1, kMostEntries - 1, "call list bound");
      entry.Callees.resize(entry.CalleeCount + 1);
      for (SubroutineCallee& callee : entry.Callees) {
        callee.SubroutineIndex = Reader.Int16();
        callee.Name = Reader.Text();
        callee.StartAddress = Reader.Int16();
        callee.EndAddress = Reader.Int16();
      }
    }
  }
  Block.ExceptionRanges.resize(Reader.Bounded(0, kMostEntries, "exception count"));
  for (ExceptionHandlerRange& range : Block.ExceptionRanges) {
    range.StartOffset = Reader.Int16();
    range.EndOffset = Reader.Int16();
  }
  Block.Labels.resize(Reader.Bounded(0, kMostEntries, "label count"));
  for (ProgramFileLabel& label : Block.Labels) {
    label.Text = Reader.Text();
    label.Address = Reader.Int16();
  }
}

StoredInstruction ReadInstruction(ProgramItemReader& Reader) {
  StoredInstruction row;
  // The lowest value accepted is the label row type, so label rows are read as instructions like
  // the others.
  row.InstType = Reader.Bounded(kLabelRowType, kHighestGroup, "instruction group");
  row.Instruction = Reader.Text();
  row.RAWDependency = Reader.Int16();
  row.WAWDependency = Reader.Int16();
  row.RAWRefDependency = Reader.Int16();
  row.WAWRefDependency = Reader.Int16();
  row.BreakPoint = Reader.Flag();
  return row;
}

// A string lies inside the ten data pages, its type byte and its characters included.
void ReadDataStrings(ProgramItemReader& Reader, ProgramFileBlock& Block) {
  Block.DataStrings.resize(Reader.Bounded(0, kMostEntries, "data string count"));
  for (StringLiteral& literal : Block.DataStrings) {
    literal.Address = Reader.Int16();
    literal.Length = Reader.Int16();
    literal.Text = Reader.Text();
    // The sum is made in int, so a high address cannot overflow it. A string at address 10 with 3
    // characters takes bytes 10 to 13; the sum is 14, the first byte after it, which may equal
    // kDataMemoryBytes but not exceed it.
    if (literal.Address < 0 || literal.Address / kDataPageSize >= kMaxDataPages || literal.Length < 0 ||
        static_cast<int>(literal.Address) + 1 + static_cast<int>(literal.Text.size()) > kDataMemoryBytes)
      throw SimError(kNoRoomForBlock, "Out of memory space");
  }
}

}  // namespace

ProgramFileBlock ReadProgramBlock(ProgramItemReader& Reader) {
  ProgramFileBlock block;
  int16_t count = 0;
  ReadHead(Reader, block, count);
  ReadSections(Reader, block);
  // In any other layout the rows have no relative address before them, and neither data strings
  // nor an end mark follow. The rows run until the reader has no more items, whatever the count in
  // the head says, so nothing can follow such a block.
  if (block.Layout != kProgramFileLayout) {
    while (!Reader.AtEnd() && block.Instructions.size() < static_cast<size_t>(kMostEntries))
      block.Instructions.push_back(ReadInstruction(Reader));
    // Items left over here mean that the loop stopped at kMostEntries, not at the end.
    if (!Reader.AtEnd()) throw SimError(kNoRoomForBlock, "Too many instructions in program file");
    return block;
  }
  block.Instructions.reserve(count);
  for (int16_t i = 0; i < count; ++i) {
    // RelativeAddresses grows in step with Instructions: the same index in both belongs to one
    // row.
    block.RelativeAddresses.push_back(Reader.Int16());
    block.Instructions.push_back(ReadInstruction(Reader));
  }
  ReadDataStrings(Reader, block);
  // The end mark shows that the counts and the items agreed; a block whose reading slipped by an
  // item is likely to fail here.
  if (Reader.Int16() != -1) throw SimError(kNoRoomForBlock, "Program block of " + block.ProgramName + " has no end");
  return block;
}

// Always writes layout kProgramFileLayout, whatever Block.Layout holds, so a block read in another
// layout comes out in this one. Counts are taken from the lists themselves.
void WriteProgramBlock(std::ostream& Out, const ProgramFileBlock& Block) {
  ProgramItemWriter items(Out);
  items.Number(kProgramFileLayout).Number(static_cast<int32_t>(Block.Instructions.size()));
  items.Flag(Block.IsLibrary).Flag(Block.ProfilingOn).Text(Block.ProgramName);
  items.Number(Block.StartAddress).Number(Block.BaseAddress).Number(Block.Priority).Number(Block.CodeSize);
  items.Number(Block.DataPages).Number(Block.DataTop).Number(Block.CodeCRC);
  items.EndLine();
  for (const int16_t vector : Block.Vectors) items.Number(vector);
  items.EndLine();
  items.Number(static_cast<int32_t>(Block.Subroutines.size())).EndLine();
  for (const ProgramFileRoutine& routine : Block.Subroutines) {
    items.Text(routine.Name).Number(routine.StartAddress).Number(routine.EndAddress);
    items.EndLine();
  }
  if (Block.IsLibrary) {
    items.Number(static_cast<int32_t>(Block.Exports.size())).EndLine();
    for (const SubroutineEntry& entry : Block.Exports) {
      items.Flag(entry.IsExported).Text(entry.Name).Number(entry.StartAddress).Number(entry.EndAddress);
      items.Number(entry.ParameterCount).Number(entry.LibraryNameAddress).Number(entry.NameLiteralAddress);
      items.EndLine();
      // The highest index is written, as ReadSections expects: three callees give 2, none gives
      // -1. The cast comes before the subtraction, so an empty list does not wrap around in the
      // unsigned size.
      items.Number(static_cast<int32_t>(entry.Callees.size()) - 1).EndLine();
      for (const SubroutineCallee& callee : entry.Callees) {
        items.Number(callee.SubroutineIndex).Text(callee.Name).Number(callee.StartAddress).Number(callee.EndAddress);
        items.EndLine();
      }
    }
  }
  items.Number(static_cast<int32_t>(Block.ExceptionRanges.size())).EndLine();
  for (const ExceptionHandlerRange& range : Block.ExceptionRanges) {
    items.Number(range.StartOffset).Number(range.EndOffset);
    items.EndLine();
  }
  items.Number(static_cast<int32_t>(Block.Labels.size())).EndLine();
  for (const ProgramFileLabel& label : Block.Labels) {
    items.Text(label.Text).Number(label.Address);
    items.EndLine();
  }
  for (size_t i = 0; i < Block.Instructions.size(); ++i) {
    const StoredInstruction& row = Block.Instructions[i];
    // A block read in another layout has no relative addresses, so its rows get 0 and the item is
    // still present for the reader.
    items.Number(i < Block.RelativeAddresses.size() ? Block.RelativeAddresses[i] : 0).Number(row.InstType);
    items.Text(row.Instruction).Number(row.RAWDependency).Number(row.WAWDependency);
    items.Number(row.RAWRefDependency).Number(row.WAWRefDependency).Flag(row.BreakPoint);
    items.EndLine();
  }
  items.Number(static_cast<int32_t>(Block.DataStrings.size())).EndLine();
  for (const StringLiteral& literal : Block.DataStrings) {
    items.Number(literal.Address).Number(literal.Length).Text(literal.Text);
    items.EndLine();
  }
  items.Number(-1).EndLine();
}

// Returns the first offending text in the order the block is written, or null when there is none.
// The pointer leads into Block itself, so it holds only while Block exists and its lists are
// unchanged. Exports are checked whether or not the block is a library.
const std::string* FirstUnwritableText(const ProgramFileBlock& Block) {
  if (IsUnwritableText(Block.ProgramName)) return &Block.ProgramName;
  for (const auto& routine : Block.Subroutines)
    if (IsUnwritableText(routine.Name)) return &routine.Name;
  for (const auto& entry : Block.Exports) {
    if (IsUnwritableText(entry.Name)) return &entry.Name;
    for (const auto& callee : entry.Callees)
      if (IsUnwritableText(callee.Name)) return &callee.Name;
  }
  for (const auto& label : Block.Labels)
    if (IsUnwritableText(label.Text)) return &label.Text;
  for (const auto& row : Block.Instructions)
    if (IsUnwritableText(row.Instruction)) return &row.Instruction;
  for (const auto& literal : Block.DataStrings)
    if (IsUnwritableText(literal.Text)) return &literal.Text;
  return nullptr;
}

}  // namespace pentavore
