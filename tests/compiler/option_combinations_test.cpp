#include <gtest/gtest.h>

#include <set>

#include "compiler_fixture.h"
#include "sample_programs.h"

namespace pentavore::testing {
namespace {

class OptionCombinations : public CompilerFixture {
 protected:
  OptionCombinations() { S.FastCompile = true; }
  void UseOptions(unsigned Mask) { UseCodeOptions(S, Mask); }
  // Every jump of the code leads to the start of one of its instructions or to its end, and
  // no placeholder is left to patch.
  void ExpectEveryJumpLands() const {
    std::set<std::string> starts;
    for (int i = 0; i < S.CodeCount; ++i) starts.insert(Entry(i).Address);
    const CodeEntry& last = Entry(S.CodeCount - 1);
    starts.insert(std::to_string(std::stoi(last.Address) + std::stoi(last.Size)));
    for (int i = 0; i < S.CodeCount; ++i) {
      const CodeEntry& e = Entry(i);
      EXPECT_NE(e.Op1, "?") << i;
      EXPECT_NE(e.Op2, "?") << i;
      const bool jump = (e.Mnemonic.front() == 'J' || e.Mnemonic == "LOOP") && !e.Op1.empty() &&
                        e.Op1.find('R') == std::string::npos;
      if (!jump) continue;
      // A relative target is counted from the jump itself.
      const bool relative = e.Op1.front() == '+' || e.Op1.front() == '-';
      const std::string target = relative ? std::to_string(std::stoi(e.Address) + std::stoi(e.Op1)) : e.Op1;
      EXPECT_EQ(starts.count(target), 1u) << i << ": " << e.Mnemonic << " " << e.Op1;
    }
  }
};

// Each option gives a program different code and never an error of its own, nor a jump
// into the middle of an instruction.
TEST_F(OptionCombinations, EverySampleProgramCompilesUnderEveryCombination) {
  for (const SampleProgram& program : SamplePrograms()) {
    std::set<std::vector<std::string>> codes;
    for (unsigned mask = 0; mask < (1u << kCodeOptions.size()); ++mask) {
      SCOPED_TRACE(program.Name + ", options mask " + std::to_string(mask));
      UseOptions(mask);
      const SimError error = Compile(SourceOf(program));
      ASSERT_EQ(error.Number, 0) << error.Description;
      ASSERT_GT(S.CodeCount, 0);
      EXPECT_EQ(Entry(S.CodeCount - 1).Mnemonic, "HLT");
      ExpectEveryJumpLands();
      codes.insert(Instructions());
    }
    EXPECT_GT(codes.size(), 1u) << program.Name;
  }
}

}  // namespace
}  // namespace pentavore::testing
