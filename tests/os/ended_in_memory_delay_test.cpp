// A process ended while one of its instructions waits in the memory delay. The process's
// end shows at once (its record out of the lists, its frames back, its end in the log), but
// what the waiting instruction stands inside (the process's data memory and page table, the
// cache) stays until the instruction has returned: the instruction completes or gives up
// without touching anything freed, and afterwards nothing is held.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/process_table.h"
#include "support/program_code.h"
#include "support/tight_cpus_fixture.h"

namespace pentavore {
namespace {

// CPU 0 and a tightly coupled CPU 1, each with its OS; RAM slow.
class EndedInMemoryDelay : public TightCpusFixture {
 protected:
  EndedInMemoryDelay() { Cpu0.InstCacheFrm->SlowRAMOption.SetValue(true); }

  // The data cache of every CPU on, or off.
  void UseDataCaches(bool On) {
    for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->DataCacheFrm->NoCacheCheck.SetValue(On ? 0 : 1);
  }
  // How many lines of the log end with Text.
  int LogLinesEndingWith(const std::string& Text) const {
    int count = 0;
    const std::string& log = Sim.OSLogFrm->LogTextBox.Text();
    for (size_t end = log.find(Text + "\r\n"); end != std::string::npos; end = log.find(Text + "\r\n", end + 1))
      ++count;
    return count;
  }
  // Advances until the instruction of the program whose data memory is Memory waits in the
  // memory delay on Cpu.
  bool WaitsOnMemory(const SimForm& Cpu, const DataMemory& Memory) {
    return AdvanceUntil([&] { return Memory.DirectAccessCount > 0 && Cpu.InMiddleOfInstruction(); }, 30000, 1);
  }
  // Once every wait has returned: no task waits, no data memory but the programs' is left,
  // no error was reported, and every CPU is nobody's and idle.
  void ExpectNothingHeld(int Windows) {
    EXPECT_EQ(Platform.Tasks().WaitingCount(), 0u);
    EXPECT_EQ(Sim.DataMemoryFrms.Count(), Windows);
    EXPECT_EQ(Sim.LeftBehind.Count(), 0);
    for (const Notice& box : Platform.Boxes) EXPECT_NE(box.Title.rfind("Error", 0), 0u) << box.Text;
    for (const CPUTableEntry& entry : Sim.CPUTable) {
      if (!entry.InUse) continue;
      EXPECT_FALSE(entry.CPUWindow->InMiddleOfInstruction());
      EXPECT_FALSE(entry.TakenOver);
      EXPECT_FALSE(entry.Busy);
    }
  }
  // A program of CPU 1's that loops on Access, its data memory bound to CPU 1.
  int16_t AccessingProgram(const std::string& Access) {
    const int16_t pid = CreateProgram(*Cpu1, "ACCESS", 200);
    AppendCode(*Cpu1, {"MOV #3, R01", "L:", Access, "JMP $L"});
    return pid;
  }
  // The person chooses that program on CPU 0 and presses RUN; its pid once an access waits
  // on slow memory, or -1.
  int16_t RunOnCpu0UntilItWaits(const std::string& Access) {
    const int16_t pid = AccessingProgram(Access);
    ChooseProgram(Cpu0, "ACCESS");
    Press(Cpu0, Cpu0.RunCommand);
    return WaitsOnMemory(Cpu0, Sim.ProcessTable[pid].DataMemoryWindow->Memory) ? pid : int16_t{-1};
  }
};

// The instruction that waits, and whether it reaches memory through the data cache.
struct AccessCase {
  const char* Name;
  const char* Access;
  bool Cached;
};
void PrintTo(const AccessCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ClosedInMemoryDelay : public EndedInMemoryDelay, public ::testing::WithParamInterface<AccessCase> {};

// OS 1 runs its process on CPU 0; the person closes CPU 1 while the process's instruction
// waits on slow memory. OS 1's process ends with the close, logged once; the instruction
// returns into memory that is still there, and then the memory goes.
TEST_P(ClosedInMemoryDelay, TheWaitingInstructionReturnsIntoMemoryStillThere) {
  const AccessCase& access = GetParam();
  UseDataCaches(access.Cached);
  AccessingProgram(access.Access);
  const int windows = Sim.DataMemoryFrms.Count();
  const int16_t pid = MakeProcess(*OS1, "ACCESS");
  ASSERT_GE(pid, 0);
  const int16_t freeFrames = Sim.MemoryFrm->GetFreeMemoryPageCount();
  ASSERT_NE(Sim.ProcessTable[pid].DataMemoryWindow, nullptr);
  const DataMemory& memory = Sim.ProcessTable[pid].DataMemoryWindow->Memory;
  Press(*OS1, OS1->StartCommandButton);
  ASSERT_TRUE(WaitsOnMemory(Cpu0, memory)) << "OS 1's process never waited on memory";
  ASSERT_EQ(Sim.CPUTable[0].CurrentProcess, pid) << "OS 1 ran its process on CPU 1";

  CloseCpu1();
  EXPECT_FALSE(Sim.ProcessTable[pid].InUse) << "the close did not end OS 1's process at once";
  EXPECT_EQ(Sim.ProcessTable[pid].DataMemoryWindow, nullptr);
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.CPUTable[1].CPUWindow == nullptr && !Cpu0.InMiddleOfInstruction(); }))
      << "CPU 1 never went";
  Platform.Advance(200);

