// The CPU window's program list and its "New Program" frame, used as a person uses them.

#include <gtest/gtest.h>

#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// Works through the frame's text boxes, buttons and list events. New programs get pids 0, 1, 2 in
// the order they are added, which is why the tests can index the process table with plain numbers.
class ProgramListTest : public SimulatorFixture {
 protected:
  // Passes the texts on unchecked, so refused input can be tried too. PagesIndex is a position in
  // the combo, not a page count: index 2 gives 3 pages.
  void Add(const std::string& Name, const std::string& Base, int PagesIndex = 0) {
    Cpu0.NewProgNameText.SetText(Name);
    Cpu0.ProgBaseAddrText.SetText(Base);
    Cpu0.ProgPagesCombo.SetListIndex(PagesIndex);
    Cpu0.AddNewProgCommand.RaiseClick();
  }
  // A program with code, so that a click on its row selects it.
  void GiveCode(int16_t Pid) { Sim.ProcessTable[Pid].CodeSize = 10; }
  // The click event names no row, so the selection has to be set before it is raised.
  void ClickRow(SimForm& Cpu, int Row) {
    Cpu.ProgramInfoListView.SetSelectedIndex(Row);
    Cpu.ProgramInfoListView.RaiseClick();
  }
};

TEST_F(ProgramListTest, AddCreatesTheProgramAndSelectsIt) {
  Add("P1", " 100 ", 2);
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_TRUE(Platform.Boxes.empty());
  const ProcessRecord& record = Sim.ProcessTable[0];
  EXPECT_EQ(record.ProgramName, "P1");
  EXPECT_EQ(record.BaseAddress, 100);
  EXPECT_EQ(record.StartAddress, 0);
  EXPECT_EQ(record.CodeSize, 0);
  EXPECT_EQ(record.DataPages, 3);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 0);
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());
}

TEST_F(ProgramListTest, AddChecksTheNameAndTheBaseAddress) {
  struct Case {
    std::string Name, Base, Notice;
  };
  // 8096 is one past the highest base allowed, while 40000 no longer fits in 16 signed bits (at
  // most 32767) and so gets the overflow notice instead of the range one.
  for (const Case& c : {Case{"", "0", "Program name is needed"}, Case{"P", "  ", "Program base address is needed"},
                        Case{"P", "abc", "Numeric base address is required"},
                        Case{"P", "12x", "Numeric base address is required"},
                        Case{"P", "-5", "Numeric base address must be >= 0"},
                        Case{"P", "8096", "Base address cannot be greater than 8095"},
                        Case{"P", "40000", "Overflow: Bad base address value"}}) {
    Add(c.Name, c.Base);
    EXPECT_EQ(Platform.LastNotice(), (Notice{c.Notice, 48})) << c.Base;
  }
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
  // A refused entry must not leave a process record behind, not only no row.
  EXPECT_TRUE(Sim.ProcessTable.empty());

  // The nearest whole number is taken, halves to the even one.
  for (const auto& [text, base] : {std::pair{"8095", 8095}, std::pair{"2.5", 2}, std::pair{"1e2", 100}}) {
    // Each text gives a program name of its own, and the newest record is at the back of the
    // table. 8095 is the limit itself and is still accepted.
    Add(std::string("Q") + text, text);
    EXPECT_EQ(Sim.ProcessTable.back().BaseAddress, base) << text;
  }
}

TEST_F(ProgramListTest, ClickingSwitchesToTheProgramAndSavesThePrevious) {
  Add("P1", "0");
  Add("P2", "100");
  // P1 alone needs code, because it is the one clicked; P2 is reached with the keys later.
  GiveCode(0);
  // Adding a program makes it current, so this value belongs to P2 and has to be saved when P1 is
  // chosen.
  Cpu0.Registers.SetRegisterValue(2, 22);  // P2's
  ClickRow(Cpu0, 0);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 0);
  EXPECT_EQ(Cpu0.SelectedProgram, 0);
  EXPECT_EQ(Sim.ProcessTable[1].SavedRegisters[2].Value, 22);
  // P1 never set register 2, so a 22 here would mean that P2's value had leaked into it.
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "REGVALUE"), "0");
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "0");
  EXPECT_EQ(Cpu0.MemoryPageFrm, Sim.ProcessTable[0].DataMemoryWindow);

  // Back to P2 with the keys; its registers come back.
  Cpu0.ProgramInfoListView.PressKey(40);
  // Key 40 is Down and 38 is Up. PressKey moves the selected row as well as choosing the program
  // on it.
  EXPECT_EQ(Cpu0.ProgramInfoListView.SelectedIndex(), 1);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 1);
  EXPECT_EQ(Cpu0.SelectedProgram, 1);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "REGVALUE"), "22");
}

TEST_F(ProgramListTest, AProgramWithoutCodeCannotBeClickedButItsKeysSelectIt) {
  Add("P1", "0");
  Add("P2", "100");
  ClickRow(Cpu0, 0);
  // P2 became current when it was added and stays so, since P1's code size is 0.
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 1);
  Cpu0.ProgramInfoListView.PressKey(38);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 0);
}

