// Creating empty programs: the record, its data memory, and its rows on every CPU that
// shares its code memory.

#include <gtest/gtest.h>

#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/new_instruction_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using ProgramCreation = SimulatorFixture;

// Creates empty programs through CreateNewProgram and checks that the process table record, the
// list rows of each CPU window and the data memory window agree. ProgramRows joins a row's text
// with its Tag, which holds the pid, so "P1@0" shows both the name and the record a row stands
// for. The single-CPU tests cover the new record, refusals, slot reuse and saving the program that
// was current. The coupled fixture then repeats listing and saving with windows that share code
// memory or do not.
std::vector<std::string> ProgramRows(const SimForm& Cpu) {
  std::vector<std::string> rows;
  for (const ListItem& item : Cpu.ProgramInfoListView.ListItems()) rows.push_back(item.Text() + "@" + item.Tag);
  return rows;
}

TEST_F(ProgramCreation, ANewProgramIsListedSelectedAndCurrent) {
  // The old label sits at base 100, the base the new program gets, so creation has to drop it; the
  // lookup further down then gives -1.
  Cpu0.Labels.ClearProgramLabelTable();
  int16_t slot = 0;
  Cpu0.Labels.AddProgramLabel("OLD", 4, 100, slot);
  ASSERT_TRUE(Cpu0.CreateNewProgram("P1", 0, 100, 0, 2));

  const ProcessRecord& record = Sim.ProcessTable[0];
  EXPECT_TRUE(record.InUse);
  EXPECT_EQ(record.ProgramName, "P1");
  EXPECT_EQ(record.BaseAddress, 100);
  EXPECT_EQ(record.RecordKind, RecordKinds::RootProgram);
  EXPECT_EQ(record.ProcessState, ProcessStates::Loaded);
  EXPECT_EQ(record.SavedRegisters.size(), 32u);
  EXPECT_EQ(record.DataTop, 6);
  EXPECT_EQ(record.CloneIndex, 0);
  EXPECT_EQ(record.OwnerCPU, -1);
  EXPECT_EQ(record.ResourcesAllocated.size(), 6u);
  EXPECT_EQ(record.ProgramListRows[0], 0);
  EXPECT_EQ(record.AllocMemBlocks.size(), 1u);
  EXPECT_EQ(record.AllocMemBlocks[0].FreeBytes, -1);

  const ListView& list = Cpu0.ProgramInfoListView;
  ASSERT_EQ(list.Count(), 1);
  // The list pads addresses to four digits, "0100", while the base text boxes show the plain
  // "100".
  EXPECT_EQ(list.Item(0).SubItems,
            (std::vector<std::string>{"P1", "0100", "0000", "R", "0", "", "0", "0"}));
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_EQ(Cpu0.TempUniqueIdCounter, 1);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 0);
  EXPECT_EQ(Cpu0.SelectedProgram, 0);
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "100");
  EXPECT_EQ(Cpu0.NewInstructionFrm->BaseAddressText.Text(), "100");
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "0");
  EXPECT_EQ(Cpu0.ProgramListCombo.List(), (std::vector<std::string>{"ALL", "P1"}));
  EXPECT_EQ(Cpu0.ProgramListCombo.Text(), "P1");
  // Runs parallel to the combo's entries: -1 stands for "ALL", and each other entry carries its
  // program's pid.
  EXPECT_EQ(Cpu0.ProgramListComboItemData, (std::vector<int16_t>{-1, 0}));
  EXPECT_EQ(Cpu0.MemoryPageFrm, record.DataMemoryWindow);
  EXPECT_EQ(Cpu0.Labels.GetProgramLabelAddress("OLD", 100), -1);

  for (const Button* button : {&Cpu0.StepCommand, &Cpu0.RunCommand, &Cpu0.ShowMemoryCommand, &Cpu0.RemoveCommandButton,
                               &Cpu0.ClearCommandButton, &Cpu0.SaveCommand, &Cpu0.AddNewCommand, &Cpu0.AssembleCommand})
    EXPECT_TRUE(button->Enabled()) << button->Caption();
  for (const Button* button : {&Cpu0.ShowPCBCommand, &Cpu0.InsertAboveCommand, &Cpu0.EditCommand, &Cpu0.MoveUpCommand})
    EXPECT_FALSE(button->Enabled()) << button->Caption();

  const OSUserForm& os = *Cpu0.OSUserFrm;
  ASSERT_EQ(os.ProgramsListView.Count(), 1);
  EXPECT_EQ(os.ProgramsListView.Item(0).Text(), "P1");
  EXPECT_EQ(os.ProgramsListView.Item(0).Tag, "0");
  EXPECT_EQ(os.ProgramsListView.SelectedIndex(), 0);
  EXPECT_FALSE(os.DispProfileOnExitCheck.Enabled());
}