  EXPECT_EQ(LogLinesEndingWith(" killed"), 1);
  EXPECT_GE(Sim.MemoryFrm->GetFreeMemoryPageCount(), freeFrames);
  ExpectNothingHeld(windows);
}

INSTANTIATE_TEST_SUITE_P(Accesses, ClosedInMemoryDelay,
                         ::testing::Values(AccessCase{"SlowStore", "STB R01, 20", false},
                                           AccessCase{"SlowLoad", "LDB 20, R02", false},
                                           AccessCase{"SlowFetchThroughTheCache", "LDW 40, R02", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// KILL marks the process while its store waits on slow memory; the process dies once the
// store has returned, logged once, and its memory goes then.
TEST_F(EndedInMemoryDelay, AProcessKilledWhileItsStoreWaitsEndsOnceTheStoreHasReturned) {
  UseDataCaches(false);
  OS0->UseSingleProcCheck.SetValue(1);
  CreateProgram(Cpu0, "ACCESS", 0);
  AppendCode(Cpu0, {"MOV #3, R01", "L:", "STB R01, 20", "JMP $L"});
  const int windows = Sim.DataMemoryFrms.Count();
  const int16_t pid = MakeProcess(*OS0, "ACCESS");
  ASSERT_GE(pid, 0);
  const DataMemory& memory = Sim.ProcessTable[pid].DataMemoryWindow->Memory;
  Press(*OS0, OS0->StartCommandButton);
  ASSERT_TRUE(WaitsOnMemory(Cpu0, memory)) << "the process never waited on memory";

  OS0->RProcessListView.SetSelectedIndex(OS0->Running.Find(pid));
  Press(*OS0, OS0->KillCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return OS0->StopOS; })) << "the killed process never ended";
  Platform.Advance(200);

  EXPECT_FALSE(Sim.ProcessTable[pid].InUse);
  EXPECT_EQ(LogLinesEndingWith(" killed"), 1);
  ExpectNothingHeld(windows);
}

// CPU 0 runs, on its own, a program made on CPU 1: its loads go through CPU 1's data cache,
// and the person closes CPU 1 while a load waits on slow memory inside that cache. CPU 1
// goes once the load has returned; the program stays, and CPU 0 stops when told.
TEST_F(EndedInMemoryDelay, ACpuClosedWhileARunWaitsInItsCacheGoesOnceTheRunStepHasReturned) {
  UseDataCaches(true);
  const int windows = Sim.DataMemoryFrms.Count() + 1;
  const int16_t pid = RunOnCpu0UntilItWaits("LDW 40, R02");
  ASSERT_GE(pid, 0) << "the run never waited on memory";

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.CPUTable[1].CPUWindow == nullptr; })) << "CPU 1 never went";
  Press(Cpu0, Cpu0.StopCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return !Cpu0.MachineBusy(); }));

  EXPECT_TRUE(Sim.ProcessTable[pid].InUse);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  ExpectNothingHeld(windows);
}

// REMOVE ALL PROGRAMS while the run, stopped, still waits on slow memory: refused, and the
// program and its memory stay.
TEST_F(EndedInMemoryDelay, RemoveAllProgramsWhileARunStillWaitsOnMemoryIsRefused) {
  UseDataCaches(false);
  const int windows = Sim.DataMemoryFrms.Count() + 1;
  const int16_t pid = RunOnCpu0UntilItWaits("STB R01, 20");
  ASSERT_GE(pid, 0) << "the run never waited on memory";

  Press(Cpu0, Cpu0.StopCommandButton);
  Press(*Cpu1, Cpu1->ClearCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return !Cpu0.MachineBusy(); }));

  const auto told = [this](const std::string& Text) {
    return std::any_of(Platform.Boxes.begin(), Platform.Boxes.end(),
                       [&](const Notice& box) { return box.Text == Text; });
  };
  EXPECT_TRUE(told("CPU0: Please stop running program first"));
  EXPECT_TRUE(Sim.ProcessTable[pid].InUse);
  ExpectNothingHeld(windows);
}

}  // namespace
}  // namespace pentavore
