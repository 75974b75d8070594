#pragma once
// The instruction set of the simulated CPU: one entry per instruction, and the lookup
// from a mnemonic to its opcode. An instruction's opcode is its position in the table,
// so the order of the entries is part of every program's binary form.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pentavore {

// What jumping an instruction does; the stages and the pipeline steer by it.
enum class JumpKindType : int16_t { None = 0, Conditional = 1, Unconditional = 2, Call = 3, Return = 4 };

struct OpcodeEntry {
  int16_t Group = 0;
  std::string Mnemonic;
  int16_t FormatClass = 0;
  int16_t ReadsSourceRegister = 0;
  int16_t WritesRegister = 0;
  int16_t IndirectIncrement = 0;
  int16_t UpdatesStatusFlags = 0;
  int16_t JumpKind = 0;
  int16_t TransfersControl = 0;
  int16_t UsesStack = 0;
  int16_t WritesMemory = 0;
  int16_t ReadsMemory = 0;
  int16_t IsLoad = 0;
  int16_t ExecuteClocks = 0;
  int16_t MemoryAccessWidth = 0;
  int16_t ListIndex = 0;
  std::string Description;
};

// One instruction as it is defined, in the order the dialog's AddInstruction takes it.
struct InstructionDefinition {
  int16_t Group;
  std::string_view Mnemonic;
  int16_t FormatClass;
  int16_t ReadsSourceRegister;
  int16_t WritesRegister;
  int16_t IsLoad;
  int16_t UpdatesStatusFlags;
  int16_t JumpKind;
  int16_t TransfersControl;
  int16_t UsesStack;
  int16_t ExecuteClocks;
  int16_t IndirectIncrement;
  int16_t MemoryAccessWidth;
  std::string_view Description;
};

// A tab of the instruction dialog: one group of instructions.
struct InstructionGroup {
  int16_t Group;
  std::string_view Caption;
  std::string_view Key;
};

inline constexpr int kInstructionCount = 53;
inline constexpr int kInstructionGroupCount = 7;

// The 53 instructions in opcode order.
extern const std::array<InstructionDefinition, kInstructionCount> InstructionSetDefinitions;

// The opcodes of the instructions the stages single out, so that they compare numbers.
namespace Opcode {
inline constexpr int16_t MOV = 0;
inline constexpr int16_t MVS = 1;
inline constexpr int16_t CVS = 2;
inline constexpr int16_t CVI = 3;
inline constexpr int16_t TAS = 9;
inline constexpr int16_t SWP = 16;
inline constexpr int16_t CAL = 38;
inline constexpr int16_t TABE = 41;
inline constexpr int16_t TABI = 42;
inline constexpr int16_t RET = 44;
inline constexpr int16_t IRET = 45;
inline constexpr int16_t SWI = 46;
inline constexpr int16_t HLT = 47;
inline constexpr int16_t CPS = 49;
inline constexpr int16_t IN = 50;
inline constexpr int16_t OUT = 51;
}  // namespace Opcode

// The dialog's tabs by group number.
inline constexpr std::array<InstructionGroup, kInstructionGroupCount> InstructionGroups{{
    {0, "Data Transfer", "DATATRANSFER"},
    {1, "Arithmetic", "ARITHMETIC"},
    {2, "Control Transfer", "CONTROLTRANSFER"},
    {3, "Comparison", "COMPARISON"},
    {4, "I/O", "IO"},
    {5, "Logical", "LOGICALINST"},
    {6, "Miscellaneous", "MISCINST"},
}};

// The groups in the order their instructions appear in the table: the logical
// instructions sit between the arithmetic and the control-transfer ones.
inline constexpr std::array<int16_t, kInstructionGroupCount> InstructionGroupOrder{0, 1, 5, 2, 3, 4, 6};

class OpcodeTableType {
 public:
  static constexpr int16_t kNotFound = -1;        // FindOpCode's answer for an unknown mnemonic
  static constexpr uint8_t kUnknownOpcode = 255;  // OpcodeOf's answer for an unknown mnemonic
  // Opcodes fit in one byte, and 255 already means "no such mnemonic".
  static constexpr int kCapacity = 255;

  OpcodeTableType() { Clear(); }

  // Empties the table (OpcodeCount 0).
  void Clear();

  // Appends one entry at opcode OpcodeCount. WritesMemory and ReadsMemory follow from
  // the mnemonic, and ListIndex is the entry's position among those of its group.
  void AddInstruction(const InstructionDefinition& Definition);

  int16_t OpcodeCount() const { return static_cast<int16_t>(Entries_.size()); }
  const std::vector<OpcodeEntry>& Entries() const { return Entries_; }
  const OpcodeEntry& operator[](int Opcode) const { return Entries_.at(Opcode); }
  bool IsOpcode(int Opcode) const { return Opcode >= 0 && Opcode < OpcodeCount(); }

  // The dialog's clocks list changes an instruction's extra execute clocks until the next rebuild.
  void SetExecuteClocks(int Opcode, int16_t Clocks) { Entries_.at(Opcode).ExecuteClocks = Clocks; }

  // Exact, case-sensitive lookups; "THR" answers as "PSH".
  int16_t FindOpCode(std::string_view OpCode) const;
  uint8_t OpcodeOf(std::string_view OpCode) const;

 private:
  // Mnemonics are short: up to eight characters packed into one number make the key of an
  // open-addressed index, so a lookup costs a few comparisons and no string compare.
  static constexpr int kIndexSize = 512;
  static constexpr size_t kMaxKeyLength = 8;
  static uint64_t KeyOf(std::string_view Mnemonic);
  static size_t SlotOf(uint64_t Key);
  int16_t Lookup(std::string_view Mnemonic) const;

  std::vector<OpcodeEntry> Entries_;
  std::array<uint64_t, kIndexSize> IndexKeys_{};
  std::array<int16_t, kIndexSize> IndexOpcodes_{};
};

// Builds the 53 entries from their definitions, in opcode order, over whatever the table
// held. Every rebuild restores the default execute clocks; the opcodes never change.
void BuildInstructionSet(OpcodeTableType& OpcodeTable);

namespace SupportModule {
// The opcode of a mnemonic, or 255 when the instruction set has none.
uint8_t OpcodeOf(const OpcodeTableType& OpcodeTable, std::string_view OpCode);
}  // namespace SupportModule

}  // namespace pentavore