TEST_F(ProgramListTest, NothingIsSelectedWhileTheCpuOrItsOSRuns) {
  Add("P1", "0");
  Add("P2", "100");
  GiveCode(0);
  Cpu0.StopRun = false;
  ClickRow(Cpu0, 0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Stop currently running program first, before selecting another", 64}));
  // The key handler is called directly here, to show that a running CPU blocks the keys as it does
  // the click.
  Cpu0.ProgramListPart.ProgramInfoListViewKeyUp(40);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 1);

  // The CPU is stopped again so that the running OS is the sole reason left to refuse.
  Cpu0.StopRun = true;
  Cpu0.CurrentOSNo = 0;
  Cpu0.OSUserFrm->StopOS = false;
  const size_t boxes = Platform.Boxes.size();
  ClickRow(Cpu0, 0);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 1);
  // Unlike a running CPU, a running OS makes the click do nothing without telling the person.
  EXPECT_EQ(Platform.Boxes.size(), boxes);
}

TEST_F(ProgramListTest, SelectingTheCurrentProgramAgainSwitchesNothingButSetsTheCommands) {
  Add("P1", "0");
  GiveCode(0);
  // The record still holds 0 for this register. A needless save would put 3 there, and a needless
  // reload would show 0 in the list.
  Cpu0.Registers.SetRegisterValue(3, 3);
  // Both commands start in the opposite of the state expected below, so the checks pass only if
  // the click sets them.
  Cpu0.InsertAboveCommand.SetEnabled(true);
  Cpu0.ShowPCBCommand.SetEnabled(false);
  ClickRow(Cpu0, 0);
  EXPECT_EQ(Sim.ProcessTable[0].SavedRegisters[3].Value, 0);  // no save happened
  EXPECT_EQ(Cpu0.RegSetListView.Cell(3, "REGVALUE"), "3");
  EXPECT_FALSE(Cpu0.InsertAboveCommand.Enabled());
  EXPECT_TRUE(Cpu0.ShowPCBCommand.Enabled());
}

TEST_F(ProgramListTest, ALibraryCannotBeSelectedNorRun) {
  Add("P1", "0");
  Add("L", "100");
  // Adding L made it current, so P1 must be chosen first, by key because it has no code, before a
  // refusal of L can be seen.
  Sim.ProcessTable[1].IsLibrary = -1;
  ClickRow(Cpu0, 0);  // no code: nothing
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Cpu0.ProgramListPart.ProgramInfoListViewKeyUp(38);
  ASSERT_EQ(Sim.CPUTable[0].CurrentProcess, 0);
  Cpu0.ProgramInfoListView.SetSelectedIndex(1);
  Cpu0.ProgramListPart.ProgramInfoListViewKeyUp(40);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 0);

  Sim.ProcessTable[1].IsLibrary = 1;  // a library the loader marks otherwise is selected, not run
  Cpu0.ProgramListPart.ProgramInfoListViewKeyUp(40);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 1);
  EXPECT_FALSE(Cpu0.RunCommand.Enabled());
  EXPECT_FALSE(Cpu0.StepCommand.Enabled());
}

// CPUs that share memory list the same programs, but a click chooses on its own CPU alone.
TEST_F(ProgramListTest, OnCoupledCpusAClickChoosesOnItsOwnCpuAlone) {
  SimForm& cpu1 = *Sim.StartCpu();
  Add("P1", "0");
  Add("P2", "100");
  Add("P3", "200");
  // CPU 1 lost its third row, as if it had never had it.
  cpu1.ProgramInfoListView.RemoveItem(2);
  // Puts CPU 1 on P2 directly, giving it a choice that differs from the one CPU 0 is about to
  // make.
  Sim.CPUTable[1].CurrentProcess = 1;
  cpu1.ProgramInfoListView.SetSelectedIndex(1);
  GiveCode(0);
  // P1 and P3 are the rows clicked below, so they need code; P2 is never clicked.
  GiveCode(2);

  ClickRow(Cpu0, 2);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 2);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, 1);
  EXPECT_EQ(cpu1.ProgramInfoListView.SelectedIndex(), 1);
  ClickRow(cpu1, 0);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 2);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, 0);
  EXPECT_EQ(Cpu0.ProgramInfoListView.SelectedIndex(), 2);
  // The answer counts rows from 1, unlike the list's own index: base 200 is at index 2 and gives
  // 3. A base that no program has gives -1.
  EXPECT_EQ(Cpu0.FindProgramRowByBaseAddress(200), 3);
  EXPECT_EQ(Cpu0.FindProgramRowByBaseAddress(50), -1);
}

