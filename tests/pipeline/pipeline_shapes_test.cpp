// Programs of the shapes where a pipeline is most easily wrong, each run with the pipeline
// in its settings and compared with the run without it: instructions that reach data
// memory in their execute step right behind stores, reads of SP right behind the
// instructions that move it, loops whose closing jump is mispredicted on the last pass,
// and loads right behind stores under each write policy.

#include <string>
#include <vector>

#include "pipeline/cosimulation_machine.h"

namespace pentavore {
namespace {

constexpr WritePolicy kPolicies[] = {WritePolicy::None, WritePolicy::WriteThrough, WritePolicy::WriteBack};

// Runs Code without the pipeline and then under each setting; every run must end as the
// first did. The machines are shared by the tests of this file.
Machine::State ExpectSameEverywhere(const std::vector<std::string>& Code, const std::vector<Setting>& Settings,
                                    const std::string& Name) {
  static Machine reference, machine;
  const Setting off{"", false, false, false, 5, Settings.front().MemoryCycles, Settings.front().Policy};
  const Machine::State expected = reference.RunUnder(off, Code);
  for (const Setting& setting : Settings) {
    const Machine::State got = machine.RunUnder(setting, Code);
    EXPECT_TRUE(got == expected) << Name << ", " << Describe(setting) << ":" << Difference(got, expected);
  }
  return expected;
}

std::vector<Setting> FiveStageSettings(WritePolicy Policy, int16_t MemoryCycles) {
  std::vector<Setting> settings = PipelinedSettings(Policy, MemoryCycles);
  settings.resize(4);  // the five-stage ones come first
  return settings;
}

// ---------------------------------------------------------------------------
// The programs reported wrong, with what the CPU without a pipeline gives.

struct Reported {
  const char* Name;
  std::vector<std::string> Code;
  int16_t Register;
  int16_t Value;
  WritePolicy ValueUnder = WritePolicy::WriteThrough;
};

const std::vector<Reported> kReported = {
    {"a string moved behind the stores of its bytes",
     {"STB #65, 120", "STB #66, 121", "STB #0, 122", "MVS 120, 160", "LDB 160, R01", "LDB 161, R02", "HLT"}, 2, 66},
    {"test and set behind stores",
     {"STB #1, 130", "STB #2, 131", "STW #7, 120", "TAS 120, R01", "LDW 120, R02", "HLT"}, 1, 7},
    {"test and set's own 1 stays",
     {"STB #1, 130", "STB #2, 131", "STW #7, 120", "TAS 120, R01", "LDW 120, R02", "HLT"}, 2, 1},
    {"a push seen by the next read of SP", {"LDW 3, R00", "NOP", "PSH R00", "MOV SP, R02", "OUT R02, 0", "HLT"}, 2,
     8098},
    {"an overflow on the mispredicted path",
     {"MOV #39, R04", "C2:", "SHL #2, R04", "INC R09", "CMP #4, R09", "JNE $C2", "HLT"}, 4, 9984},
    {"a store lost under None is not forwarded",
     {"MOV #29, R06", "MOV #206, R08", "STWI R06, @R08", "LDWI @R08, R02", "MOV #206, R08", "LDW @R08, R03", "HLT"}, 3,
     0, WritePolicy::None},
};

TEST(PipelineShapes, TheReportedProgramsGiveTheUnpipelinedResultInEverySetting) {
  for (const Reported& program : kReported)
    for (const WritePolicy policy : kPolicies)
      for (const int16_t cycles : {int16_t{0}, int16_t{3}}) {
        const std::string name = std::string(program.Name) + ", " + PolicyName(policy);
        const Machine::State expected = ExpectSameEverywhere(program.Code, PipelinedSettings(policy, cycles), name);
        if (policy == program.ValueUnder) EXPECT_EQ(expected.Registers.at(program.Register), program.Value) << name;
      }
}

// The loop's output on the last pass, whose jump is predicted taken and is not: the
// instruction fetched from the target must not print again.
TEST(PipelineShapes, AMispredictedLoopPrintsOnlyItsOwnPasses) {
  const std::vector<std::string> code = {"C1:", "OUT R03, 0", "INC R09", "CMP #4, R09", "JNE $C1", "HLT"};
  Machine machine;
  for (const Setting& setting : PipelinedSettings(WritePolicy::WriteThrough))
    EXPECT_EQ(machine.RunUnder(setting, code).Console, "0000") << Describe(setting);
}

// ---------------------------------------------------------------------------
// Instructions that read or write data memory in their execute step, right behind one,
// two and three stores to the bytes they use. The texts start at 120 and 140 (each two
// letters and an end), results go from 160 on.

struct ExecuteAccess {
  const char* Name;
  std::vector<std::string> Behind;  // the instruction and what shows its effect
};

const std::vector<ExecuteAccess> kExecuteAccesses = {
    {"MVS", {"MVS 120, 160", "LDW 160, R01", "LDB 162, R02"}},
    {"CPS", {"CPS 120, 140", "MOV SR, R01"}},
    {"TAS", {"TAS 120, R01", "LDW 120, R02"}},
    {"CVS", {"CVS R05, 120", "LDW 120, R01", "LDW 122, R02"}},
    {"CVI", {"CVI 120, R01"}},
    {"OUT", {"MOV #120, R03", "OUT @R03, 0"}},
};

// The stores before the instruction: its text's bytes (the last one, or two, or three).
std::vector<std::string> StoresBefore(int Count) {
  const std::vector<std::string> all = {"STB #55, 120", "STB #52, 121", "STB #0, 122", "STB #56, 140",
                                        "STB #0, 141"};
  std::vector<std::string> code = {"MOV #-317, R05", "STB #49, 120", "STB #50, 121", "STB #51, 122", "STB #57, 140",
                                   "STB #57, 141", "STB #0, 142", "NOP", "NOP", "NOP", "NOP", "NOP"};
  code.insert(code.end(), all.end() - Count, all.end());
  return code;
}

TEST(PipelineShapes, ExecuteStepMemoryAccessesSeeTheStoresBeforeThem) {
  for (const ExecuteAccess& access : kExecuteAccesses)
    for (int stores = 1; stores <= 3; ++stores)
      for (const WritePolicy policy : kPolicies) {
        std::vector<std::string> code = StoresBefore(stores);
        code.insert(code.end(), access.Behind.begin(), access.Behind.end());
        code.push_back("HLT");
        ExpectSameEverywhere(code, FiveStageSettings(policy, stores == 2 ? 2 : 0),
                             std::string(access.Name) + " behind " + std::to_string(stores) + " stores");
      }
}

// The seven-status clocks run the same instructions behind three stores.
TEST(PipelineShapes, ExecuteStepMemoryAccessesUnderTheSevenStatusClocks) {
  for (const ExecuteAccess& access : kExecuteAccesses) {
    std::vector<std::string> code = StoresBefore(3);
    code.insert(code.end(), access.Behind.begin(), access.Behind.end());
    code.push_back("HLT");
    std::vector<Setting> settings = PipelinedSettings(WritePolicy::WriteThrough);
    settings.erase(settings.begin(), settings.begin() + 4);
    ExpectSameEverywhere(code, settings, std::string(access.Name) + ", seven statuses");
  }
}

// ---------------------------------------------------------------------------
// Every instruction that moves SP, followed at once by each way of reading SP.

std::vector<std::string> StackPointerProgram(const std::string& Reader) {
  return {"PSH #1",  Reader,          // a push
          "POP R04", Reader,          // a pop
          "MSF",     Reader,          // a frame marked
          "CAL $S",  Reader,          // back from a call: the return moved SP last
          "PSH #7",  "PSH #8", "POP R04", Reader,
          "HLT",
          "S:",      Reader,          // into the call: the call moved SP last
          "RET"};
}

TEST(PipelineShapes, EveryReadOfSPSeesTheInstructionThatMovedItLast) {
  // Each reader leaves what it read where the end state shows it: on the stack, or added
  // up in a register (less a constant, so that the sum does not overflow).
  const std::vector<std::vector<std::string>> readers = {
      {"PSH SP"}, {"ADD SP, R02", "SUB #8090, R02"}, {"MOV SP, R03", "SUB #8090, R03", "ADD R03, R06"}};
  for (const std::vector<std::string>& lines : readers) {
    const std::string& reader = lines.front();
    std::vector<std::string> code = StackPointerProgram(reader);
    for (size_t i = 0; i < code.size(); ++i)
      if (code[i] == reader) {
        code.insert(code.begin() + static_cast<long>(i + 1), lines.begin() + 1, lines.end());
        i += lines.size() - 1;
      }
    std::vector<Setting> settings = PipelinedSettings(WritePolicy::WriteThrough);
    ExpectSameEverywhere(code, settings, reader);
  }
}

// ---------------------------------------------------------------------------
// Loops whose closing jump is predicted taken on the last pass: the first instruction of
// the loop, fetched again from the target, must leave no trace.

TEST(PipelineShapes, NothingFetchedOnAMispredictedPathActs) {
  const std::vector<std::vector<std::string>> firsts = {
      {"OUT R09, 0"}, {"STW R09, 150"}, {"SHL #2, R04"}, {"PSH R09"}, {"MVS 120, 160"}, {"ADD R09, R05"}};
  for (const auto& first : firsts) {
    std::vector<std::string> code = {"MOV #39, R04", "STB #65, 120", "L:"};
    code.insert(code.end(), first.begin(), first.end());
    code.insert(code.end(), {"INC R09", "CMP #4, R09", "JNE $L", "HLT"});
    std::vector<Setting> settings;
    for (const Setting& setting : PipelinedSettings(WritePolicy::WriteThrough, 0))
      if (setting.Prediction) settings.push_back(setting);
    // A store behind an older store that waits for memory: the jump's write result waits too.
    settings.push_back({"", true, true, true, 5, 2, WritePolicy::WriteThrough});
    ExpectSameEverywhere(code, settings, first.front());
  }
}

// ---------------------------------------------------------------------------
// Loads right behind stores: the same address and width, a part of what was stored, a
// byte and the word around it, two stores to one address, and through pointers.

TEST(PipelineShapes, LoadsBehindStoresReadWhatMemoryThroughTheCacheGives) {
  const std::vector<std::vector<std::string>> programs = {
      {"STW #300, 180", "LDW 180, R01", "STB #7, 181", "LDW 180, R02", "STW #-2, 182", "LDB 183, R03", "STB #9, 184",
       "STB #10, 184", "LDB 184, R04", "HLT"},
      {"MOV #29, R06", "MOV #206, R08", "STWI R06, @R08", "LDWI @R08, R02", "MOV #206, R08", "LDW @R08, R03",
       "STW #190, 170", "STW #44, @170", "LDW 190, R04", "LDW @170, R05", "HLT"},
      // The line is in the cache already: under None the stores hit and are kept.
      {"LDW 200, R01", "LDW 202, R01", "STW #5, 200", "LDW 200, R02", "STB #6, 203", "LDW 202, R03", "HLT"},
  };
  for (const WritePolicy policy : kPolicies)
    for (size_t program = 0; program < programs.size(); ++program) {
      std::vector<Setting> settings;
      for (const Setting& setting : PipelinedSettings(policy))
        if (setting.Forwarding) settings.push_back(setting);
      ExpectSameEverywhere(programs[program], settings, "loads behind stores " + std::to_string(program));
    }
}

}  // namespace
}  // namespace pentavore

namespace pentavore {
namespace {

// The string move waits in execute while the stores before it go through to memory: its
// chart row shows the wait as data-hazard boxes between its operand read and its execute,
// and the data hazard counter counts them.
TEST(PipelineShapes, AnExecuteThatWaitsForStoresShowsDataHazards) {
  Machine machine;
  machine.RunUnder({"", true, false, false, 5, 3, WritePolicy::WriteThrough},
                   {"STB #65, 120", "STB #0, 121", "MVS 120, 160", "HLT"});
  const std::string row = machine.ChartRowPublic(2);
  const size_t operands = row.find('O');
  ASSERT_NE(operands, std::string::npos) << row;
  const size_t execute = row.find('E', operands);
  ASSERT_NE(execute, std::string::npos) << row;
  EXPECT_NE(row.substr(operands, execute - operands).find('d'), std::string::npos) << row;
  EXPECT_NE(machine.Pipeline().DataHazardsText.Text(), "0");
  EXPECT_EQ(machine.Memory().PeekByte(0, 160), 65);
}

}  // namespace
}  // namespace pentavore
