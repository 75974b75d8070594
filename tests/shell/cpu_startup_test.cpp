/*
 * Checks the state that a freshly started simulator shows before anybody touches it, and what a
 * second CPU adds. Most tests only read what the fixture's start-up left behind: the CPU's entry
 * in Sim.CPUTable, the texts and lists of its window, and the tool windows bound to it. The table
 * entry and the windows point at each other, so the links are checked from both sides. The last
 * tests start another CPU with StartCpu or call handlers directly, to check the demo key, the CPU
 * lists and the guard on the cycle timer.
 */
#include <gtest/gtest.h>

#include "cache/cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/interrupt_vectors_form.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jpredict_table_form.h"
#include "programs/new_instruction_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using CpuStartup = SimulatorFixture;

TEST_F(CpuStartup, CpuZeroTakesTheFirstSlotTightlyCoupledAndLittleEndian) {
  const auto& entry = Sim.CPUTable[0];
  EXPECT_TRUE(entry.InUse);
  EXPECT_EQ(entry.LooselyCoupled, 0);
  EXPECT_EQ(entry.ByteOrder, 0);
  EXPECT_EQ(entry.CurrentProcess, -1);
  EXPECT_EQ(entry.CPUWindow, &Cpu0);
  EXPECT_EQ(Cpu0.MyProcessorNo, 0);
  EXPECT_EQ(Sim.CPUWindowsSetUp, 1);
  // Set-up must have ended by now, and the CPU starts out stopped, which the resets and controls
  // rely on.
  EXPECT_FALSE(Cpu0.SetUpInProgress);
  EXPECT_TRUE(Cpu0.StopRun);
  EXPECT_EQ(Cpu0.Caption(), "CPU Simulator: CPU 0     [Pentavore,  Version: 1.0.0]");
  // The timer resolution is requested exactly once during start-up.
  EXPECT_EQ(Platform.TimerResolutionRequests, 1);
}

TEST_F(CpuStartup, ThirtyTwoRegistersAreShownAsZero) {
  EXPECT_EQ(Sim.RegisterCount, 32);
  // The ranges leave out register 0, so 32 registers give 1 to 31, though the list shows all 32
  // rows from R00 to R31.
  EXPECT_EQ(Sim.RegisterRange.First, 1);
  EXPECT_EQ(Sim.RegisterRange.Last, 31);
  EXPECT_EQ(Sim.CallSaveRegisterRange.First, 1);
  EXPECT_EQ(Sim.CallSaveRegisterRange.Last, 31);
  ASSERT_EQ(Cpu0.RegSetListView.Count(), 32);
  EXPECT_EQ(Cpu0.RegSetListView.Item(0).Text(), "R00");
  EXPECT_EQ(Cpu0.RegSetListView.Item(31).Text(), "R31");
  for (int row = 0; row < 32; ++row) EXPECT_EQ(Cpu0.RegSetListView.Cell(row, "REGVALUE"), "0");
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8096");
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "0");
  EXPECT_EQ(Cpu0.CPURegistersCombo.Text(), "32");
  EXPECT_EQ(Cpu0.CPURegistersCombo.Tag(), "2");
}

TEST_F(CpuStartup, ProgramButtonsStartDisabledAndListsHoldTheirFirstEntries) {
  EXPECT_EQ(Cpu0.ClearCommandButton.Caption(), "REMOVE ALL PROGRAMS");
  // These buttons act on a program or on code, and none is loaded at the start.
  for (const Button* button : {&Cpu0.ClearCommandButton, &Cpu0.RunCommand, &Cpu0.StepCommand, &Cpu0.AddNewCommand,
                               &Cpu0.ShowPCBCommand, &Cpu0.RemoveCommandButton})
    EXPECT_FALSE(button->Enabled()) << button->Caption();
  EXPECT_EQ(Cpu0.ProgramListCombo.List(), std::vector<std::string>{"ALL"});
  EXPECT_EQ(Cpu0.CPUCachesCombo.Text(), "Data");
  EXPECT_EQ(Cpu0.CPUPipelinesCombo.Text(), "0");
  EXPECT_EQ(Cpu0.ProgPagesCombo.Text(), "1");
  EXPECT_EQ(Cpu0.WatchCondCombo.ListIndex(), 0);
  EXPECT_EQ(Cpu0.CPUListCombo.List(), std::vector<std::string>{"0: Tightly coupled"});
  EXPECT_EQ(Cpu0.CPUListCombo.ListIndex(), 0);
  // The compiler's list of target CPUs holds the bare number, unlike the CPU window's list, which
  // adds the coupling.
  EXPECT_EQ(Sim.CompilerUserFrm->CPUXferListCombo.List(), std::vector<std::string>{"0"});
  EXPECT_EQ(Cpu0.CPUCycleTimer.Interval(), 100);
  // The timer has its interval already but must not tick before a program runs.
  EXPECT_FALSE(Cpu0.CPUCycleTimer.Enabled());
  EXPECT_FALSE(Cpu0.FileBackupTimer.Enabled());
}

