// The optimiser options and the data-dependency columns, as a person ticks them.

#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "shell/platform.h"

namespace pentavore::testing {
namespace {

// Ticks optimiser rows and the dependency box as a person would, then compares the ticks in the
// list with the flags in S.CompilerOptions and the column widths in the code lists. A row's number
// is also its flag's index, except that row 0 applies the others together and sets no flag itself.
// Flags follow the ticks only while the optimizer is enabled, so tests tick OptimizeCheck before
// they tick rows.
class CompilerOptions : public CompilerFixture {
 protected:
  ListView& Options = Window.OptimiserOptionsListView;

  // SetChecked changes the tick and ItemCheck then tells the window about that row, so the tick
  // has to be in place first.
  void TickRow(int row, bool ticked) {
    Options.SetChecked(row, ticked);
    Options.ItemCheck(row);
  }
  std::vector<int> FlagsOn() const {
    std::vector<int> on;
    for (int i = 0; i < kCompilerOptionCount; ++i)
      if (S.CompilerOptions[static_cast<size_t>(i)]) on.push_back(i);
    return on;
  }
  std::vector<int> RowsTicked() const {
    std::vector<int> on;
    for (int i = 0; i < Options.Count(); ++i)
      if (Options.Item(i).Checked) on.push_back(i);
    return on;
  }
  // Gives the numbers from the start value up to the last option, without those named. AllBut({5,
  // 6}, 1) gives 1 to 4 and then 7 onwards.
  static std::vector<int> AllBut(std::initializer_list<int> gone, int from) {
    std::vector<int> all;
    for (int i = from; i < kCompilerOptionCount; ++i)
      if (std::find(gone.begin(), gone.end(), i) == gone.end()) all.push_back(i);
    return all;
  }
  // "Select CPU" shows the CPU number Text.
  void SelectCpu(const std::string& text) {
    ComboBox& cpus = Window.CPUXferListCombo;
    const auto& list = cpus.List();
    const auto found = std::find(list.begin(), list.end(), text);
    if (found == list.end()) cpus.AddItem(text);
    // Searches afresh because AddItem may have invalidated the earlier iterators; the distance
    // from the beginning is the index to select.
    cpus.SetListIndex(static_cast<int>(std::find(cpus.List().begin(), cpus.List().end(), text) - cpus.List().begin()));
  }
  const Notice kExclusive{"Loop Unroll and Loop Instruction options are mutually exclusive",
                          MessageStyle::Exclamation};
};

TEST_F(CompilerOptions, TheListStartsUntickedAndDisabled) {
  ASSERT_EQ(Options.Count(), 17);
  EXPECT_EQ(Options.Item(0).Text(), "Apply all optimization options");
  EXPECT_EQ(Options.Item(16).Text(), "Apply tail recursion in leaf subroutines");
  EXPECT_TRUE(RowsTicked().empty());
  EXPECT_FALSE(Options.Enabled());
  EXPECT_FALSE(Window.OptimizeCheck.Ticked());
}

TEST_F(CompilerOptions, ApplyAllSetsEveryOptionButTheTwoLoopOptions) {
  Window.OptimizeCheck.SetValue(1);
  EXPECT_TRUE(Options.Enabled());
  TickRow(0, true);
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>{kExclusive});
  // Flags are compared from 1 and rows from 0, because row 0 shows a tick but has no flag of its
  // own.
  EXPECT_EQ(FlagsOn(), AllBut({5, 6}, 1));
  EXPECT_EQ(RowsTicked(), AllBut({5, 6}, 0));

  TickRow(0, false);
  EXPECT_TRUE(FlagsOn().empty());
  EXPECT_TRUE(RowsTicked().empty());
  EXPECT_EQ(Platform.Boxes.size(), 1u);  // unticking says nothing
}

TEST_F(CompilerOptions, TheSecondLoopOptionUndoesItself) {
  Window.OptimizeCheck.SetValue(1);
  TickRow(5, true);
  // Row 5 is already on, so row 6 loses both its tick and its flag, and the earlier choice stands.
  TickRow(6, true);
  EXPECT_EQ(Platform.LastNotice(), kExclusive);
  EXPECT_EQ(RowsTicked(), std::vector<int>{5});
  EXPECT_EQ(FlagsOn(), std::vector<int>{5});
}

TEST_F(CompilerOptions, TheMasterSwitchClearsTheFlagsAndKeepsTheTicks) {
  Window.OptimizeCheck.SetValue(1);
  TickRow(2, true);
  TickRow(13, true);
  Window.OptimizeCheck.SetValue(0);
  EXPECT_FALSE(Options.Enabled());
  EXPECT_TRUE(FlagsOn().empty());
  EXPECT_EQ(RowsTicked(), (std::vector<int>{2, 13}));
  // The flags are rebuilt from the ticks that stayed in the disabled list, so nobody has to tick
  // rows 2 and 13 again.
  Window.OptimizeCheck.SetValue(1);
  EXPECT_EQ(FlagsOn(), (std::vector<int>{2, 13}));
}

TEST_F(CompilerOptions, DependencyColumnsShowInTheCodeListAndTheCpusThatShareIt) {
  SimForm& cpu1 = *Sim.StartCpu();
  SimForm& cpu2 = *Sim.StartCpu();
  Sim.CPUTable[2].LooselyCoupled = 1;  // CPU 2 has memory of its own
  auto width = [](const ListView& list) { return list.ColumnHeaders()[static_cast<size_t>(list.ColumnIndex("WAWDEPENDENCY"))].Width; };
  const ListView& code = *Window.CodeListView[0];

  const int shared = width(Cpu0.MemoryListView);
  // 400 is the width of a shown column. If the lists started with it, the checks that CPUs 0 and 1
  // stay unchanged would mean nothing.
  ASSERT_NE(shared, 400);
  SelectCpu("2");
  Window.DependencyCheck.SetValue(1);
  EXPECT_EQ(width(code), 400);
  EXPECT_EQ(width(cpu2.MemoryListView), 400);
  EXPECT_EQ(width(Cpu0.MemoryListView), shared);
  EXPECT_EQ(width(cpu1.MemoryListView), shared);

  // CPU 0 shares its memory with CPU 1, so unticking hides the columns in both and in the code
  // list. CPU 2 keeps the 400 it got while it was selected.
  SelectCpu("0");
  Window.DependencyCheck.SetValue(0);
  EXPECT_EQ(width(code), 0);
  EXPECT_EQ(width(Cpu0.MemoryListView), 0);
  EXPECT_EQ(width(cpu1.MemoryListView), 0);
  EXPECT_EQ(width(cpu2.MemoryListView), 400);  // not among the CPUs that share memory
}

}  // namespace
}  // namespace pentavore::testing
