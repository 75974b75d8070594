// Small programs made from fixed seeds, each run in every pipeline setting under each
// write policy and compared with the run without the pipeline. A failure names its seed
// and shows the program, so it repeats as it is.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pipeline/cosimulation_machine.h"

namespace pentavore {
namespace {

// Register and memory arithmetic, loads and stores of bytes and words (direct and through
// a pointer), pushes and pops in balance, reads of SP, output, calls,
// short forward jumps and loops of a few passes. Values stay small: each sum is cut back
// with AND, so no run ends in an overflow.
class ProgramMaker {
 public:
  explicit ProgramMaker(uint32_t Seed) : Random_(Seed) {}

  std::vector<std::string> Make() {
    const int blocks = 5 + Pick(4);
    for (int block = 0; block < blocks; ++block) {
      switch (Pick(6)) {
        case 0:
          Loop();
          break;
        case 1:
          ForwardJump();
          break;
        case 2:
          Call();
          break;
        default:
          Straight(2 + Pick(3));
          break;
      }
    }
    Code_.push_back("HLT");
    Code_.insert(Code_.end(), {"S:", "ADD #3, R05", "AND #255, R05", "STW R05, 174", "LDB 175, R04", "RET"});
    return Code_;
  }

 private:
  int Pick(int Count) { return static_cast<int>(Random_() % static_cast<uint32_t>(Count)); }
  std::string Reg() { return "R0" + std::to_string(1 + Pick(5)); }
  // Words at 160 to 178, so that byte and word accesses overlap.
  std::string Word() { return std::to_string(160 + 2 * Pick(10)); }
  std::string Byte() { return std::to_string(160 + Pick(20)); }
  std::string Small() { return "#" + std::to_string(Pick(40)); }

  void Straight(int Count) {
    for (int i = 0; i < Count; ++i) Instruction();
  }

  void Instruction() {
    const std::string a = Reg(), b = Reg();
    switch (Pick(17)) {
      case 0:
        Code_.push_back("MOV " + Small() + ", " + a);
        break;
      case 1:
        Code_.insert(Code_.end(), {"ADD " + a + ", " + b, "AND #255, " + b});
        break;
      case 2:
        Code_.push_back("SUB " + Small() + ", " + a);
        break;
      case 3:
        Code_.push_back("STW " + a + ", " + Word());
        break;
      case 4:
        Code_.push_back("STB " + a + ", " + Byte());
        break;
      case 5:
        Code_.push_back("LDW " + Word() + ", " + a);
        break;
      case 6:
        Code_.push_back("LDB " + Byte() + ", " + a);
        break;
      case 7:
        Code_.push_back("STW " + Small() + ", " + Word());
        break;
      case 8:
        Code_.insert(Code_.end(), {"PSH " + a, "INC " + b, "POP " + b});
        break;
      case 9:
        Code_.insert(Code_.end(), {"PSH " + a, "MOV SP, " + b, "SUB #8000, " + b, "POP " + a});
        break;
      case 10:
        Code_.insert(Code_.end(), {"SUB " + a + ", " + b, "AND #255, " + b});
        break;
      case 11:
        Code_.push_back("OUT " + a + ", 0");
        break;
      case 12:
        Code_.insert(Code_.end(), {"MOV #" + Word() + ", R07", "STW " + a + ", @R07", "LDW @R07, " + b});
        break;
      case 13:
        Code_.insert(Code_.end(), {"MOV #" + Word() + ", R07", "LDBI @R07, " + a, "STBI " + b + ", @R07"});
        break;
      case 14:
        Code_.push_back("CMP " + a + ", " + b);
        break;
      case 15:
        Code_.insert(Code_.end(), {"INC " + a, "AND #255, " + a});
        break;
      default:
        Code_.push_back("NOP");
        break;
    }
  }

  std::string Label() { return "L" + std::to_string(++Labels_); }

  // A counted loop, closed by LOOP or by a conditional jump.
  void Loop() {
    const std::string label = Label();
    Code_.push_back("MOV #" + std::to_string(2 + Pick(3)) + ", R06");
    Code_.push_back(label + ":");
    Straight(1 + Pick(3));
    if (Pick(2) == 0) {
      Code_.push_back("LOOP $" + label + ", R06");
    } else {
      Code_.insert(Code_.end(), {"DEC R06", "CMP #0, R06", "JNE $" + label});
    }
  }

  void ForwardJump() {
    const std::string label = Label();
    static const char* const jumps[] = {"JGT", "JEQ", "JNE", "JLT", "JMP"};
    const std::string jump = jumps[Pick(5)];
    if (jump != "JMP") Code_.push_back("CMP " + Small() + ", " + Reg());
    Code_.push_back(jump + " $" + label);
    Straight(1 + Pick(2));
    Code_.push_back(label + ":");
  }

  void Call() { Code_.insert(Code_.end(), {"MSF", "CAL $S"}); }

  std::mt19937 Random_;
  std::vector<std::string> Code_;
  int Labels_ = 0;
};

std::string Listing(const std::vector<std::string>& Code) {
  std::string text;
  for (const std::string& line : Code) text += "\n  " + line;
  return text;
}

// A machine reused from run to run ends each run as a fresh one would.
TEST(GeneratedPrograms, AReusedMachineRunsAsAFreshOne) {
  const std::vector<std::string> code = ProgramMaker(7).Make();
  const Setting setting{"", true, true, true, 5, 0, WritePolicy::WriteBack};
  Machine fresh;
  const Machine::State expected = fresh.RunUnder(setting, code);
  Machine reused;
  reused.RunUnder({"", false, false, false, 5, 2, WritePolicy::None}, ProgramMaker(8).Make());
  reused.RunUnder(setting, ProgramMaker(9).Make());
  const Machine::State got = reused.RunUnder(setting, code);
  EXPECT_TRUE(got == expected) << Difference(got, expected);
}

TEST(GeneratedPrograms, EverySettingEndsAsTheUnpipelinedRun) {
  Machine reference, machine;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const std::vector<std::string> code = ProgramMaker(seed).Make();
    for (const WritePolicy policy : {WritePolicy::None, WritePolicy::WriteThrough, WritePolicy::WriteBack}) {
      // Memory waits for every other seed: stores then hold the write-result stage.
      const int16_t cycles = seed % 2 == 0 ? int16_t{2} : int16_t{0};
      const Machine::State expected = reference.RunUnder({"", false, false, false, 5, cycles, policy}, code);
      // A program that meets an error of typed data memory (a word read where bytes were
      // stored) stops where the error is met, which the pipeline reaches with younger
      // instructions in flight: such runs are not compared.
      if (!expected.Halted) continue;
      for (const Setting& setting : PipelinedSettings(policy, cycles)) {
        const Machine::State got = machine.RunUnder(setting, code);
        EXPECT_TRUE(got == expected) << "seed " << seed << ", " << Describe(setting) << ":"
                                     << Difference(got, expected) << Listing(code);
      }
    }
  }
}

}  // namespace
}  // namespace pentavore
