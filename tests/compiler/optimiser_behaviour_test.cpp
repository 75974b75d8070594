/*
 * Compiles every sample program with no optimiser option, with each one alone and with all
 * together. Each result must compile without error, end in HLT and keep its jumps on instruction
 * starts.
 */
#include <gtest/gtest.h>

#include <set>

#include "compiler_fixture.h"
#include "sample_programs.h"

namespace pentavore::testing {
namespace {

class OptimiserBehaviour : public CompilerFixture {
 protected:
  OptimiserBehaviour() { S.FastCompile = true; }

  void UseOptions(const std::vector<int>& Options) {
    S.CompilerOptions.fill(false);
    for (const int option : Options) S.CompilerOptions[static_cast<size_t>(option)] = true;
  }

  // Every jump, absolute or relative, leads to the start of an instruction.
  void ExpectEveryJumpLandsOnAnInstruction() const {
    // All starts are collected first, since a jump may lead forward.
    std::set<int> starts;
    for (int i = 0; i < S.CodeCount; ++i) starts.insert(std::stoi(Entry(i).Address));
    for (int i = 0; i < S.CodeCount; ++i) {
      const CodeEntry& e = Entry(i);
      const bool jump = e.Mnemonic.front() == 'J' || e.Mnemonic == "LOOP" || e.Mnemonic == "CAL";
      // A target held in a register is not known from the listing, so such jumps are passed over.
      if (!jump || e.Op1.empty() || e.Op1.find('R') != std::string::npos) continue;
      const bool relative = e.Op1.front() == '+' || e.Op1.front() == '-';
      // A signed operand counts from the jump's own address: +6 at address 10 leads to 16.
      const int target = relative ? std::stoi(e.Address) + std::stoi(e.Op1) : std::stoi(e.Op1);
      EXPECT_EQ(starts.count(target), 1u) << i << ": " << Row(i);
      if (i + 1 < S.CodeCount)
        EXPECT_EQ(std::stoi(Entry(i + 1).Address), std::stoi(e.Address) + std::stoi(e.Size)) << i;
    }
  }
};

TEST_F(OptimiserBehaviour, EverySampleProgramStaysWholeUnderEachOptionAndAllTogether) {
  // The list begins with one empty set, the run without options.
  std::vector<std::vector<int>> sets{{}};
  for (const int option : OptimiserOptions()) sets.push_back({option});
  sets.push_back(OptimiserOptions());
  for (const SampleProgram& program : SamplePrograms()) {
    std::set<std::vector<std::string>> codes;
    for (const auto& options : sets) {
      SCOPED_TRACE(program.Name + ", options " + std::to_string(options.size() == 1 ? options[0] : -1));
      UseOptions(options);
      const SimError error = Compile(SourceOf(program));
      ASSERT_EQ(error.Number, 0) << error.Description;
      ASSERT_EQ(Entry(S.CodeCount - 1).Mnemonic, "HLT");
      ExpectEveryJumpLandsOnAnInstruction();
      codes.insert(Instructions());
    }
    // The set drops equal listings, so at least four different ones must remain, which shows that
    // the options do change the code.
    EXPECT_GT(codes.size(), 3u) << program.Name;
  }
}

}  // namespace
}  // namespace pentavore::testing