// A removal on one CPU leaves another CPU's program as it chose it; a CPU whose program went
// chooses again at its own row.
TEST_F(ProgramListTest, OnCoupledCpusARemovalLeavesTheOtherCpusProgramsTheirOwn) {
  SimForm& cpu1 = *Sim.StartCpu();
  Add("P1", "0");
  Add("P2", "100");
  Add("P3", "200");
  Add("P4", "300");
  for (int16_t pid = 0; pid < 4; ++pid) GiveCode(pid);
  // The click makes the row's program current before it is removed. One Yes is enough, as these
  // programs are not marked unsaved.
  const auto removeOnCpu0 = [&](int Row) {
    ClickRow(Cpu0, Row);
    Platform.ScriptAnswer(Answer::Yes);
    Cpu0.RemProgCommand.RaiseClick();
  };
  // Compares names, since a removal shifts the row numbers.
  const auto chosenOnCpu1 = [&] { return cpu1.ProgramInfoListView.Item(cpu1.ProgramInfoListView.SelectedIndex()).Text(); };
  ClickRow(cpu1, 3);
  removeOnCpu0(0);
  ASSERT_FALSE(Sim.ProcessTable[0].InUse);
  // P4 moves up from row 3 to row 2, but its pid stays 3.
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, 3);
  EXPECT_EQ(chosenOnCpu1(), "P4");

  // CPU 1's own P4 goes from CPU 0: CPU 1 chooses at its own row, the last.
  removeOnCpu0(2);
  // After the first removal the rows are P2, P3, P4, so row 2 was P4 with pid 3. CPU 1 falls back
  // to P3, pid 2.
  ASSERT_FALSE(Sim.ProcessTable[3].InUse);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, 2);
  EXPECT_EQ(chosenOnCpu1(), "P3");
}

TEST_F(ProgramListTest, TheAutoBoxDecidesWhetherFilesLoadAtATypedBase) {
  EXPECT_TRUE(Cpu0.AutoBaseAddressCheck.Ticked());
  EXPECT_FALSE(Cpu0.LoadBaseAdrrText.Enabled());
  EXPECT_EQ(Cpu0.LoadBaseAdrrText.Text(), "-1");
  Cpu0.AutoBaseAddressCheck.SetValue(0);
  EXPECT_TRUE(Cpu0.LoadBaseAdrrText.Enabled());
  Cpu0.LoadBaseAdrrText.SetText("300");
  // Ticking the box again discards the typed 300 and puts -1 back.
  Cpu0.AutoBaseAddressCheck.SetValue(1);
  EXPECT_FALSE(Cpu0.LoadBaseAdrrText.Enabled());
  EXPECT_EQ(Cpu0.LoadBaseAdrrText.Text(), "-1");
}

TEST_F(ProgramListTest, ShowDataMemoryBringsTheSelectedProgramsWindowForward) {
  Cpu0.ShowMemoryCommand.RaiseClick();  // nothing selected: nothing shown
  EXPECT_TRUE(Platform.WindowMoves.empty());
  Add("P1", "0");
  Cpu0.ShowMemoryCommand.RaiseClick();
  EXPECT_TRUE(Sim.ProcessTable[0].DataMemoryWindow->Visible());
  EXPECT_EQ(Platform.WindowMoves.back(), "fore:P1: Pid 0");
}

TEST_F(ProgramListTest, RemoveProgramAsksFirstAndAgainForAnUnsavedOne) {
  Add("P1", "0");
  Add("P2", "100");
  // A save status of 1 marks P2 as unsaved, which brings up the second question. P2 is the
  // selected row because it was added last.
  Cpu0.ProgramInfoListView.SetCell(1, "SAVESTATUS", "1");
  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptAnswer(Answer::No);
  Cpu0.RemProgCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Selected program is not saved. Do you still wish to remove it?", 52}));
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 2);

  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.RemProgCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Do you really wish to remove the program?", 52}));
  EXPECT_FALSE(Sim.ProcessTable[0].InUse);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  // The pid stays 1 while the row kept for CPU 0 drops from 1 to 0; a stale row number would point
  // past the end of the list.
  EXPECT_EQ(Sim.ProcessTable[1].ProgramListRows[0], 0);
  // P1's data memory window goes with it, leaving P2's.
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), 1);
  ASSERT_EQ(Cpu0.OSUserFrm->ProgramsListView.Count(), 1);
  EXPECT_EQ(Cpu0.OSUserFrm->ProgramsListView.Item(0).Text(), "P2");
  EXPECT_EQ(Sim.ProcessTable[1].OSListRows[0], 0);
  EXPECT_EQ(Cpu0.ProgramListCombo.List(), (std::vector<std::string>{"ALL", "P2"}));
  EXPECT_EQ(Cpu0.ProgramListCombo.Text(), "P2");
}

TEST_F(ProgramListTest, InTheSimpleLayoutANewProgramReplacesTheCurrentOne) {
  Add("P1", "0");
  // Set after P1 exists, so that the next Add finds a current program to replace.
  Cpu0.SimpleCPUFrame = true;
  Platform.ScriptAnswer(Answer::No);
  Add("P2", "100");
  EXPECT_EQ(Platform.LastNotice().Text, "The current program will be removed. Do you wish to continue?");
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);

  Platform.ScriptAnswer(Answer::Yes);
  Add("P2", "100");
  // This layout confirms the new program with a notice, whereas the ordinary one adds it silently.
  EXPECT_EQ(Platform.LastNotice(), (Notice{"New program P2 is created", 64}));
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Item(0).Text(), "P2");
}

}  // namespace
}  // namespace pentavore
