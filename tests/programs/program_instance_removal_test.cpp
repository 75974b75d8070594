// DELETE PROGRAM INSTANCE: shared instances and threads leave the program lists of every
// CPU that shows them; root programs stay.

#include <gtest/gtest.h>

#include "memory/data_memory_windows.h"
#include "os/kernel/os_user_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class InstanceRemoval : public SimulatorFixture {
 protected:
  // Root A (row 1), its instance A1 (row 2), root B (row 3), on CPU 0 and on CPU 1, which
  // shares its memory.
  InstanceRemoval() : Cpu1(*Sim.StartCpu()) {
    A = CreateProgram(Cpu0, "A", 0);
    AppendCode(Cpu0, {"NOP"});
    A1 = AddProgramInstance(Cpu0, A, RecordKinds::SharedInstance);
    B = CreateProgram(Cpu0, "B", 100);
    AppendCode(Cpu0, {"HLT"});
  }
  SimForm& Cpu1;
  int16_t A = -1, A1 = -1, B = -1;

  static std::vector<std::string> Names(const ListView& List) {
    std::vector<std::string> names;
    for (int row = 0; row < List.Count(); ++row) names.push_back(List.Item(row).Text());
    return names;
  }
  void DeleteInstanceAt(SimForm& Cpu, int Row) {
    Cpu.ProgramInfoListView.SetSelectedIndex(Row - 1);
    Cpu.DeleteCommandButton.RaiseClick();
  }
};

TEST_F(InstanceRemoval, TheInstanceLeavesEveryCpuAndTheNextRowIsSelected) {
  const int windows = Sim.DataMemoryFrms.Count();
  DeleteInstanceAt(Cpu1, 2);
  for (SimForm* cpu : {&Cpu0, &Cpu1}) {
    EXPECT_EQ(Names(cpu->ProgramInfoListView), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(cpu->ProgramInfoListView.SelectedIndex(), 1);  // B took the row
    EXPECT_EQ(cpu->SelectedProgram, B);
    EXPECT_EQ(Names(cpu->OSUserFrm->ProgramsListView), (std::vector<std::string>{"A", "B"}));
  }
  EXPECT_EQ(Cpu0.ProgramListCombo.List(), (std::vector<std::string>{"ALL", "A", "B"}));
  EXPECT_FALSE(Sim.ProcessTable[A1].InUse);
  EXPECT_EQ(Sim.ProcessTable[B].ProgramListRows[1], 1);
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), windows - 1);
  EXPECT_TRUE(Platform.Boxes.empty());
}

// Another CPU that holds a program of its own keeps it, its row selected where it now stands.
TEST_F(InstanceRemoval, AnotherCpuKeepsTheProgramItHolds) {
  Cpu1.ProgramInfoListView.SetSelectedIndex(0);
  Cpu1.ProgramInfoListView.RaiseClick();
  ASSERT_EQ(Sim.CPUTable[1].CurrentProcess, A);
  DeleteInstanceAt(Cpu0, 2);
  EXPECT_EQ(Cpu0.SelectedProgram, B);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, A);
  EXPECT_EQ(Cpu1.ProgramInfoListView.SelectedIndex(), 0);
}

TEST_F(InstanceRemoval, TheInstanceOnTheLastRowLeavesTheNewLastRowSelected) {
  const int16_t thread = AddProgramInstance(Cpu0, B, RecordKinds::Thread);
  MemoryPageForm* data = Sim.ProcessTable[B].DataMemoryWindow;
  const int windows = Sim.DataMemoryFrms.Count();
  DeleteInstanceAt(Cpu0, 4);
  for (SimForm* cpu : {&Cpu0, &Cpu1}) {
    EXPECT_EQ(cpu->ProgramInfoListView.Count(), 3);
    EXPECT_EQ(cpu->ProgramInfoListView.SelectedIndex(), 2);
  }
  EXPECT_FALSE(Sim.ProcessTable[thread].InUse);
  // The thread gave up its use of B's data memory once, however many CPUs listed it.
  EXPECT_EQ(Sim.ProcessTable[B].DataMemoryWindow, data);
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), windows);
}

TEST_F(InstanceRemoval, ARootProgramIsRefusedOnEachCpu) {
  DeleteInstanceAt(Cpu0, 1);
  ASSERT_EQ(Platform.Boxes.size(), 2u);
  for (const Notice& box : Platform.Boxes) {
    EXPECT_EQ(box.Text, "You are not allowed to delete the root program");
    EXPECT_EQ(box.Style, MessageStyle::Exclamation);
  }
  EXPECT_EQ(Names(Cpu1.ProgramInfoListView), (std::vector<std::string>{"A", "A-I" + std::to_string(A1), "B"}));
  EXPECT_TRUE(Sim.ProcessTable[A].InUse);
}

TEST_F(InstanceRemoval, AListLeftEmptyHasNoProgramToEdit) {
  // CPU 2 has memory of its own and lists only an instance.
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu2 = *Sim.StartCpu();
  const int16_t lone = AddProgramInstance(cpu2, A, RecordKinds::SharedInstance);
  cpu2.ProgramInfoListView.SetSelectedIndex(0);
  cpu2.SelectedProgram = lone;
  cpu2.AssembleCommand.SetEnabled(true);
  cpu2.DeleteCommandButtonClick(lone);
  EXPECT_EQ(cpu2.ProgramInfoListView.Count(), 0);
  EXPECT_EQ(cpu2.SelectedProgram, -1);
  for (const Button* button : {&cpu2.AddNewCommand, &cpu2.AssembleCommand, &cpu2.OptimizeCommand, &cpu2.EditCommand})
    EXPECT_FALSE(button->Enabled()) << button->Name();
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 3);  // the other CPUs never listed it
}

}  // namespace
}  // namespace pentavore
