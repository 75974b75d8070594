/*
 * Tests help balloons both on tips attached by hand to a small form and on those the simulator's
 * CPU window holds. A tip keeps its own settings, and Create ties it to one control and builds the
 * live look that Live returns. The tests therefore change a setting before or after Create and
 * check whether it reached that look. The control points back at its tip through Tooltip, so each
 * tip here is declared after its window and is destroyed first.
 */
#include "shell/c_tooltip.h"

#include <gtest/gtest.h>

#include "shell/form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// One list view stands directly on the form and one inside a frame, so a search for list views has
// to look into containers and pass over the button.
class ListsForm : public Form {
 public:
  ListsForm() : Form("ListsForm") {
    Add(First);
    Add(Go);
    Add(Box);
    Add(Second, &Box);
  }
  ListView First{"First", {{"A", "A"}}};
  Button Go{"Go", "GO"};
  Frame Box{"Box"};
  ListView Second{"Second", {{"B", "B"}}};
};

TEST(HelpTooltips, EachListViewGetsAnInformationBalloonTitledHelp) {
  ListsForm window;
  std::vector<std::unique_ptr<CTooltip>> tips;
  // A tip already in the vector shows that new ones are appended: two are made and counted, and
  // they land at indices 1 and 2.
  tips.push_back(std::make_unique<CTooltip>());
  EXPECT_EQ(SupportModule::CreateHelpTooltips(window, tips), 2);
  ASSERT_EQ(tips.size(), 3u);
  EXPECT_EQ(tips[1]->style, 1);
  EXPECT_EQ(tips[1]->Icon(), 1);
  EXPECT_EQ(tips[1]->Title(), "Help");
  EXPECT_EQ(tips[1]->DelayTime, 500);
  EXPECT_EQ(tips[1]->VisibleTime, 5000);
  EXPECT_FALSE(tips[2]->Created());
  EXPECT_EQ(window.First.Tooltip, nullptr);

  tips[1]->VisibleTime = 10000;
  tips[1]->Create(window.First);
  EXPECT_EQ(window.First.Tooltip, tips[1].get());
  const TooltipLook& look = tips[1]->Live();
  EXPECT_TRUE(look.Balloon);
  EXPECT_EQ(look.Icon, TooltipIcon::Information);
  EXPECT_EQ(look.Title, "Help");
  EXPECT_EQ(look.VisibleTime, 10000);
}

TEST(Tooltip, TextSetBeforeCreateIsShownByIt) {
  ListsForm window;
  CTooltip tip;
  tip.SetTipText("Adds two numbers");
  EXPECT_FALSE(tip.Created());
  tip.Create(window.First);
  EXPECT_EQ(tip.Live().Text, "Adds two numbers");
  tip.SetTipText("Subtracts");
  EXPECT_EQ(tip.Live().Text, "Subtracts");
}

TEST(Tooltip, BlackTextCanOnlyBeChosenOnceTheTipIsMade) {
  ListsForm window;
  CTooltip tip;
  tip.SetForeColor(0);
  tip.SetBackColor(0x00FFFF80);
  tip.Create(window.First);
  // Before Create a text colour of 0 counts as none chosen, so the look holds no colour; the same
  // call on a live tip sets black.
  EXPECT_EQ(tip.Live().ForeColour, std::nullopt);
  EXPECT_EQ(tip.Live().BackColour, 0x00FFFF80u);
  tip.SetForeColor(0);
  EXPECT_EQ(tip.Live().ForeColour, 0u);
}

TEST(Tooltip, ALiveTitleChangesOnlyWithAnIcon) {
  ListsForm window;
  CTooltip tip;
  tip.Create(window.First);
  tip.SetTitle("Help");
  EXPECT_EQ(tip.Live().Title, "");
  // Setting the icon also carries over the title kept from the earlier call.
  tip.SetIcon(2);
  EXPECT_EQ(tip.Live().Title, "Help");
  EXPECT_EQ(tip.Live().Icon, TooltipIcon::Warning);
}

TEST(Tooltip, StyleCentringAndTimesWaitForTheNextCreate) {
  ListsForm window;
  CTooltip tip;
  tip.Create(window.First);
  tip.style = 1;
  tip.Centered = true;
  tip.DelayTime = 20;
  EXPECT_FALSE(tip.Live().Balloon);
  EXPECT_FALSE(tip.Live().Centered);
  // Creating the tip again on another control rebuilds its look from the current settings and
  // takes it off the first control.
  tip.Create(window.Second);
  EXPECT_TRUE(tip.Live().Balloon);
  EXPECT_TRUE(tip.Live().Centered);
  EXPECT_EQ(tip.Live().DelayTime, 20);
  EXPECT_EQ(window.First.Tooltip, nullptr);
  EXPECT_EQ(window.Second.Tooltip, &tip);
}

TEST(Tooltip, DestroyingItLeavesTheControlWithoutATip) {
  ListsForm window;
  int changes = 0;
  window.First.Subscribe([&changes](Control&, Change) { ++changes; });
  {
    CTooltip tip;
    tip.Create(window.First);
    EXPECT_EQ(changes, 1);
  }
  EXPECT_EQ(window.First.Tooltip, nullptr);
  EXPECT_EQ(changes, 2);
}

using CpuWindowTooltips = SimulatorFixture;

TEST_F(CpuWindowTooltips, TheInstructionMemoryHasAHelpBalloonForTenSeconds) {
  ASSERT_NE(Cpu0.MemoryListView.Tooltip, nullptr);
  const TooltipLook& look = Cpu0.MemoryListView.Tooltip->Live();
  EXPECT_EQ(look.Title, "Help");
  EXPECT_EQ(look.VisibleTime, 10000);
  EXPECT_EQ(Cpu0.StackListView.Tooltip, nullptr);
}

using MemoryListHelp = SimulatorFixture;

TEST_F(MemoryListHelp, TheBalloonTellsAboutTheRowUnderThePointer) {
  const CTooltip& tip = *Cpu0.HelpTooltips.front();
  EXPECT_NE(tip.TipText().find("Currently there is no program code loaded\r\nPAddr: Physical address"),
            std::string::npos);
  const int row = Cpu0.MemoryListView.AddItem("0100");
  Cpu0.MemoryListView.SetItemIcon(row, "", "MOV #1, R01: move a value");
  Cpu0.MemoryListView.MouseOverRow(row);
  EXPECT_EQ(tip.TipText(), "MOV #1, R01: move a value");
  // Row -1 means no row is under the pointer, so the general help returns, now worded for a list
  // that has rows.
  Cpu0.MemoryListView.MouseOverRow(-1);
  EXPECT_NE(tip.TipText().find("Currently there is program code loaded\r\nPlace mouse over an instruction for help"),
            std::string::npos);
}

}  // namespace
}  // namespace pentavore
