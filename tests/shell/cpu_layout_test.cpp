// The simple layout for first lessons and the way back to the advanced one.

#include "pipeline/inst_pipeline_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using CpuLayout = SimulatorFixture;

TEST_F(CpuLayout, SimpleThenAdvancedPutsEverythingBack) {
  // Taken before the first switch, as these positions are what the second click has to restore
  // exactly.
  const int registerSetLeft = Cpu0.RegisterSetFrame.Left, registersLeft = Cpu0.RegistersFrame.Left,
            stackLeft = Cpu0.StackFrame.Left, width = Cpu0.ScaleWidth, left = Cpu0.Left;
  // Plain auto makes this a copy, so the widths kept here do not change when the simple layout
  // sets some columns to 0.
  const auto columns = Cpu0.MemoryListView.ColumnHeaders();

  Cpu0.SimpleCommand.RaiseClick();
  EXPECT_TRUE(Cpu0.SimpleCPUFrame);
  EXPECT_EQ(Cpu0.SimpleCommand.Caption(), "ADVANCED CPU...");
  EXPECT_FALSE(Cpu0.EUMainFrame.Visible());
  EXPECT_FALSE(Cpu0.ResetFrame.Visible());
  EXPECT_FALSE(Cpu0.AdvancedFrame.Visible());
  EXPECT_FALSE(Cpu0.ShowPCBCommand.Visible());
  EXPECT_EQ(Cpu0.RegisterSetFrame.Left, Cpu0.ControlFrame.Left + Cpu0.ControlFrame.Width);
  EXPECT_LT(Cpu0.ScaleWidth, width);
  // The frame moves left and the window narrows by the same amount: if the frame moved by 3000,
  // ScaleWidth must also shrink by 3000.
  EXPECT_EQ(Cpu0.ScaleWidth - Cpu0.RegisterSetFrame.Left - Cpu0.RegisterSetFrame.Width,
            width - registerSetLeft - Cpu0.RegisterSetFrame.Width);  // the same margin on the right
  EXPECT_EQ(Cpu0.TabStripInstructions.TabCount(), 2);
  EXPECT_EQ(Cpu0.RegisterFileTabStrip.TabCount(), 2);
  EXPECT_EQ(Cpu0.MemoryListView.ColumnHeaders()[Cpu0.MemoryListView.ColumnIndex("BASEADDRESS")].Width, 0);
  // The window itself moves right by half the width of the hidden execution unit frame.
  EXPECT_EQ(Cpu0.Left, left + Cpu0.EUMainFrame.Width / 2);

  Cpu0.SimpleCommand.RaiseClick();
  EXPECT_FALSE(Cpu0.SimpleCPUFrame);
  EXPECT_EQ(Cpu0.SimpleCommand.Caption(), "SIMPLE CPU...");
  EXPECT_EQ(Cpu0.RegisterSetFrame.Left, registerSetLeft);
  EXPECT_EQ(Cpu0.RegistersFrame.Left, registersLeft);
  EXPECT_EQ(Cpu0.StackFrame.Left, stackLeft);
  EXPECT_EQ(Cpu0.ScaleWidth, width);
  EXPECT_EQ(Cpu0.Left, left);
  EXPECT_TRUE(Cpu0.EUMainFrame.Visible());
  for (size_t c = 0; c < columns.size(); ++c)
    EXPECT_EQ(Cpu0.MemoryListView.ColumnHeaders()[c].Width, columns[c].Width) << columns[c].Key;
  // An assertion, because with only two tabs the index 2 below would read past the end.
  ASSERT_EQ(Cpu0.TabStripInstructions.TabCount(), 3);
  EXPECT_EQ(Cpu0.TabStripInstructions.Tabs()[2].Caption, "Optimize-Assemble");
  EXPECT_EQ(Cpu0.RegisterFileTabStrip.Tabs()[2].Caption, "Watch");
}

TEST_F(CpuLayout, TheSimpleCpuRunsWithoutAPipelineAndGivesTheChoiceBack) {
  CheckBox& noPipeline = Cpu0.InstPipelineFrm->NoInstPipelineCheck;
  // Both values are needed: starting from 0 shows that the forced 1 is taken back, starting from 1
  // that the way back does not simply clear the box.
  for (int before : {0, 1}) {
    noPipeline.SetValue(before);
    Cpu0.MakeMeSimpleCPU();
    EXPECT_EQ(noPipeline.Value(), 1);
    Cpu0.MakeMeAdvancedCPU();
    EXPECT_EQ(noPipeline.Value(), before);
  }
}

TEST_F(CpuLayout, TheSimpleLayoutIsRecordedOnceAndResizingDuringASwitchScalesNothing) {
  Cpu0.MakeMeSimpleCPU();
  // A copy, so that it can be compared with the layout after a second switch.
  const ControlLayout first = Cpu0.SimpleLayout;
  EXPECT_FALSE(Cpu0.SimpleLayoutPending);
  Cpu0.MakeMeAdvancedCPU();
  // The resize falls between two switches to the simple layout; a layout recorded again on the
  // second switch would take in the extra 2000 and differ from the first.
  Cpu0.Resize(Cpu0.ScaleWidth + 2000, Cpu0.ScaleHeight);  // the user widened the window
  Cpu0.MakeMeSimpleCPU();
  ASSERT_EQ(Cpu0.SimpleLayout.Controls.size(), first.Controls.size());
  EXPECT_EQ(Cpu0.SimpleLayout.ScaleWidth, first.ScaleWidth);

  const int left = Cpu0.RegisterSetFrame.Left;
  // Set by hand to imitate a switch in progress, during which Resize must leave the frames where
  // they are.
  Cpu0.LayoutBusy = true;
  Cpu0.Resize(Cpu0.ScaleWidth * 2, Cpu0.ScaleHeight);
  EXPECT_EQ(Cpu0.RegisterSetFrame.Left, left);
  // Nothing else ends the imitated switch, so the flag is cleared here.
  Cpu0.LayoutBusy = false;
}

}  // namespace
}  // namespace pentavore