TEST_F(ProgramCreation, ItsDataMemoryWindowIsNamedAfterTheProgramAndItsPid) {
  Sim.ProcessTable.resize(4);
  // All four slots are in use, so the new program is appended as pid 4. Their bases run from 1000
  // to 4000, which leaves base 0 free.
  for (int16_t pid = 0; pid < 4; ++pid) Sim.ProcessTable[pid] = {.InUse = true, .BaseAddress = int16_t(1000 * (pid + 1))};
  ASSERT_TRUE(Cpu0.CreateNewProgram("P1", 0, 0, 0, 3));
  const MemoryPageForm& memory = *Sim.ProcessTable[4].DataMemoryWindow;
  EXPECT_EQ(memory.Caption(), "P1: Pid 4");
  EXPECT_EQ(memory.DataPagesText.Text(), "3");
  // A page has 256 bytes, so 3 pages give 768.
  EXPECT_EQ(memory.DataSizeText.Text(), "768");
  EXPECT_FALSE(memory.Visible());
  EXPECT_EQ(Sim.ProcessTable[4].AllocatedPages, 3);
  EXPECT_EQ(memory.PageTableFrm->Caption(), "Page Table: Pid = 4");
}

TEST_F(ProgramCreation, ABaseInsideAnotherProgramsCodeIsRefused) {
  Sim.ProcessTable.push_back({.InUse = true, .ProgramName = "P", .BaseAddress = 100, .CodeSize = 20});
  struct Case {
    int16_t Base;
    std::string Refusal;  // empty: accepted
  };
  // P has base 100 and size 20. Its own base gets the first message, and 101 up to and including
  // 100 + 20 = 120 the second; 121 is the first base accepted above it. Base 99 is accepted too,
  // as the new program has no code that could reach into P.
  for (const Case& c : {Case{100, "Program P with the same base address already exists!"},
                        Case{101, "Baseaddress violates program P address space"},
                        Case{120, "Baseaddress violates program P address space"}, Case{121, ""}, Case{99, ""}}) {
    Platform.Boxes.clear();
    const size_t before = Sim.ProcessTable.size();
    EXPECT_EQ(Cpu0.CreateNewProgram("Q", 0, c.Base, 0, 1), c.Refusal.empty()) << c.Base;
    if (c.Refusal.empty()) {
      EXPECT_TRUE(Platform.Boxes.empty()) << c.Base;
      // No slot is free in this table, so an accepted program is its last record.
      Sim.ProcessTable.back().BaseAddress = 5000 + c.Base;  // out of the way of the next case
    } else {
      EXPECT_EQ(Platform.LastNotice(), (Notice{c.Refusal, 48})) << c.Base;
      // A refusal has to come before a slot is taken, or the table would have grown.
      EXPECT_EQ(Sim.ProcessTable.size(), before);
    }
  }
  // These are the two accepted programs, bases 121 and 99. P went straight into the table and
  // never got a row.
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 2);
}

TEST_F(ProgramCreation, NothingIsCreatedWhileTheCpuRuns) {
  // A false StopRun means that the CPU is running. The refusal must leave no trace: no record, no
  // row and no data memory window.
  Cpu0.StopRun = false;
  EXPECT_FALSE(Cpu0.CreateNewProgram("P1", 0, 0, 0, 1));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Please stop running program(s) first", 48}));
  EXPECT_TRUE(Sim.ProcessTable.empty());
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), 0);
}

TEST_F(ProgramCreation, TheSlotOfARemovedLibraryKeepsNothingOfIt) {
  // InUse is left out and so stays false, which makes this a free slot that still carries a
  // library's values.
  Sim.ProcessTable.push_back({.IsLibrary = -1, .ProgramName = "Lib", .ExceptionHandlerCount = 3});
  Sim.ProcessTable[0].InterruptVectors[2] = 40;
  ASSERT_TRUE(Cpu0.CreateNewProgram("P1", 0, 0, 0, 1));
  // The size shows that slot 0 was reused; an appended record would pass the checks below without
  // any reset.
  EXPECT_EQ(Sim.ProcessTable.size(), 1u);
  EXPECT_EQ(Sim.ProcessTable[0].IsLibrary, 0);
  EXPECT_EQ(Sim.ProcessTable[0].ExceptionHandlerCount, 0);
  EXPECT_EQ(Sim.ProcessTable[0].InterruptVectors[2], -1);
}

