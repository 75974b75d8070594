/*
 * Checks the instruction set that BuildInstructionSet puts into an OpcodeTableType, whose entries
 * are indexed by opcode. Mnemonics are turned into opcodes by two lookups, FindOpCode and
 * OpcodeOf, which agree on known names but report a missing one differently. The other tests read
 * the entries themselves: their order, their place within a group and their attributes. Opcodes
 * appear here as plain numbers, so inserting or moving an instruction shifts the expected values
 * of every later one.
 */
#include "cpu/opcode_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pentavore {
namespace {

class OpcodeTableTest : public ::testing::Test {
 protected:
  // GoogleTest constructs the fixture anew for each test, so clocks changed in one test cannot
  // reach another.
  OpcodeTableTest() { BuildInstructionSet(Table); }

  // Collects a group's mnemonics in opcode order and checks on the way that ListIndex counts from
  // 0 within the group: the names gathered so far give the index the next entry must have.
  std::vector<std::string> MnemonicsOfGroup(int16_t group) const {
    std::vector<std::string> names;
    for (const auto& entry : Table.Entries()) {
      if (entry.Group != group) continue;
      EXPECT_EQ(entry.ListIndex, static_cast<int16_t>(names.size())) << entry.Mnemonic;
      names.push_back(entry.Mnemonic);
    }
    return names;
  }

  OpcodeTableType Table;
};

TEST_F(OpcodeTableTest, BothLookupsGiveTheOpcodeAndTHRIsPSH) {
  ASSERT_EQ(Table.OpcodeCount(), 53);
  for (const auto& [mnemonic, opcode] : std::vector<std::pair<std::string, int>>{
           {"MOV", 0}, {"PSH", 14}, {"THR", 14}, {"JMP", 29}, {"HLT", 47}, {"NOP", 52}}) {
    EXPECT_EQ(Table.FindOpCode(mnemonic), opcode) << mnemonic;
    EXPECT_EQ(Table.OpcodeOf(mnemonic), opcode) << mnemonic;
  }
  // THR has no entry of its own: it shares 14 with PSH, and the entry at 14 names PSH. That is why
  // this round trip through the entries holds for all 53 opcodes.
  for (int opcode = 0; opcode < Table.OpcodeCount(); ++opcode)
    EXPECT_EQ(Table.FindOpCode(Table[opcode].Mnemonic), opcode);
  // The opcodes the stages compare by number.
  for (const auto& [mnemonic, opcode] : std::vector<std::pair<std::string, int16_t>>{
           {"MOV", Opcode::MOV}, {"SWP", Opcode::SWP}, {"TABE", Opcode::TABE}, {"TABI", Opcode::TABI}, {"HLT", Opcode::HLT}})
    EXPECT_EQ(Table.FindOpCode(mnemonic), opcode) << mnemonic;
}

TEST_F(OpcodeTableTest, UnknownMnemonicsAreMissingInEachLookupsOwnWay) {
  // Matching is exact: case, surrounding blanks, prefixes and longer words all count as unknown,
  // for the THR alias too.
  for (const char* text : {"", "mov", "MOV ", " MOV", "MOVE", "THRX", "thr", "MO", "ABCDEFGHIJ"}) {
    EXPECT_EQ(Table.FindOpCode(text), -1) << '"' << text << '"';
    EXPECT_EQ(Table.OpcodeOf(text), 255) << '"' << text << '"';
  }
}

TEST_F(OpcodeTableTest, GroupListsHoldTheirMnemonicsInOpcodeOrder) {
  EXPECT_EQ(MnemonicsOfGroup(0),
            (std::vector<std::string>{"MOV", "MVS", "CVS", "CVI", "LDB", "LDW", "LNS", "LDBI", "LDWI", "TAS", "STB",
                                      "STW", "STBI", "STWI", "PSH", "POP", "SWP"}));
  EXPECT_EQ(MnemonicsOfGroup(5), (std::vector<std::string>{"AND", "OR", "NOT", "SHL", "SHR"}));
  EXPECT_EQ(MnemonicsOfGroup(6), (std::vector<std::string>{"NOP"}));
  // The logical group sits between arithmetic and control transfer.
  EXPECT_EQ(Table[24].Mnemonic, "AND");
  EXPECT_EQ(Table[29].Mnemonic, "JMP");
}

TEST_F(OpcodeTableTest, MemoryReadersAndWritersFollowFromTheMnemonic) {
  for (const auto& entry : Table.Entries()) {
    // LNS is the one reader without the LD prefix. PSH, POP and TAS must carry neither mark.
    const bool writes = entry.Mnemonic.starts_with("ST");
    const bool reads = entry.Mnemonic.starts_with("LD") || entry.Mnemonic == "LNS";
    EXPECT_EQ(entry.WritesMemory, writes ? 1 : 0) << entry.Mnemonic;
    EXPECT_EQ(entry.ReadsMemory, reads ? 1 : 0) << entry.Mnemonic;
  }
}

TEST_F(OpcodeTableTest, EntriesCarryTheirAttributes) {
  const OpcodeEntry& ldwi = Table[8];
  EXPECT_EQ(ldwi.Mnemonic, "LDWI");
  EXPECT_EQ(ldwi.FormatClass, 10);
  // A word in memory is a tag followed by two bytes, so the address moves on by 3 although the
  // access width is 2.
  EXPECT_EQ(ldwi.IndirectIncrement, 3);
  EXPECT_EQ(ldwi.ExecuteClocks, 2);
  EXPECT_EQ(ldwi.MemoryAccessWidth, 2);
  EXPECT_EQ(ldwi.IsLoad, 1);
  EXPECT_EQ(ldwi.UpdatesStatusFlags, 1);
  EXPECT_EQ(ldwi.Description, "Loads word from memory into register, increments indirect source address");

  const OpcodeEntry& cal = Table[38];
  EXPECT_EQ(cal.JumpKind, static_cast<int16_t>(JumpKindType::Call));
  EXPECT_EQ(cal.UsesStack, 1);
  EXPECT_EQ(cal.TransfersControl, 1);
  EXPECT_EQ(Table[39].JumpKind, static_cast<int16_t>(JumpKindType::Conditional));  // LOOP
  EXPECT_EQ(Table[39].WritesRegister, 1);
  EXPECT_EQ(Table[21].ExecuteClocks, 5);  // DIV
}

TEST_F(OpcodeTableTest, RebuildingRestoresDefaultClocksAndKeepsOpcodes) {
  Table.SetExecuteClocks(20, 9);
  EXPECT_EQ(Table[20].ExecuteClocks, 9);
  BuildInstructionSet(Table);
  // Still 53, not 106: building again replaces the entries rather than adding to them.
  EXPECT_EQ(Table.OpcodeCount(), 53);
  EXPECT_EQ(Table[20].ExecuteClocks, 5);
  EXPECT_EQ(Table.FindOpCode("MUL"), 20);
}

// Without entries even the alias THR has no opcode to stand for.
TEST(OpcodeTable, AnEmptyTableFindsNothing) {
  const OpcodeTableType table;
  EXPECT_EQ(table.OpcodeCount(), 0);
  EXPECT_EQ(table.FindOpCode("PSH"), -1);
  EXPECT_EQ(table.OpcodeOf("THR"), 255);
}

}  // namespace
}  // namespace pentavore
