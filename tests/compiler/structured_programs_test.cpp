#include <gtest/gtest.h>

#include <set>

#include "structured_fixture.h"
#include "structured_programs.h"

namespace pentavore::testing {
namespace {

using StructuredProgramCode = StructuredFixture;

// Each program compiles whole, with and without the optimiser's redundant-code removal:
// every call leads to the start of a subroutine that kept its code, the program starts
// at an instruction and ends with HLT.
TEST_F(StructuredProgramCode, EveryCallLeadsToASubroutineAndTheProgramStartsAtAnInstruction) {
  for (const bool remove : {false, true}) {
    Option(CompilerOption::RemoveRedundantCode, remove);
    for (const StructuredProgram& program : StructuredPrograms()) {
      SCOPED_TRACE(program.Name + (remove ? " (redundant code removed)" : ""));
      LastError = Compile(program.Source);
      ASSERT_EQ(LastError.Number, 0) << LastError.Description;
      std::set<std::string> starts, addresses;
      for (int i = 0; i < S.SubroutineCount; ++i)
        starts.insert(std::to_string(S.SubroutineTable[static_cast<size_t>(i)].StartAddress));
      for (int i = 0; i < S.CodeCount; ++i) addresses.insert(Entry(i).Address);
      for (int i = 0; i < S.CodeCount; ++i) {
        if (Entry(i).Mnemonic != "CAL") continue;
        if (!remove) EXPECT_EQ(Entry(i).Kind, 1);  // re-emission drops the marks once patched
        EXPECT_TRUE(starts.count(Entry(i).Op1)) << Row(i);
        EXPECT_TRUE(addresses.count(Entry(i).Op1)) << Row(i);
      }
      EXPECT_TRUE(addresses.count(std::to_string(S.ProgramStartAddress)));
      EXPECT_EQ(Entry(S.CodeCount - 1).Mnemonic, "HLT");
    }
  }
}

}  // namespace
}  // namespace pentavore::testing
