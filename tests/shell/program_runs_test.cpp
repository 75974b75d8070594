// Small programs run to their end with the pipeline off, on, and on with operand
// forwarding: the registers, flags and stack they leave are the same each way.

#include <map>

#include "cpu/running_fixture.h"

namespace pentavore {
namespace {

// One program and the state it must leave. Registers maps a register number to its value, and
// registers missing from it are not checked. SR and Stack are compared whole, so an empty Stack
// means that nothing may be left on it.
struct ProgramCase {
  std::string Name;
  std::vector<std::string> Code;
  std::map<int16_t, int16_t> Registers;
  int16_t SR;
  std::vector<int16_t> Stack;  // top first
};

enum class Mode { NoPipeline, Pipeline, Forwarding };

class ProgramRuns : public RunningFixture, public ::testing::WithParamInterface<Mode> {};

// The second operand is the destination: in DependentArithmetic R01 and R02 start at 7, ADD makes
// R01 14, MUL makes R02 98, and SUB #100 leaves -2. Its instructions need results of the ones just
// before them, which is where a pipeline could go astray.
const std::vector<ProgramCase>& Cases() {
  // Some results show a detail of an instruction. STB keeps the low byte, so 300 is loaded back as
  // 44. STBI writes 7 to address 50 and then steps the pointer at address 10 to 51. In the jump
  // programs, R01 still being 0 shows that the instruction in between was skipped.
  static const std::vector<ProgramCase> cases{
      {"CountDown",
       {"MOV #5, R01", "L:", "ADD #2, R02", "DEC R01", "JNZ $L", "HLT"},
       {{1, 0}, {2, 10}},
       1,
       {}},
      {"DependentArithmetic",
       {"MOV #7, R01", "MOV R01, R02", "ADD R02, R01", "MUL R01, R02", "SUB #100, R02", "HLT"},
       {{1, 14}, {2, -2}},
       2,
       {}},
      {"LoadsAndStores",
       {"MOV #300, R01", "STW R01, 20", "LDW 20, R02", "MOV #20, R03", "LDW @R03, R04", "STB R01, 40",
        "LDB 40, R05", "HLT"},
       {{2, 300}, {4, 300}, {5, 44}},
       0,
       {}},
      {"CallAndReturn",
       {"MOV #1, R01", "MSF", "CAL $SUB", "ADD #10, R01", "HLT", "SUB:", "ADD #5, R01", "RET"},
       {{1, 16}},
       0,
       {}},
      {"StackValues",
       {"PSH #3", "PSH #4", "POP R01", "PSH R01", "PSH #9", "HLT"},
       {{1, 4}},
       0,
       {9, 4, 3}},
      {"CompareAndBranch",
       {"MOV #3, R01", "CMP #5, R01", "JLT $LESS", "MOV #1, R02", "HLT", "LESS:", "MOV #2, R02", "HLT"},
       {{2, 2}},
       0,
       {}},
      {"LoopCounter",
       {"MOV #4, R01", "TOP:", "INC R02", "LOOP $TOP, R01", "HLT"},
       {{1, 0}, {2, 4}},
       0,
       {}},
      {"AutoIncrement",
       {"MOV #65, R01", "STB R01, 100", "MOV #66, R01", "STB R01, 101", "MOV #100, R02", "LDBI @R02, R03",
        "LDBI @R02, R04", "HLT"},
       {{2, 102}, {3, 65}, {4, 66}},
       0,
       {}},
      {"Strings",
       {"MOV #72, R01", "STB R01, 100", "MOV #73, R01", "STB R01, 101", "MVS 100, 120", "LDB 121, R02",
        "CPS 100, 120", "HLT"},
       {{2, 73}},
       1,
       {}},
      {"SwapShiftAndLogic",
       {"MOV #6, R01", "MOV #3, R02", "SWP R01, R02", "SHL #2, R01", "SHR #1, R02", "AND #10, R01", "OR #1, R02",
        "NOT R02, R03", "DIV #3, R01", "HLT"},
       {{1, 2}, {2, 3}, {3, -4}},
       0,
       {}},
      {"JumpTable",
       {"MOV #3, R01", "JSEL $TAB, R01", "HLT", "TAB:", "TABI $A, #1", "TABI $B, #3", "TABE $C", "A:",
        "MOV #1, R02", "HLT", "B:", "MOV #2, R02", "HLT", "C:", "MOV #3, R02", "HLT"},
       {{2, 2}},
       0,
       {}},
      {"PointerStore",
       {"MOV #50, R01", "STW R01, 10", "MOV #7, R02", "STBI R02, @10", "LDW 10, R03", "LDB 50, R04", "HLT"},
       {{3, 51}, {4, 7}},
       0,
       {}},
      {"WritingThePCJumps",
       {"MOV #12, PC", "MOV #1, R01", "MOV #2, R02", "HLT"},
       {{1, 0}, {2, 2}},
       0,
       {}},
      {"ForwardJumpOverCode",
       {"JMP $END", "MOV #1, R01", "END:", "MOV #2, R02", "HLT"},
       {{1, 0}, {2, 2}},
       0,
       {}},
  };
  return cases;
}

TEST_P(ProgramRuns, EveryProgramEndsWithTheSameRegistersFlagsAndStack) {
  // The programs share one simulator within a test, so the state is cleared and a new program
  // created before the next code is loaded.
  for (const ProgramCase& program : Cases()) {
    SCOPED_TRACE(program.Name);
    Cpu0.ClearSimState(false, false);
    Cpu0.CreateNewProgram("TEST", 0, 0, 0, 2);
    // Without a pipeline nothing is switched on. In the other two modes the argument alone tells
    // them apart, true meaning operand forwarding.
    if (GetParam() != Mode::NoPipeline) UsePipeline(GetParam() == Mode::Forwarding);
    // Emptied here so that the notices printed when a program fails to halt are its own, not those
    // of setup or an earlier program.
    Platform.Boxes.clear();
    LoadCode(program.Code);
    Run();
    // Checked first, because registers and flags mean little if the program stopped before its
    // HLT.
    EXPECT_TRUE(Cpu0.HaltInstruction) << ::testing::PrintToString(NoticeTexts());
    for (const auto& [reg, value] : program.Registers) EXPECT_EQ(Reg(reg), value) << "R" << reg;
    EXPECT_EQ(SR(), program.SR);
    EXPECT_EQ(StackTopFirst(), program.Stack);
  }
}

// The last argument names the test for its mode, so a failure shows which one broke; GoogleTest
// needs these names to be unique. The default branch stands for Forwarding and gives the lambda a
// result on every path, so a mode added later needs its own case.
INSTANTIATE_TEST_SUITE_P(AllModes, ProgramRuns,
                         ::testing::Values(Mode::NoPipeline, Mode::Pipeline, Mode::Forwarding),
                         [](const auto& info) {
                           switch (info.param) {
                             case Mode::NoPipeline:
                               return "NoPipeline";
                             case Mode::Pipeline:
                               return "Pipeline";
                             default:
                               return "Forwarding";
                           }
                         });

}  // namespace
}  // namespace pentavore
