/*
 * Holds the simulated CPU's instruction set and finds an instruction's number from its mnemonic.
 * BuildInstructionSet clears the table and feeds it the definitions in order, so a row's position
 * becomes its opcode. AddInstruction copies each row into an entry, derives the memory flags and
 * list position, and files the mnemonic in a hash index with linear probing. Lookup walks the same
 * probe sequence, and FindOpCode and OpcodeOf differ only in how they report a miss. Both sides
 * depend on KeyOf and SlotOf giving the same result for the same text.
 */
#include "cpu/opcode_table.h"

#include <algorithm>
#include <stdexcept>

namespace pentavore {

// Columns: Group, Mnemonic, FormatClass, ReadsSourceRegister, WritesRegister, IsLoad,
// UpdatesStatusFlags, JumpKind, TransfersControl, UsesStack, ExecuteClocks,
// IndirectIncrement, MemoryAccessWidth, Description. The trailing number is the opcode.
const std::array<InstructionDefinition, kInstructionCount> InstructionSetDefinitions{{
    {0, "MOV", 12, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, "Moves data to register"},                               // 0
    {0, "MVS", 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Moves string to memory"},                               // 1
    {0, "CVS", 9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Not used"},                                              // 2
    {0, "CVI", 10, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, "Not used"},                                             // 3
    {0, "LDB", 10, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, "Loads byte from memory into register"},                 // 4
    {0, "LDW", 10, 0, 1, 1, 1, 0, 0, 0, 2, 0, 2, "Loads word from memory into register"},                 // 5
    {0, "LNS", 10, 0, 1, 1, 0, 0, 0, 0, 2, 0, 2, "Loads word from memory into register - No SR update"},  // 6
    {0, "LDBI", 10, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1,
     "Loads byte from memory into register, increments indirect source address"},  // 7
    {0, "LDWI", 10, 0, 1, 1, 1, 0, 0, 0, 2, 3, 2,
     "Loads word from memory into register, increments indirect source address"},  // 8
    {0, "TAS", 10, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, "Test and set"},                  // 9
    {0, "STB", 9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, "Stores byte to memory"},          // 10
    {0, "STW", 9, 1, 0, 0, 0, 0, 0, 0, 2, 0, 2, "Stores word to memory"},          // 11
    {0, "STBI", 9, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1,
     "Stores byte to memory, increments indirect destination address"},  // 12
    {0, "STWI", 9, 1, 0, 0, 0, 0, 0, 0, 2, 3, 2,
     "Stores word to memory, increments indirect destination address"},                                   // 13
    {0, "PSH", 19, 1, 0, 0, 0, 0, 0, 1, 0, 0, 2, "Pushes value or value in register onto top of stack"},  // 14
    {0, "POP", 20, 0, 1, 0, 1, 0, 0, 1, 0, 0, 2, "Pops value from top of stack into register"},           // 15
    {0, "SWP", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, "Swaps two register values"},                             // 16
    {1, "ADD", 11, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Adds values in registers"},                             // 17
    {1, "SUB", 11, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Subtracts values in registers with signed result"},     // 18
    {1, "SUBU", 11, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Subtracts values in registers with unsigned result"},  // 19
    {1, "MUL", 11, 1, 1, 0, 1, 0, 0, 0, 5, 0, 0, "Multiplies values in registers"},                       // 20
    {1, "DIV", 11, 1, 1, 0, 1, 0, 0, 0, 5, 0, 0, "Divides values in registers"},                          // 21
    {1, "INC", 20, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Increments register value by 1"},                       // 22
    {1, "DEC", 20, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Decrements register value by 1"},                       // 23
    {5, "AND", 11, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Logical AND of registers"},                             // 24
    {5, "OR", 11, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Logical OR of registers"},                               // 25
    {5, "NOT", 11, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Invert register value"},                                // 26
    {5, "SHL", 2, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Shift to left register value"},                          // 27
    {5, "SHR", 2, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, "Shift to right register value"},                         // 28
    {2, "JMP", 5, 1, 0, 0, 0, 2, 1, 0, 0, 0, 0, "Jumps unconditionally"},                                 // 29
    {2, "JEQ", 5, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "Jumps if equal"},                                        // 30
    {2, "JNE", 5, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "Jumps if not equal"},                                    // 31
    {2, "JGT", 5, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "Jumps if greater than"},                                 // 32
    {2, "JGE", 5, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "Jumps if greater than or equal"},                        // 33
    {2, "JLT", 5, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "Jumps if less than"},                                    // 34
    {2, "JLE", 5, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "Jumps if less than or equal"},                           // 35
    {2, "JNZ", 5, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "Jumps if Z status flag is not set"},                     // 36
    {2, "JZR", 5, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "Jumps if Z status flag is set"},                         // 37
    {2, "CAL", 5, 1, 0, 0, 0, 3, 1, 1, 0, 0, 2, "Calls subroutine"},                                      // 38
    {2, "LOOP", 7, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, "Loops if register value is greater than 0"},            // 39
    {2, "JSEL", 17, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "Not used"},                                            // 40
    {2, "TABE", 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Not used"},                                             // 41
    {2, "TABI", 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Not used"},                                            // 42
    {2, "MSF", 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, "Marks stack frame"},                                     // 43
    {2, "RET", 3, 0, 0, 0, 0, 4, 1, 1, 0, 0, 2, "Returns from subroutine"},                               // 44
    {2, "IRET", 3, 0, 0, 0, 0, 4, 1, 1, 0, 0, 2, "Returns from interrupt routine"},                       // 45
    {2, "SWI", 4, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, "Software interrupt - used in OS system calls"},          // 46
    {2, "HLT", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Halts the simulator"},                                   // 47
    {3, "CMP", 11, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, "Compares two numeric values"},                          // 48
    {3, "CPS", 13, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, "Compares two strings"},                                 // 49
    {4, "IN", 16, 0, 1, 1, 0, 0, 0, 0, 0, 0, 2, "Gets input into register or memory"},                    // 50
    {4, "OUT", 15, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, "Puts output from register or memory"},                  // 51
    {6, "NOP", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "No operation (or null operation)"},                      // 52
}};

namespace {

// These two lists alone decide WritesMemory and ReadsMemory; the IsLoad and MemoryAccessWidth
// columns play no part. PSH, for example, has an access width of 2 but gets neither flag. A new
// load or store instruction needs its name here as well as a row in the table.
constexpr std::array<std::string_view, 4> kMemoryWriters{"STB", "STW", "STBI", "STWI"};
constexpr std::array<std::string_view, 5> kMemoryReaders{"LDB", "LDW", "LDBI", "LDWI", "LNS"};

// Names is a template parameter because the two lists are arrays of different sizes. The match is
// exact and case-sensitive.
bool IsOneOf(std::string_view Mnemonic, const auto& Names) {
  return std::find(Names.begin(), Names.end(), Mnemonic) != Names.end();
}

// The compiler pushes a thread's code address with "THR", which is PSH under another name.
constexpr std::string_view kThreadAlias = "THR";
// The alias has no row of its own, so it takes no opcode number and does not appear among the
// entries.
constexpr std::string_view kAliasedMnemonic = "PSH";

}  // namespace

// Packs the characters into one integer, the first in the highest byte used: "ADD" gives 0x414444.
// Zero means no valid key and also marks a free index slot, so empty, overlong and NUL-holding
// names return it. Refusing NUL also keeps keys unique, since a leading one would add nothing to
// the number. More than eight characters would shift the first ones out of the 64 bits. Lower case
// gives a different key.
uint64_t OpcodeTableType::KeyOf(std::string_view Mnemonic) {
  if (Mnemonic.empty() || Mnemonic.size() > kMaxKeyLength) return 0;
  uint64_t key = 0;
  for (const char c : Mnemonic) {
    if (c == '\0') return 0;
    key = (key << 8) | static_cast<unsigned char>(c);
  }
  return key;
}

// The product wraps at 64 bits and the shift keeps its top nine, a number from 0 to 511, which the
// remainder then fits to the index. The high bits are used because every character of the key can
// affect them.
size_t OpcodeTableType::SlotOf(uint64_t Key) {
  return static_cast<size_t>((Key * 0x9E3779B97F4A7C15ULL) >> 55) % kIndexSize;
}

void OpcodeTableType::Clear() {
  Entries_.clear();
  // A zero key is what ends a probe, so the index must be wiped together with the entries; old
  // keys would otherwise still answer with opcodes that no longer exist.
  IndexKeys_.fill(0);
  IndexOpcodes_.fill(kNotFound);
}

void OpcodeTableType::AddInstruction(const InstructionDefinition& Definition) {
  // Both checks come before any change, so a rejected definition leaves the table as it was.
  const uint64_t key = KeyOf(Definition.Mnemonic);
  if (key == 0) throw std::invalid_argument("A mnemonic has one to eight characters");
  if (OpcodeCount() >= kCapacity) throw std::length_error("The instruction set is full");

  OpcodeEntry entry;
  entry.Group = Definition.Group;
  entry.Mnemonic = std::string(Definition.Mnemonic);
  entry.FormatClass = Definition.FormatClass;
  entry.ReadsSourceRegister = Definition.ReadsSourceRegister;
  entry.WritesRegister = Definition.WritesRegister;
  entry.IndirectIncrement = Definition.IndirectIncrement;
  entry.UpdatesStatusFlags = Definition.UpdatesStatusFlags;
  entry.JumpKind = Definition.JumpKind;
  entry.TransfersControl = Definition.TransfersControl;
  entry.UsesStack = Definition.UsesStack;
  entry.IsLoad = Definition.IsLoad;
  entry.ExecuteClocks = Definition.ExecuteClocks;
  entry.MemoryAccessWidth = Definition.MemoryAccessWidth;
  entry.Description = std::string(Definition.Description);
  // Derived from the name rather than copied. A name found among the writers is not looked for
  // among the readers, so an entry has at most one of the two flags.
  entry.WritesMemory = IsOneOf(Definition.Mnemonic, kMemoryWriters) ? 1 : 0;
  entry.ReadsMemory = (!entry.WritesMemory && IsOneOf(Definition.Mnemonic, kMemoryReaders)) ? 1 : 0;
  // The zero-based place within the entry's own group, counted before the entry is appended so
  // that it does not count itself. LOOP, opcode 39, follows ten group 2 rows that start at JMP,
  // opcode 29, and so gets 10. Counting also works when a group's rows are not next to each other.
  entry.ListIndex = static_cast<int16_t>(std::count_if(
      Entries_.begin(), Entries_.end(), [&](const OpcodeEntry& e) { return e.Group == Definition.Group; }));

  // Taken before the append, so it is the position the new entry is about to fill: MOV, added
  // first, gets 0.
  const auto opcode = OpcodeCount();
  Entries_.push_back(std::move(entry));

  // The first entry of a mnemonic answers its lookups; a later duplicate is never found.
  for (size_t slot = SlotOf(key);; slot = (slot + 1) % kIndexSize) {
    if (IndexKeys_[slot] == key) return;
    // A free slot ends the search for a place. The loop has no other exit for a new key, so the
    // index must have more slots than the table can hold entries.
    if (IndexKeys_[slot] == 0) {
      IndexKeys_[slot] = key;
      IndexOpcodes_[slot] = opcode;
      return;
    }
  }
}

// The alias is replaced before hashing, so "THR" returns 14, the opcode of PSH, and a row named
// THR could never be reached.
int16_t OpcodeTableType::Lookup(std::string_view Mnemonic) const {
  if (Mnemonic == kThreadAlias) Mnemonic = kAliasedMnemonic;
  const uint64_t key = KeyOf(Mnemonic);
  if (key == 0) return kNotFound;
  for (size_t slot = SlotOf(key);; slot = (slot + 1) % kIndexSize) {
    if (IndexKeys_[slot] == key) return IndexOpcodes_[slot];
    // A free slot proves the name absent, because AddInstruction would have used it. This holds
    // only while keys are not removed one by one: zeroing a slot in the middle of a run would hide
    // the keys stored after it.
    if (IndexKeys_[slot] == 0) return kNotFound;
  }
}

int16_t OpcodeTableType::FindOpCode(std::string_view OpCode) const { return Lookup(OpCode); }

// Reports a miss as kUnknownOpcode instead of the signed kNotFound. The narrowing cast relies on
// opcodes fitting in eight bits, and no real instruction may have the number kUnknownOpcode.
uint8_t OpcodeTableType::OpcodeOf(std::string_view OpCode) const {
  const int16_t opcode = Lookup(OpCode);
  return opcode == kNotFound ? kUnknownOpcode : static_cast<uint8_t>(opcode);
}

// Clearing first makes a repeated call harmless: the table again holds opcodes 0 to 52, where
// appending would number a second set from 53. Inserting or moving a row renumbers the
// instructions after it, so a new one belongs at the end if existing opcodes are to stay valid.
void BuildInstructionSet(OpcodeTableType& OpcodeTable) {
  OpcodeTable.Clear();
  for (const auto& definition : InstructionSetDefinitions) OpcodeTable.AddInstruction(definition);
}

namespace SupportModule {

uint8_t OpcodeOf(const OpcodeTableType& OpcodeTable, std::string_view OpCode) { return OpcodeTable.OpcodeOf(OpCode); }

}  // namespace SupportModule

}  // namespace pentavore