TEST_F(ProgramCreation, ThePreviousProgramKeepsItsOwnBaseAndRegisters) {
  ASSERT_TRUE(Cpu0.CreateNewProgram("P1", 0, 0, 0, 1));
  // These values exist only in the CPU while P1 is current. Creating P2 makes P2 current, so they
  // must be saved in P1's record first.
  Cpu0.Registers.SetRegisterValue(3, 33);
  Cpu0.PushToStack(7);
  ASSERT_TRUE(Cpu0.CreateNewProgram("P2", 0, 100, 0, 1));
  const ProcessRecord& previous = Sim.ProcessTable[0];
  // The save has to precede the change of base: done afterwards, it would store P2's 100 here
  // instead of P1's 0.
  EXPECT_EQ(previous.SavedBaseAddress, 0);
  EXPECT_EQ(previous.SavedRegisters[3].Value, 33);
  EXPECT_EQ(previous.SavedStackDepth, 1);
  EXPECT_EQ(previous.SavedStack[0].Value, 7);
  EXPECT_EQ(Cpu0.BaseAddress, 100);
  EXPECT_EQ(Cpu0.MemoryPageFrm, Sim.ProcessTable[1].DataMemoryWindow);
  EXPECT_EQ(Sim.ProcessTable[1].DataMemoryWindow->Caption(), "P2: Pid 1");
}

class CoupledProgramCreation : public SimulatorFixture {
 protected:
  // CPUs 0 and 1 share memory; CPU 2 has its own.
  CoupledProgramCreation() : Cpu1(*Sim.StartCpu()) {
    // A CPU takes its coupling from this option when it starts. Cpu1 starts in the initializer
    // list, before the option is touched; Cpu2 starts while loose coupling is selected, and then
    // the option is set to tight.
    Cpu0.CouplingLooseOption.SetValue(true);
    Cpu2 = Sim.StartCpu();
    Cpu0.CouplingTightOption.SetValue(true);
  }
  SimForm& Cpu1;
  // A pointer, because this CPU starts in the constructor's body, too late to bind a reference.
  SimForm* Cpu2 = nullptr;
};

TEST_F(CoupledProgramCreation, AProgramIsListedOnTheCpusThatShareItsMemory) {
  ASSERT_EQ(Sim.CPUTable[2].LooselyCoupled, 1);
  ASSERT_TRUE(Cpu0.CreateNewProgram("P1", 0, 0, 0, 1));
  EXPECT_EQ(ProgramRows(Cpu0), std::vector<std::string>{"P1@0"});
  EXPECT_EQ(ProgramRows(Cpu1), std::vector<std::string>{"P1@0"});
  EXPECT_TRUE(ProgramRows(*Cpu2).empty());
  EXPECT_EQ(Cpu1.ProgramListCombo.Text(), "P1");
  EXPECT_EQ(Cpu1.OSUserFrm->ProgramsListView.Count(), 1);
  EXPECT_EQ(Cpu2->OSUserFrm->ProgramsListView.Count(), 0);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, 0);
  // Indexed by CPU: row 0 on CPUs 0 and 1, and -1 where the program has no row.
  EXPECT_EQ(Sim.ProcessTable[0].ProgramListRows, (std::array<int16_t, 4>{0, 0, -1, -1}));
  // One counter, the creating window's, numbers the rows on both CPUs.
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "TEMPUNIQUEID"), "0");
  EXPECT_EQ(Cpu1.ProgramInfoListView.Cell(0, "TEMPUNIQUEID"), "1");

  // All CPUs use one process table, so the first program on CPU 2's list still gets pid 1.
  ASSERT_TRUE(Cpu2->CreateNewProgram("P2", 0, 500, 0, 1));
  EXPECT_EQ(ProgramRows(*Cpu2), std::vector<std::string>{"P2@1"});
  EXPECT_EQ(ProgramRows(Cpu0), std::vector<std::string>{"P1@0"});
  EXPECT_EQ(Sim.ProcessTable[1].OwnerCPU, 2);
  EXPECT_EQ(Sim.ProcessTable[1].DataMemoryWindow->ProcessorNo, 2);
}

TEST_F(CoupledProgramCreation, EachCpuSavesItsOwnPreviousProgram) {
  ASSERT_TRUE(Cpu0.CreateNewProgram("P1", 0, 0, 0, 1));
  ASSERT_TRUE(Cpu0.CreateNewProgram("P2", 0, 100, 0, 1));
  // Creating P2 made it current on both CPUs, so CPU 1 has to be moved back for the two to differ.
  Cpu1.ProgramInfoListView.SetSelectedIndex(0);
  Cpu1.SelectProgramFromList();  // CPU 1 alone goes back to P1
  ASSERT_EQ(Sim.CPUTable[1].CurrentProcess, 0);
  Cpu0.Registers.SetRegisterValue(1, 11);
  Cpu1.Registers.SetRegisterValue(1, 22);

  // Creating P3 switches both CPUs, and each must save its own registers into the program it
  // leaves: 11 goes to pid 1 and 22 to pid 0. Saving only the creating CPU's registers would lose
  // the 22.
  ASSERT_TRUE(Cpu0.CreateNewProgram("P3", 0, 200, 0, 1));
  EXPECT_EQ(Sim.ProcessTable[1].SavedRegisters[1].Value, 11);  // P2, from CPU 0
  EXPECT_EQ(Sim.ProcessTable[0].SavedRegisters[1].Value, 22);  // P1, from CPU 1
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 2);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, 2);
}

}  // namespace
}  // namespace pentavore
