// Threads and program instances: their rows, their data memory and their family.

#include "loader/program_records.h"

#include "loader_fixture.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"

namespace pentavore {
namespace {

class ProgramRecords : public LoaderFixture {
 protected:
  // A loaded program with three data pages, a byte set in its last page.
  int16_t LoadParent() {
    CompileSmall("P");
    Sim.Compiler.NextDataAddress = 600;
    PressLoad();
    const int16_t pid = PidOfRow(Cpu0, 0);
    Sim.ProcessTable[pid].Priority = 2;
    Memory(pid).WriteMemoryByte(2, 7, 99);
    return pid;
  }
  DataMemory& Memory(int16_t Pid) { return Sim.ProcessTable[Pid].DataMemoryWindow->Memory; }
};

// The loader's record, a thread and an instance each save the registers of the set in
// force, so each can be made the current program in the program list.
TEST_F(ProgramRecords, EveryKindOfRecordBecomesCurrentInTheProgramList) {
  const int16_t parent = LoadParent();
  CreateThreadedProgramCode(Sim, parent, "P_T1", 0, -1, 0);
  CreateSharedProgramCode(Sim, 0, parent, 3);
  ListView& list = Cpu0.ProgramInfoListView;
  ASSERT_EQ(list.Count(), 3);
  Platform.Boxes.clear();
  list.SetSelectedIndex(0);
  list.RaiseClick();
  for (int key : {40, 40, 38, 38}) {
    list.PressKey(key);
    const int row = list.SelectedIndex();
    EXPECT_TRUE(Platform.Boxes.empty()) << row << ": " << Platform.LastNotice().Title << " " << Platform.LastNotice().Text;
    EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, PidOfRow(Cpu0, row)) << row;
  }
  EXPECT_EQ(list.SelectedIndex(), 0);
}

TEST_F(ProgramRecords, AThreadSharesItsParentsMemoryAndIsListedOnEverySharingCpu) {
  SimForm& cpu1 = *Sim.StartCpu();
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu2 = *Sim.StartCpu();
  const int16_t parent = LoadParent();
  const int references = Sim.ProcessTable[parent].DataMemoryWindow->ReferenceCounter;
  const int16_t thread = CreateThreadedProgramCode(Sim, parent, "P_T1", 12, -1, 0);
  const ProcessRecord& record = Sim.ProcessTable[thread];
  EXPECT_EQ(record.RecordKind, RecordKinds::Thread);
  EXPECT_EQ(record.Priority, 2);
  EXPECT_EQ(record.RootIndex, Sim.ProcessTable[parent].RootIndex);
  EXPECT_EQ(record.SavedPC, 12);
  EXPECT_EQ(record.ProcessState, ProcessStates::Ready);
  EXPECT_EQ(Sim.ProcessTable[parent].DataMemoryWindow->ReferenceCounter, references + 1);
  Memory(thread).WriteMemoryByte(0, 3, 42);
  EXPECT_EQ(Memory(parent).PeekByte(0, 3), 42);
  for (SimForm* cpu : {&Cpu0, &cpu1}) {
    ASSERT_EQ(ProgramRows(*cpu).size(), 2u);
    EXPECT_EQ(ProgramRows(*cpu)[1], "P_T1 0000 0012 T");
  }
  EXPECT_TRUE(ProgramRows(cpu2).empty());
  EXPECT_EQ(Sim.ProcessTable[CreateThreadedProgramCode(Sim, parent, "P_T2", 12, 0, 0)].Priority, 0);
}

TEST_F(ProgramRecords, AnInstanceStartsAsACopyOfItsParentsBytesAndThenGoesItsOwnWay) {
  SimForm& cpu1 = *Sim.StartCpu();
  const int16_t parent = LoadParent();
  const int16_t instance = CreateSharedProgramCode(Sim, 1, parent, 3);
  const ProcessRecord& record = Sim.ProcessTable[instance];
  EXPECT_EQ(record.RecordKind, RecordKinds::SharedInstance);
  EXPECT_EQ(record.Priority, 3);
  EXPECT_EQ(record.RunningCPU, -1);
  EXPECT_EQ(Memory(instance).PeekByte(2, 7), 99);
  Memory(instance).WriteMemoryByte(2, 7, 1);
  EXPECT_EQ(Memory(parent).PeekByte(2, 7), 99);
  // One row, on the CPU asked for, red "S".
  ASSERT_EQ(ProgramRows(cpu1).size(), 2u);
  EXPECT_EQ(ProgramRows(Cpu0).size(), 1u);
  const int row = record.ProgramListRows[1];
  EXPECT_EQ(cpu1.ProgramInfoListView.Cell(row, "CODETYPE"), "S");
  EXPECT_EQ(cpu1.ProgramInfoListView.Item(row).ForeColour, 0x0000FFu);
  EXPECT_EQ(record.DataMemoryWindow->Caption(), "P: Pid " + std::to_string(instance));

  // A root copy gets a black "R" row; a smaller one copies only the pages it has.
  Platform.Boxes.clear();
  const int16_t root = CreateSharedProgramCode(Sim, 0, parent, 1, 5, true);
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(Sim.ProcessTable[root].RecordKind, RecordKinds::RootProgram);
  EXPECT_EQ(Sim.ProcessTable[root].Priority, 5);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(Sim.ProcessTable[root].ProgramListRows[0], "CODETYPE"), "R");
}

}  // namespace
}  // namespace pentavore
