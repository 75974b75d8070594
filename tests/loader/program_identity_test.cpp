// Where a program goes in code memory and how a loaded program is recognised.

#include "loader/program_identity.h"

#include "loader_fixture.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

class ProgramIdentity : public LoaderFixture {
 protected:
  // A root program at Base holding Size bytes of code, listed on CPU 0.
  int16_t Root(const std::string& Name, int16_t Base, int16_t Size) {
    const int16_t pid = CreateProgram(Cpu0, Name, Base);
    Sim.ProcessTable[pid].CodeSize = Size;
    return pid;
  }
};

TEST_F(ProgramIdentity, TheFreeBaseTakesTheFirstGapStrictlyLargerThanTheCodeInAnyRowOrder) {
  EXPECT_EQ(GetFreeCodeSpaceBase(Sim, 50, 0), 0);  // nothing listed yet
  // Listed in descending base order: the gaps are still found from the bottom up.
  Root("B", 100, 60);
  Root("A", 0, 60);
  EXPECT_EQ(GetFreeCodeSpaceBase(Sim, 39, 0), 60);
  EXPECT_EQ(GetFreeCodeSpaceBase(Sim, 40, 0), 160);  // a gap of exactly 40 is not used
  // A shared instance's row takes no room.
  AddProgramInstance(Cpu0, 1, RecordKinds::SharedInstance);
  EXPECT_EQ(GetFreeCodeSpaceBase(Sim, 39, 0), 60);
  EXPECT_EQ(GetFreeCodeSpaceBase(Sim, kCodeSpaceEnd - 160, 0), 160);
  try {
    GetFreeCodeSpaceBase(Sim, kCodeSpaceEnd - 159, 0);
    FAIL() << "no error";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 3002);
    EXPECT_EQ(error.Description, "Bad base address specified");
  }
}

TEST_F(ProgramIdentity, AListedProgramNeedsItsExactNameStartAndChecksum) {
  const int16_t pid = Root("Loop", 0, 10);
  Sim.ProcessTable[pid].CodeCRC = 1234;
  Sim.ProcessTable[pid].StartAddress = 4;
  Cpu0.ProgramInfoListView.SetCell(0, "STARTADDRESS", "0004");
  EXPECT_TRUE(ProgramIsUploaded(Sim, Cpu0, "Loop", 4, 1234));
  EXPECT_FALSE(ProgramIsUploaded(Sim, Cpu0, "Loop", 4, 1235));
  EXPECT_FALSE(ProgramIsUploaded(Sim, Cpu0, "LOOP", 4, 1234));
  EXPECT_FALSE(ProgramIsUploaded(Sim, Cpu0, "Loop", 0, 1234));
}

TEST_F(ProgramIdentity, TheRecordSearchTakesThisCpusOrAnyCpusLowestSlot) {
  for (const int16_t runningCpu : {1, -1, 2, 2}) {
    ProcessRecord record;
    record.InUse = true;
    record.ProgramName = "P";
    record.CodeSize = 20;
    record.StartAddress = 3;
    record.CodeCRC = 77;
    record.RunningCPU = runningCpu;
    Sim.ProcessTable.push_back(record);
  }
  EXPECT_EQ(ProgramIsInProgramList(Sim, 2, "P", 20, 3, 77), 1);  // slot 0 runs on CPU 1
  Sim.ProcessTable[1].InUse = false;
  EXPECT_EQ(ProgramIsInProgramList(Sim, 2, "P", 20, 3, 77), 2);
  EXPECT_EQ(ProgramIsInProgramList(Sim, 3, "P", 20, 3, 77), -1);
  EXPECT_EQ(ProgramIsInProgramList(Sim, 2, "P", 21, 3, 77), -1);
  EXPECT_EQ(ProgramIsInProgramList(Sim, 2, "P", 20, 3, 78), -1);
}

TEST_F(ProgramIdentity, TickingTheAutomaticBaseDisablesTheBoxWithMinusOne) {
  EXPECT_FALSE(Window.BaseAddressTextBox.Enabled());
  Window.AutoBaseAddressCheck.SetValue(0);
  EXPECT_TRUE(Window.BaseAddressTextBox.Enabled());
  Window.BaseAddressTextBox.SetText("120");
  Window.AutoBaseAddressCheck.SetValue(1);
  EXPECT_FALSE(Window.BaseAddressTextBox.Enabled());
  EXPECT_EQ(Window.BaseAddressTextBox.Text(), "-1");
}

}  // namespace
}  // namespace pentavore
