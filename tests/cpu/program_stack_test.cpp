// The program stack as the stack list and SP show it, its limits, its watch and the
// "Program Stack" tab's commands.

#include "cpu/running_fixture.h"

namespace pentavore {
namespace {

using ProgramStackTest = RunningFixture;

// Gives one column's cells from the first row down; in the stack list the first row is the top of
// the stack.
std::vector<std::string> Column(const ListView& List, const std::string& Key) {
  std::vector<std::string> cells;
  for (int row = 0; row < List.Count(); ++row) cells.push_back(List.Cell(row, Key));
  return cells;
}

// A lone entry is labelled as the top only; the bottom label appears once there are more. The
// first push happens before the PC is set and so records address 0000, while both PSH instructions
// record 0012. SP starts at 8096 and grows by 2 for each entry, so three entries give 8102.
TEST_F(ProgramStackTest, TheListShowsTopAndBottomWithPositionsValuesAndPushingAddresses) {
  Cpu0.PushToStack(5);
  EXPECT_EQ(Column(Cpu0.StackListView, "STACKLABEL"), (std::vector<std::string>{"TOS->"}));
  Cpu0.Registers.PCRegisterVirtual = 12;
  Execute("PSH #7");
  Execute("PSH #9");
  const ListView& list = Cpu0.StackListView;
  EXPECT_EQ(Column(list, "STACKLABEL"), (std::vector<std::string>{"TOS->", "", "BOS->"}));
  EXPECT_EQ(Column(list, "STACKPOINTER"), (std::vector<std::string>{"2", "1", "0"}));
  EXPECT_EQ(Column(list, "STACKVALUE"), (std::vector<std::string>{"9", "7", "5"}));
  EXPECT_EQ(Column(list, "INSTADDR"), (std::vector<std::string>{"0012", "0012", "0000"}));
  EXPECT_TRUE(list.Item(0).Bold);
  EXPECT_FALSE(list.Item(1).Bold);
  EXPECT_TRUE(list.Item(2).Bold);
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8102");

  // In hexadecimal the values show as such and still pop as numbers.
  Cpu0.StackListViewColumnClick(2);
  // 26 is 1A in hexadecimal; the letter shows that the column really changed base.
  Cpu0.PushToStack(26);
  EXPECT_EQ(list.Cell(0, "STACKVALUE"), "1A");
  EXPECT_EQ(Cpu0.PopFromStack(), 26);
}

TEST_F(ProgramStackTest, SixtyFourValuesFillTheStackAndTheNextPushIsRefused) {
  for (int i = 0; i < 64; ++i) Cpu0.PushToStack(static_cast<int16_t>(i));
  // 8096 + 64 * 2 = 8224.
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8224");
  try {
    Cpu0.PushToStack(64);
    // Reached only if the push does not throw; without it the test would pass when no error came.
    ADD_FAILURE() << "a 65th value was pushed";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 2500);
    EXPECT_EQ(error.Description, "Stack overflow, i.e. stack memory is full!");
  }
  // The refused push must leave both the values and SP as they were.
  EXPECT_EQ(Cpu0.StackValues.size(), 64u);
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8224");
  for (int i = 0; i < 64; ++i) Cpu0.PopFromStack();
  try {
    Cpu0.PopFromStack();
    ADD_FAILURE() << "an empty stack was popped";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 2000);
    EXPECT_EQ(error.Description, "Stack underflow, i.e. the stack is empty!");
  }
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8096");
}

// The watch is set on row 0, the top entry 8. StopRun is cleared first, so that finding it true
// afterwards can only come from the pop. The popped value is still returned, and it also ends the
// call the OS receives.
TEST_F(ProgramStackTest, PoppingAWatchedValueSuspendsTheRunAndTellsTheOS) {
  DrivenByOS();
  Cpu0.PushToStack(4);
  Cpu0.PushToStack(8);
  Cpu0.StackListView.SetChecked(0, true);
  Cpu0.StackListViewItemCheck(0);
  Cpu0.StopRun = false;
  EXPECT_EQ(Cpu0.PopFromStack(), 8);
  EXPECT_TRUE(Cpu0.StopRun);
  EXPECT_EQ(OS.Calls, (std::vector<std::string>{"Suspended 0 3 8"}));
  // Row 0 now holds the 4 that was below; the tick must go with the popped entry and not pass to
  // the one that moves up.
  EXPECT_FALSE(Cpu0.StackListView.Item(0).Checked);
}

// The steps build on each other: each command is first refused for want of a selection, then 33 is
// pushed from R03, changed to -2 and popped into R05, which leaves the stack empty for the last
// refusal.
TEST_F(ProgramStackTest, TheTabCommandsChangePushAndPop) {
  Cpu0.StackChangeCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"No stack entry is selected", 48}));
  Cpu0.StackPushCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"No source register is selected", 48}));
  Cpu0.StackPopCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"No target register is selected", 48}));

  SetReg(3, 33);  // selects R03's row
  Cpu0.StackPushCommand.RaiseClick();
  EXPECT_EQ(StackTopFirst(), (std::vector<int16_t>{33}));

  Cpu0.StackListView.SetSelectedIndex(0);
  Cpu0.StackListViewClick();
  EXPECT_EQ(Cpu0.StackEntryValText.Text(), "33");
  Cpu0.StackEntryValText.SetText("abc");
  Cpu0.StackChangeCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Numeric stack value is expected", 48}));
  // Numeric, but above 32767, the largest value a 16-bit stack entry can hold.
  Cpu0.StackEntryValText.SetText("40000");
  Cpu0.StackChangeCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Overflow: Bad stack value", 48}));
  Cpu0.StackEntryValText.SetText("-2");
  Cpu0.StackChangeCommand.RaiseClick();
  // The change replaces the selected entry in place, so there is still one value.
  EXPECT_EQ(StackTopFirst(), (std::vector<int16_t>{-2}));

  Cpu0.RegSetListView.SetSelectedIndex(5);
  Cpu0.StackPopCommand.RaiseClick();
  EXPECT_EQ(Reg(5), -2);
  // The tab command turns the underflow error into a notice with the error number as its title,
  // where PopFromStack called directly throws it.
  Cpu0.StackPopCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Stack underflow, i.e. the stack is empty!", 16, "Error 2000"}));
}

}  // namespace
}  // namespace pentavore
