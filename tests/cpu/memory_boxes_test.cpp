// The memory address and memory data boxes of tightly coupled CPUs: the programs lie in the
// memory they share, and a program's data memory is bound to the CPU it was made on, yet
// each CPU's boxes show its own accesses and none of another CPU's.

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

}  // namespace
}  // namespace pentavore