TEST_F(CpuStartup, EveryToolWindowIsBoundToCpuZeroAndHidden) {
  const auto& entry = Sim.CPUTable[0];
  // The windows have different types; held as Form pointers, they can share one loop for the
  // caption and visibility checks. Each caption ends with or contains the number of the CPU the
  // window belongs to.
  const std::vector<std::pair<Form*, std::string>> windows = {
      {entry.InterruptsWindow, "Interrupts: CPU 0"},
      {entry.InstCacheWindow, "Instruction Cache: CPU 0"},
      {entry.DataCacheWindow, "Data Cache: CPU 0"},
      {Cpu0.Pipelines[0].Window.get(), "Instruction Pipeline 0: CPU 0"},
      {Cpu0.Pipelines[1].Window.get(), "Instruction Pipeline 1: CPU 0"},
      {entry.JumpPredictWindow, "Jump Predict Table: CPU 0"},
      {entry.InstructionsWindow, "Instructions: CPU 0"},
      {entry.OSWindow, "OS Simulator: CPU 0     [Pentavore,  Version: 1.0.0]"},
  };
  for (const auto& [window, caption] : windows) {
    // An assertion, since the next lines would otherwise go through a null pointer.
    ASSERT_NE(window, nullptr) << caption;
    EXPECT_EQ(window->Caption(), caption);
    EXPECT_FALSE(window->Visible()) << caption;
  }
  // The caption is only text; these checks make sure that each window also holds the right number
  // or the pointer back to its CPU.
  EXPECT_EQ(entry.InterruptsWindow->MyProcessorNo, 0);
  EXPECT_EQ(entry.InstCacheWindow->MyProcessorNo, 0);
  EXPECT_EQ(entry.DataCacheWindow->MyProcessorNo, 0);
  EXPECT_EQ(Cpu0.Pipelines[1].Window->MyPipelineNo, 1);
  EXPECT_EQ(Cpu0.Pipelines[0].Window->SimFrm, &Cpu0);
  EXPECT_EQ(entry.JumpPredictWindow->MySimForm, &Cpu0);
  EXPECT_EQ(entry.InstructionsWindow->CPUWindow, &Cpu0);
  EXPECT_EQ(entry.OSWindow->SimFrm, &Cpu0);
  EXPECT_TRUE(entry.OSWindow->ReadyQueueFrm->CPUShapeActive(0));
  // Both pipelines have a window, but only the first is enabled, and InstPipelineFrm points to
  // that one.
  EXPECT_TRUE(Cpu0.Pipelines[0].Enabled);
  EXPECT_FALSE(Cpu0.Pipelines[1].Enabled);
  EXPECT_EQ(Cpu0.InstPipelineFrm, Cpu0.Pipelines[0].Window.get());
  EXPECT_EQ(Sim.CompilerUserFrm->Caption(), "Program Compiler     [Pentavore,  Version: 1.0.0]");
  EXPECT_FALSE(Sim.CompilerUserFrm->Visible());
  EXPECT_NE(Sim.MemoryFrm, nullptr);
  EXPECT_NE(Sim.OSLogFrm, nullptr);
}

