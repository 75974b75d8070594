// The data accesses of tightly coupled CPUs: the programs lie in the memory they share, and
// a program's data memory is bound to the CPU it was made on, yet an access is the CPU's
// that makes it. Each CPU's memory address and data boxes show its own accesses and none
// of another CPU's, and a bad access is reported by the CPU that made it and stops that
// CPU alone.

#include <string>
#include <vector>

#include "cache/inst_cache_form.h"
#include "support/program_code.h"
#include "support/tight_cpus_fixture.h"

namespace pentavore {
namespace {

class MemoryBoxes : public TightCpusFixture {
 protected:
  // Both programs are made on CPU 0, so their data memories are bound to CPU 0.
  MemoryBoxes() {
    for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->SpeedSlider.SetValue(1);
    CreateProgram(Cpu0, "SUMA", 0);
    AppendCode(Cpu0, {"MOV #21, R01", "STW R01, 10", "HLT"});
    CreateProgram(Cpu0, "STORE", 200);
    AppendCode(Cpu0, {"MOV #1000, R02", "STW R02, 6", "HLT"});
  }
  static std::string Boxes(const SimForm& Cpu) {
    return "MAR " + Cpu.MemAddrRegText.Text() + " MDR " + Cpu.MemDataRegText.Text();
  }
  void Step(SimForm& Cpu) {
    Press(Cpu, Cpu.StepCommand);
    ASSERT_TRUE(AdvanceUntil([&Cpu] { return Cpu.StopRun && !Cpu.StepUnderway(); })) << "the step never ended";
  }
  void RunToItsEnd(SimForm& Cpu) {
    Press(Cpu, Cpu.RunCommand);
    ASSERT_TRUE(AdvanceUntil([&Cpu] { return Cpu.StopRun && !Cpu.StepUnderway(); })) << "the run never stopped";
  }
};

// CPU 0 stands at SUMA's HLT; CPU 1 stores 1000 at 6 in STORE: the word's last byte, the low
// byte 232, goes to 8.
TEST_F(MemoryBoxes, AnIdleCpuShowsNoneOfTheStoresAnotherCpuMakes) {
  ChooseProgram(Cpu0, "SUMA");
  RunToItsEnd(Cpu0);
  const std::string idle = Boxes(Cpu0);
  ChooseProgram(*Cpu1, "STORE");
  Step(*Cpu1);
  Step(*Cpu1);
  EXPECT_EQ(Boxes(*Cpu1), "MAR 8 MDR 232");
  EXPECT_EQ(Boxes(Cpu0), idle);
}

// Both CPUs run one program at once with a slow memory, each in a loop that stores at an
// address of its own, so that each waits in the middle of a store while the other stores:
// the data addresses a CPU's box shows are only its own store's.
TEST_F(MemoryBoxes, CpusStoringAtOnceEachShowOnlyTheirOwnStores) {
  CreateProgram(Cpu0, "BOTH", 400);
  AppendCode(Cpu0, {"B:", "STW R02, 200", "JMP $B", "A:", "STW R02, 100", "JMP $A"});
  Cpu0.InstCacheFrm->SlowRAMOption.SetValue(true);
  std::vector<int> shown[2];
  int watches[2] = {};
  for (SimForm* cpu : {&Cpu0, Cpu1}) {
    ChooseProgram(*cpu, "BOTH");
    watches[cpu->MyProcessorNo] = cpu->MemAddrRegText.Subscribe([cpu, &shown](Control&, Change) {
      shown[cpu->MyProcessorNo].push_back(std::stoi(cpu->MemAddrRegText.Text()));
    });
  }
  // CPU 1 starts in the loop at B; CPU 0 is put at A's store.
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  for (size_t row = 0; row < rows.size(); ++row)
    if (rows[row].ends_with("STW R02, 100")) ClickMemoryRow(Cpu0, static_cast<int>(row) + 1);
  for (SimForm* cpu : {&Cpu0, Cpu1}) Press(*cpu, cpu->RunCommand);
  Platform.Advance(1000);
  for (SimForm* cpu : {&Cpu0, Cpu1}) Press(*cpu, cpu->StopCommandButton);
  const bool stopped = AdvanceUntil([this] { return !Cpu0.MachineBusy() && !Cpu1->MachineBusy(); });
  for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->MemAddrRegText.Unsubscribe(watches[cpu->MyProcessorNo]);
  ASSERT_TRUE(stopped);
  // Rows are below 100 and code addresses from 400; the word's tag and bytes follow its address.
  for (const int cpu : {0, 1}) {
    const int own = cpu == 0 ? 100 : 200;
    std::vector<int> data;
    for (const int address : shown[cpu])
      if (address >= 100 && address < 400) data.push_back(address);
    ASSERT_GT(data.size(), 6u) << "CPU " << cpu << " stored too seldom";
    for (const int address : data)
      EXPECT_TRUE(address >= own && address <= own + 2) << "CPU " << cpu << ": " << address;
  }
}

// ---------------------------------------------------------------------------
// A bad access is the error of the CPU that made it

struct BadAccessCase {
  const char* Name;
  const char* Instruction;  // the bad access, BAD's third row
  const char* Title;
  const char* Text;
  bool Step;  // STEP up to the error rather than RUN
};

void PrintTo(const BadAccessCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The error notices so far (the end of a run also tells its run time).
std::vector<Notice> AccessErrorNotices(const FakePlatform& Platform) {
  std::vector<Notice> errors;
  for (const Notice& notice : Platform.Boxes)
    if (notice.Style == 16) errors.push_back(notice);
  return errors;
}

class BadAccessOnCpu1 : public MemoryBoxes, public ::testing::WithParamInterface<BadAccessCase> {
 protected:
  // BAD, made on CPU 0 as well, has its data memory bound to CPU 0. It leaves a string's tag
  // at 20, makes its access, then would loop for ever.
  BadAccessOnCpu1() {
    CreateProgram(Cpu0, "LOOP", 600);
    AppendCode(Cpu0, {"L:", "ADD #1, R01", "JMP $L"});
    CreateProgram(Cpu0, "BAD", 800);
    AppendCode(Cpu0, {"MOV #3, R02", "STB R02, 20", GetParam().Instruction, "B:", "JMP $B"});
  }
  bool Stopped(const SimForm& Cpu) const { return Cpu.StopRun && !Cpu.StepUnderway(); }
  std::vector<Notice> Errors() const { return AccessErrorNotices(Platform); }
};

// CPU 0 runs its own loop while CPU 1 runs, or steps, BAD into its error. (A word read quotes
// no instruction: its error comes while the instruction reads its operands.)
TEST_P(BadAccessOnCpu1, IsReportedByCpu1AndStopsItWhileCpu0RunsOn) {
  const BadAccessCase& bad = GetParam();
  ChooseProgram(Cpu0, "LOOP");
  Press(Cpu0, Cpu0.RunCommand);
  ChooseProgram(*Cpu1, "BAD");
  if (bad.Step) {
    for (int step = 0; step < 6 && Errors().empty(); ++step) {
      Press(*Cpu1, Cpu1->StepCommand);
      ASSERT_TRUE(AdvanceUntil([this] { return Stopped(*Cpu1) || !Errors().empty(); }));
    }
  } else {
    Press(*Cpu1, Cpu1->RunCommand);
  }
  EXPECT_TRUE(AdvanceUntil([this] { return Stopped(*Cpu1); }, 5000)) << "CPU 1 ran on past its error";
  EXPECT_EQ(Errors(), std::vector<Notice>{(Notice{bad.Text, 16, bad.Title})});
  const int16_t counted = Cpu0.Registers.GetRegisterValue(1);
  Platform.Advance(500);
  EXPECT_TRUE(Cpu0.MachineBusy()) << "CPU 0 was stopped by CPU 1's error";
  EXPECT_NE(Cpu0.Registers.GetRegisterValue(1), counted) << "CPU 0 counts no more";
  Press(Cpu0, Cpu0.StopCommandButton);
  EXPECT_TRUE(AdvanceUntil([this] { return !Cpu0.MachineBusy(); }));
  EXPECT_EQ(Errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Accesses, BadAccessOnCpu1,
    ::testing::Values(
        BadAccessCase{"WordStoredPastThePageEndRun", "STW R02, 254", "Error 4000 - CPU 1: Runtime Error",
                      "Memory write page violation at page 0, address 256[STW R02 254 at address 12]", false},
        BadAccessCase{"WordStoredPastThePageEndStep", "STW R02, 254", "Error 4000 - CPU 1: Runtime Error",
                      "Memory write page violation at page 0, address 256[STW R02 254 at address 12]", true},
        BadAccessCase{"WordReadFromAStringRun", "LDW 20, R01", "Error 4020 - CPU 1: Runtime Error",
                      "Data descriptor error: expected 2, read 3(Page 0 Addr 20) []", false},
        BadAccessCase{"WordReadFromAStringStep", "LDW 20, R01", "Error 4020 - CPU 1: Runtime Error",
                      "Data descriptor error: expected 2, read 3(Page 0 Addr 20) []", true}),
    [](const ::testing::TestParamInfo<BadAccessCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace pentavore
