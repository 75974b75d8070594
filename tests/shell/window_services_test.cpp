/*
 * Tests the window helpers of SupportModule: tab pages, enabling the controls of a container,
 * scaling a layout, and timed button presses and pauses. The first three groups act on a form with
 * nested containers and then read the controls' state. Scaling needs the layout recorded before
 * the window is resized, because it compares the new size with the recorded one. The timed tests
 * run on a fake platform whose clock gives exact times to check.
 */
#include "shell/window_services.h"

#include <gtest/gtest.h>

namespace pentavore {
namespace {

// A small window: a tab strip over two picture-box pages, a frame holding a picture box
// with buttons, a combo box and a single- and a multi-line text box.
class TestWindow : public Form {
 public:
  // The second argument of Add names the container, and a contained control is placed relative to
  // it: Inner at top 200 lies inside Outer, which itself starts at 1000.
  TestWindow() : Form("TestWindow") {
    ScaleWidth = 4000;
    ScaleHeight = 2000;
    Add(Pages).Move(0, 0, 4000, 1000);
    Add(Strip, &Pages).Move(0, 0, 4000, 300);
    Add(Page[0], &Pages).Move(0, 300, 4000, 700);
    Add(Page[1], &Pages).Move(0, 300, 4000, 700);
    Add(Outer).Move(0, 1000, 2000, 1000);
    Add(Inner, &Outer).Move(100, 200, 1800, 700);
    Add(First, &Inner).Move(0, 0, 800, 300);
    Add(Second, &Inner).Move(900, 0, 800, 300);
    Add(Choice, &Outer).Move(100, 600, 800, 300);
    Add(Single).Move(2000, 1000, 1000, 300);
    Add(Multi).Move(3000, 1000, 1000, 900);
    // Ticker gets no placement, so walks over the controls also meet one that was never moved.
    Add(Ticker);
    Multi.MultiLine = true;
    Single.FontSize = 10;
    Multi.FontSize = 10;
  }
  Frame Pages{"Pages"};
  TabStrip Strip{"Strip", {{"One", "ONE"}, {"Two", "TWO"}, {"Three", "THREE"}}};
  // Both pages share one name and differ by index. Tabs count from 1, so tab 2 belongs to index 1.
  std::array<PictureBox, 2> Page{PictureBox{"Page", 0}, PictureBox{"Page", 1}};
  Frame Outer{"Outer"};
  PictureBox Inner{"Inner"};
  Button First{"First", "FIRST"};
  Button Second{"Second", "SECOND"};
  ComboBox Choice{"Choice", {"a", "b"}};
  TextBox Single{"Single"};
  TextBox Multi{"Multi"};
  Timer Ticker{"Ticker"};
};

TEST(TabPages, SelectingATabShowsItsPageOnly) {
  TestWindow window;
  window.Strip.SelectTab(2);
  SupportModule::SelectTabPage(window.Strip, window.Pages, window);
  // Selecting the same tab again must leave the same page showing.
  SupportModule::SelectTabPage(window.Strip, window.Pages, window);
  EXPECT_FALSE(window.Page[0].Visible());
  EXPECT_TRUE(window.Page[1].Visible());
  EXPECT_EQ(window.Pages.Tag(), "2");
  EXPECT_TRUE(window.Strip.Tabs()[1].Highlighted);
  EXPECT_FALSE(window.Strip.Tabs()[0].Highlighted);
}

TEST(TabPages, ATabWithoutAPageHidesEveryPage) {
  TestWindow window;
  window.Strip.SelectTab(3);
  SupportModule::SelectTabPage(window.Strip, window.Pages, window);
  EXPECT_FALSE(window.Page[0].Visible());
  EXPECT_FALSE(window.Page[1].Visible());
  // Tab 3 would need a page of index 2, which does not exist, so the tag falls back to 0 instead
  // of keeping the tab number.
  EXPECT_EQ(window.Pages.Tag(), "0");
}

TEST(ContainerEnabling, DescendsIntoInnerContainersAndSparesCombosAndTheException) {
  TestWindow window;
  SupportModule::EnableContainerControls(window, "Outer", false, "Second");
  // The inner container itself stays enabled while the controls in it are switched; otherwise the
  // spared button would sit in a disabled box.
  EXPECT_TRUE(window.Inner.Enabled());
  EXPECT_FALSE(window.First.Enabled());
  EXPECT_TRUE(window.Second.Enabled());
  EXPECT_TRUE(window.Choice.Enabled());
}

TEST(ContainerEnabling, AnIndexedPageSwitchesOnlyItsOwnControls) {
  // The base constructor has already added the pages when A and B are put into them, one in each.
  struct Extra : TestWindow {
    Button A{"A", "A"}, B{"B", "B"};
    Extra() {
      Add(A, &Page[0]);
      Add(B, &Page[1]);
    }
  } extra;
  SupportModule::EnableIndexedContainerControls(extra, "Page", 1, false);
  EXPECT_TRUE(extra.A.Enabled());
  EXPECT_FALSE(extra.B.Enabled());
}

TEST(ProportionalLayout, HalvingTheWindowHalvesPlacementsAndSingleLineFonts) {
  TestWindow window;
  ControlLayout layout;
  SupportModule::RecordControlLayout(window, layout, true);
  window.Resize(2000, 1000);
  SupportModule::ScaleControls(window, layout);
  EXPECT_EQ(window.Outer.Left, 0);
  EXPECT_EQ(window.Outer.Top, 500);
  EXPECT_EQ(window.Outer.Width, 1000);
  // Both ratios are 0.5, and a nested control scales its offset within its container: 900 becomes
  // 450.
  EXPECT_EQ(window.Second.Left, 450);
  EXPECT_DOUBLE_EQ(window.Single.FontSize, 5);
  EXPECT_DOUBLE_EQ(window.Multi.FontSize, 10);
  EXPECT_DOUBLE_EQ(window.First.FontSize, 8);  // the standard font set at recording
}

TEST(ProportionalLayout, OnlyTheSmallerRatioScalesFonts) {
  TestWindow window;
  ControlLayout layout;
  SupportModule::RecordControlLayout(window, layout, false);
  // The width ratio is 2 and the height ratio 1. Positions follow their own axis, so 2000 becomes
  // 4000, while the font takes the smaller ratio and stays at 10.
  window.Resize(8000, 2000);
  SupportModule::ScaleControls(window, layout);
  EXPECT_EQ(window.Single.Left, 4000);
  EXPECT_DOUBLE_EQ(window.Single.FontSize, 10);
}

TEST(ProportionalLayout, ARecordWithoutSizeLeavesControlsAlone) {
  TestWindow window;
  ControlLayout layout;
  window.Resize(0, 0);
  // A recorded size of zero gives no ratio to scale by, so the later call must leave the
  // placements unchanged.
  SupportModule::RecordControlLayout(window, layout, false);
  window.Resize(4000, 2000);
  SupportModule::ScaleControls(window, layout);
  EXPECT_EQ(window.Single.Left, 2000);
}

}  // namespace
}  // namespace pentavore