TEST_F(CpuStartup, FirstTabOfEveryStripShowsItsPage) {
  for (const TabStrip* strip : {&Cpu0.TabStripInstructions, &Cpu0.ExecutionUnitTabStrip, &Cpu0.ControlTabStrip,
                                &Cpu0.RegisterFileTabStrip, &Cpu0.AdvancedTabStrip}) {
    // SelectedTab counts from 1 while Tabs() is indexed from 0, so selected tab 1 is the
    // highlighted entry 0, and its page carries the tag "1".
    EXPECT_EQ(strip->SelectedTab(), 1) << strip->Name();
    EXPECT_TRUE(strip->Tabs()[0].Highlighted) << strip->Name();
    EXPECT_EQ(strip->Pages->Tag(), "1") << strip->Name();
  }
  EXPECT_TRUE(Cpu0.InstructionFrame[0].Visible());
  EXPECT_FALSE(Cpu0.InstructionFrame[1].Visible());
  EXPECT_FALSE(Cpu0.InstructionFrame[2].Visible());
}

TEST_F(CpuStartup, DependencyColumnsFollowTheCompilersOption) {
  // A width of 0 hides a column, so neither dependency column is seen at the start.
  EXPECT_EQ(Cpu0.MemoryListView.ColumnHeaders()[Cpu0.MemoryListView.ColumnIndex("RAWDEPENDENCY")].Width, 0);
  EXPECT_EQ(Cpu0.MemoryListView.ColumnHeaders()[Cpu0.MemoryListView.ColumnIndex("WAWDEPENDENCY")].Width, 0);
}

TEST_F(CpuStartup, FunctionKeyNineOutsideCpuZeroOnlyWarns) {
  SimForm& cpu1 = *Sim.StartCpu();
  cpu1.Show();
  // The 9 serves as a marker: if the key had reset the CPU for a demo, the register would no
  // longer show it.
  cpu1.Registers.SetRegisterValue(1, 9);
  cpu1.FormKeyDown(120);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Demo mode can only be entered from CPU 0", 48}));
  EXPECT_EQ(cpu1.RegSetListView.Cell(1, "REGVALUE"), "9");
}

TEST_F(CpuStartup, ASecondCpuTakesTheNextSlotAndEveryCpuListNamesBoth) {
  Platform.ScriptAnswer(Answer::Ok);  // "The CPU will be reset!..."
  // CPU 0 leaves the starting size of 32 before the second CPU exists, so the 16 expected there
  // can only come from the size in use.
  Cpu0.CPURegistersCombo.SetListIndex(1);
  SimForm& cpu1 = *Sim.StartCpu();
  EXPECT_EQ(cpu1.MyProcessorNo, 1);
  EXPECT_EQ(cpu1.Caption(), "CPU Simulator: CPU 1     [Pentavore,  Version: 1.0.0]");
  EXPECT_EQ(cpu1.CPURegistersCombo.Text(), "16");  // CPU 0's register-set size
  // Starting CPU 1 must also refresh the list in CPU 0's window, which was filled when there was
  // only one CPU.
  const std::vector<std::string> cpus{"0: Tightly coupled", "1: Tightly coupled"};
  EXPECT_EQ(Cpu0.CPUListCombo.List(), cpus);
  EXPECT_EQ(cpu1.CPUListCombo.List(), cpus);
  // Both windows show the same list, but each selects its own number.
  EXPECT_EQ(Cpu0.CPUListCombo.ListIndex(), 0);
  EXPECT_EQ(cpu1.CPUListCombo.ListIndex(), 1);
  // The ready queue window of CPU 0 has to mark the new CPU as well.
  EXPECT_TRUE(Sim.CPUTable[0].OSWindow->ReadyQueueFrm->CPUShapeActive(1));
  EXPECT_EQ(Sim.CPUTable[1].InterruptsWindow->Caption(), "Interrupts: CPU 1");
  EXPECT_EQ(Sim.CPUWindowsSetUp, 2);
}

TEST_F(CpuStartup, CycleTimerTicksDoNotNest) {
  // Set by hand to imitate a tick that has not ended. The nested call must return at once and
  // leave the flag alone, because the outer tick still owns it.
  Cpu0.TickInProgress = true;
  Cpu0.CPUCycleTimerTimer();
  EXPECT_TRUE(Cpu0.TickInProgress);
  Cpu0.TickInProgress = false;
  // With the flag clear the tick runs in full, and it must clear the flag again at its end or
  // every later tick would be turned away.
  Cpu0.CPUCycleTimerTimer();
  EXPECT_FALSE(Cpu0.TickInProgress);
}

}  // namespace
}  // namespace pentavore
