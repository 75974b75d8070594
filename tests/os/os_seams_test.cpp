// What the rest of the system asks of the OS window: file loads hold a running OS, removal
// takes queue entries away, swapping shows in the entries, and the console goes through it.

#include <sstream>

#include "cpu/io_device_form.h"
#include "memory/page_table_form.h"
#include "memory/memory_page_form.h"
#include "os/os_fixture.h"
#include "programs/program_files.h"
#include "programs/program_removal.h"

namespace pentavore {
namespace {

class OSSeams : public OSFixture {
 protected:
  // Records, at each delivered tick, whether OS 0 was suspended.
  void WatchSuspension() {
    Watch.Attach(Platform);
    Watch.SetInterval(1);
    Watch.Tick = [this] { SeenSuspended = SeenSuspended || OS.SuspendRun; };
    Watch.SetEnabled(true);
  }
  Timer Watch{"Watch"};
  bool SeenSuspended = false;
};

TEST_F(OSSeams, AFileLoadOnACoupledCPUHoldsTheRunningOSAndResumesIt) {
  SimForm& cpu1 = *Sim.StartCpu();
  const int16_t program = LoadLoopProgram("A", 0);
  std::ostringstream saved;
  SaveProgramToFile(Cpu0, program, saved);
  CreateProcess();
  OS.StartCommandButton.RaiseClick();
  WatchSuspension();
  int16_t base = 512, start = 0;
  EXPECT_TRUE(LoadSimContent(cpu1, saved.str(), base, start));
  EXPECT_TRUE(SeenSuspended);
  EXPECT_FALSE(OS.SuspendRun);
  EXPECT_TRUE(OS.OSCycleTimer.Enabled());
  // A bad file ends the load with its error; the OS goes on all the same.
  EXPECT_FALSE(LoadSimContent(cpu1, "no program here", base, start));
  EXPECT_FALSE(OS.SuspendRun);
  EXPECT_TRUE(OS.OSCycleTimer.Enabled());
  EXPECT_EQ(OS.SuspendCommand.Caption(), "SUSPEND");
}

TEST_F(OSSeams, RemovingAProgramInTheCPUWindowTakesItsReadyEntryAway) {
  const int16_t program = LoadLoopProgram("A", 0);
  CreateProcess();
  ASSERT_EQ(OS.Ready.Count(), 1);
  Platform.ScriptAnswer(Answer::Yes);
  RemoveSelectedProgram(Cpu0, program);
  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_EQ(OS.QProcessListView.Count(), 0);
}

TEST_F(OSSeams, SwappingOutAReadyProcessesLastPageShowsInItsEntry) {
  LoadLoopProgram("A", 0);
  const int16_t pid = CreateProcess();
  ASSERT_EQ(OS.Ready.Entry(0)[kSwapColumn], "No");
  PageTableForm& table = *Sim.ProcessTable[pid].DataMemoryWindow->PageTableFrm;
  table.PageTableListView.SetSelectedIndex(0);
  table.SwapOutCommand.RaiseClick();
  EXPECT_EQ(OS.Ready.Entry(0)[kSwapColumn], "Yes");
  EXPECT_EQ(OS.QProcessListView.Cell(0, "SWAPPEDOUT"), "Yes");
}

TEST_F(OSSeams, ConsoleOutputStillReachesTheConsoleThroughTheOS) {
  ASSERT_EQ(Cpu0.OSCalls, &OS);
  EXPECT_EQ(Cpu0.OwnOS().IOServiceRequest(0, 0, 0, 2, 0, 65, false, true), 0);
  EXPECT_NE(Sim.IODeviceFrm->OutputTextBox.Text().find('A'), std::string::npos);
}

}  // namespace
}  // namespace pentavore