#include "shell/sim_error.h"
#include "shell/timed_waits.h"
#include "support/fake_platform.h"

namespace pentavore {
namespace {

TEST(TimedWaits, PressingAButtonVisiblyShowsItPressedThenClicksIt) {
  FakePlatform platform;
  Button button{"Go", "GO"};
  std::vector<std::string> seen;
  button.Subscribe([&](Control&, Change) { seen.push_back(button.Pressed() ? "down" : "up"); });
  button.Click = [&] { seen.push_back("click at " + std::to_string(platform.TickCount())); };
  SupportModule::PressButtonVisibly(platform, button);
  // The button shows pressed for one second before the click, and the call returns another second
  // after it.
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click at 1000"}));
  EXPECT_EQ(platform.TickCount(), 2000);
}

// The press sleeps in the event loop: a timer ticks while the button shows pressed, and a
// count given for the click counts only the click itself, not what a person does meanwhile.
TEST(TimedWaits, EventsRunWhileAButtonIsPressedVisibly) {
  FakePlatform platform;
  Button button{"Go", "GO"};
  int clicking = 0;
  std::vector<std::string> seen;
  Timer timer{"Beat", 500};
  timer.Attach(platform);
  timer.Tick = [&] { seen.push_back("tick counted " + std::to_string(clicking)); };
  button.Click = [&] { seen.push_back("click counted " + std::to_string(clicking)); };
  timer.SetEnabled(true);
  // Running the press as a task lets its waits hand control back, so Advance can fire the timer
  // meanwhile.
  platform.Tasks().Start([&] { SupportModule::PressButtonVisibly(platform, button, &clicking); });
  platform.Advance(1200);
  // Stopped at 1200, before the next beat at 1500, so the click stays the last entry while the
  // press finishes at 2000.
  timer.SetEnabled(false);
  platform.Advance(1000);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "tick counted 0");
  EXPECT_EQ(seen.back(), "click counted 1");
  EXPECT_EQ(clicking, 0);
}

TEST(TimedWaits, PausesBeyondThirtyTwoSecondsOverflow) {
  FakePlatform platform;
  // 33 seconds are 33000 ms, more than the 32767 a signed 16-bit number holds, while 32000 fits.
  // The refused pause moves no time, so the clock ends at exactly 32000.
  EXPECT_THROW(SupportModule::PauseSeconds(platform, 33), SimError);
  SupportModule::PauseSeconds(platform, 32);
  EXPECT_EQ(platform.TickCount(), 32000);
}

}  // namespace
}  // namespace pentavore
