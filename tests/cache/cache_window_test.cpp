// The cache windows as a person uses them: RAM speed, RESET STATS, the buttons between
// the two windows, closing, double clicks on rows, the % miss charts and SAVE IMAGE...

#include <gtest/gtest.h>

#include <array>

#include "cache_fixture.h"

namespace pentavore {
namespace {

using CacheWindow = CacheFixture;

// One memory delay serves every CPU; a new CPU's window sets it back to none.
TEST_F(CacheWindow, TheRamSpeedOfAnyWindowHoldsForEveryCpu) {
  SimForm& cpu1 = *Sim.StartCpu();
  Inst.SlowRAMOption.SetValue(true);
  EXPECT_EQ(Sim.RamAccessDelay, 20);
  cpu1.InstCacheFrm->FastRAMOption.SetValue(true);
  EXPECT_EQ(Sim.RamAccessDelay, 5);
  // The third CPU's window resets the shared delay, but the option buttons of the other windows
  // are not told: cpu1 still shows Fast RAM selected while the delay in force is 0.
  Sim.StartCpu();
  EXPECT_EQ(Sim.RamAccessDelay, 0);
  EXPECT_TRUE(cpu1.InstCacheFrm->FastRAMOption.Value());
}

TEST_F(CacheWindow, ResetStatsZeroesTheCountsOnly) {
  FillCode(8);
  Fetch(0);
  Fetch(1);
  // Fetch(0) missed and loaded rows 0 to 3, and Fetch(1) hit, so both counts stand at 1 when the
  // button clears them.
  Inst.ResetCommand.RaiseClick();
  EXPECT_EQ(Inst.HitsText.Text(), "0");
  EXPECT_EQ(Inst.MissesText.Text(), "0");
  EXPECT_EQ(Inst.PercentMissesLabel.Caption(), "0");
  EXPECT_EQ(Inst.CacheListView.Count(), 4);
  // The row's own hit count survives, because the reset touches only the window's totals and
  // leaves the cached block with its rows in place.
  EXPECT_EQ(Inst.CacheListView.Item(1).SubItems[2], "1");
  // Row 2 came in with the first miss, so this hit shows that the block is still valid; the total
  // then starts again from 1.
  EXPECT_TRUE(Fetch(2));
  EXPECT_EQ(Inst.HitsText.Text(), "1");
}

TEST_F(CacheWindow, EachWindowBringsTheOtherForwardAndHidesWhenClosed) {
  Inst.ShowDataCache.RaiseClick();
  EXPECT_TRUE(Data.Visible());
  EXPECT_EQ(Platform.WindowMoves.back(), "fore:Data Cache: CPU 0");
  Data.ShowInstCache.RaiseClick();
  EXPECT_TRUE(Inst.Visible());
  EXPECT_EQ(Platform.WindowMoves.back(), "fore:Instruction Cache: CPU 0");

  // This miss leaves four rows and a count in the data window. Both must still be there after
  // closing and reopening, since closing only hides the form and the cache lives on in it.
  Load(1, 3);
  Data.QueryClose();
  EXPECT_FALSE(Data.Visible());
  Inst.ShowDataCache.RaiseClick();
  EXPECT_EQ(Data.CacheListView.Count(), 4);
  EXPECT_EQ(Data.MissesText.Text(), "1");
  Inst.CloseCommand.RaiseClick();
  EXPECT_FALSE(Inst.Visible());
}

TEST_F(CacheWindow, DoubleClickingAnInstructionRowLeadsToItsCodeRow) {
  FillCode(8);
  Inst.CacheListViewDblClick();  // nothing selected
  Fetch(5);
  // The miss on row 5 loaded its whole block, code rows 4 to 7, into list rows 0 to 3. List row 2
  // therefore stands for code row 6.
  Inst.CacheListView.SetSelectedIndex(2);
  Inst.CacheListViewDblClick();
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 6);
  EXPECT_TRUE(Platform.Boxes.empty());

  // Instructions here take 3 bytes each, so code row 4 is address 12, which list row 0 still
  // holds. The search goes by address, finds no such row and reports it instead of selecting a
  // neighbour.
  Cpu0.MemoryListView.RemoveItem(4);  // the code moved on since the block was loaded
  Inst.CacheListView.SetSelectedIndex(0);
  Inst.CacheListViewDblClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"No valid instruction in address 12", 48}));
}

TEST_F(CacheWindow, DoubleClickingADataRowLeadsToTheOwnersMemoryRow) {
  Data.CacheListViewDblClick();  // nothing selected
  // Address 297 is page 1, offset 41. Its block covers offsets 40 to 43, so list row 2 is offset
  // 42, while the memory window is asked for offset 40.
  Load(1, 256 + 41);
  Data.CacheListView.SetSelectedIndex(2);
  Data.CacheListViewDblClick();
  EXPECT_EQ(Memory.ShownRows, (std::vector<std::array<int, 3>>{{1, 1, 40}}));
  // With the owner gone there is no memory to show: the second double click adds no request and
  // the count stays at 1.
  Memory.RemoveProcess(1);
  Data.CacheListViewDblClick();
  EXPECT_EQ(Memory.ShownRows.size(), 1u);
}

// Charts are indexed by organisation: 0 direct mapped, 1 set associative, 2 fully associative.
// Tabs count from 1, so tab 2 shows chart 1.
class MissCharts : public CacheFixture {
 protected:
  MissCharts() { FillCode(16); }
  // Plays one whole run. The fetches come before the clock moves so that the timer's sample finds
  // their counts: 16 rows in blocks of 4 give 4 misses, 25 percent on an empty direct-mapped
  // cache.
  void Run(int Milliseconds) {
    Cpu0.StopRun = false;
    Inst.CPURunNotification(true);
    for (int16_t row = 0; row < 16; ++row) Fetch(row);
    Platform.Advance(Milliseconds);
    Cpu0.StopRun = true;
    Inst.CPURunNotification(false);
  }
  // Reads the table at the size's position in the combo box, which works only while the table
  // keeps one row per size in the combo's order.
  float Bar(int Chart, const std::string& Size) {
    return Inst.MissCharts[Chart].Table[IndexOf(Inst.CacheSizeCombo, Size)].Value;
  }
};

TEST_F(MissCharts, ChartsAreBuiltWithABarForEverySize) {
  for (const MissChart& chart : Inst.MissCharts) {
    // The sizes double from 4 to 512, which makes eight bars; "16" is therefore row 2.
    ASSERT_EQ(chart.Table.size(), 8u);
    EXPECT_EQ(chart.Table.front().Label, "4");
    EXPECT_EQ(chart.Table.back().Label, "512");
  }
  EXPECT_EQ(Inst.TabStrip1.SelectedTab(), 1);
  EXPECT_TRUE(Inst.MSChart[0].Visible());
  EXPECT_FALSE(Inst.MSChart[1].Visible());
  EXPECT_FALSE(Inst.DisplayIn3DCheck.Enabled());
  EXPECT_EQ(MissChartValueText(12.5f), "12.50");
}

// Each chart's bar chart shows its table in the organisation's colour, with "0.00" labels
// over a 0 to 100 axis on white, and turns into an area with "Line Chart".
TEST_F(MissCharts, BarChartsShowTheTablesInTheirColours) {
  const std::array<uint32_t, 3> colours{0x00FF00, 0xFF0000, 0x0000FF};
  for (size_t k = 0; k < 3; ++k) {
    const BarChart& bars = Inst.MissBarCharts[k];
    // Compared by address: the bar chart must draw on the very control that the tabs show and
    // hide.
    EXPECT_EQ(&bars.Box(), &Inst.MSChart[k]);
    EXPECT_EQ(bars.SetUp.Colour, colours[k]) << k;
    EXPECT_EQ(bars.SetUp.TopLabelStyle, "0.00");
    EXPECT_TRUE(bars.SetUp.TopLabel);
    EXPECT_EQ(bars.SetUp.Background, 0xFFFFFFu);
    EXPECT_EQ(ChartAxisMaximum(bars), 100);
    EXPECT_EQ(bars.SetUp.MajorDivs, 5);
    ASSERT_EQ(bars.Rows.size(), 8u);
    EXPECT_EQ(bars.Rows.front().Label, "4");
  }
  EXPECT_EQ(BarChart::Of(Inst).size(), 3u);
  Inst.EnableChartCheck.SetValue(1);
  Run(500);
  EXPECT_FLOAT_EQ(static_cast<float>(Inst.MissBarCharts[0].Rows[static_cast<size_t>(IndexOf(Inst.CacheSizeCombo, "16"))].Value),
                  Bar(0, "16"));
  EXPECT_GT(Bar(0, "16"), 0);
  EXPECT_EQ(ChartAxisMaximum(Inst.MissBarCharts[0]), 100) << "a full bar still fits the fixed axis";
  // Tab 1 is still the one shown, so the tick reaches chart 0 alone.
  Inst.LineChartCheck.SetValue(1);
  EXPECT_TRUE(Inst.MissBarCharts[0].AreaChart);
  EXPECT_FALSE(Inst.MissBarCharts[1].AreaChart);
}

TEST_F(MissCharts, WithoutEnableChartARunChangesNoChart) {
  Run(1000);
  EXPECT_FALSE(Inst.Timer1.Enabled());
  // One sample would have left a value above 0 in the bar for 16. The timer is off after a run in
  // any case, so it is these zeros that show no sample was taken.
  for (const MissChart& chart : Inst.MissCharts)
    for (const MissChartRow& row : chart.Table) EXPECT_EQ(row.Value, 0);
}

TEST_F(MissCharts, ARunFillsTheBarOfItsCacheSizeInItsOrganisationsChart) {
  Inst.EnableChartCheck.SetValue(1);
  Cpu0.StopRun = false;
  Inst.CPURunNotification(true);
  EXPECT_TRUE(Inst.Timer1.Running());
  for (int16_t row = 0; row < 4; ++row) Fetch(row);  // 1 miss in 4
  Platform.Advance(500);
  EXPECT_FLOAT_EQ(Bar(0, "16"), 25);
  Cpu0.StopRun = true;
  Inst.CPURunNotification(false);
  EXPECT_FALSE(Inst.Timer1.Enabled());

  // A sample writes only the bar of the size in use. The next run puts its 4 misses in 16 under
  // 32, and the bar for 16 keeps the 25 of the earlier run.
  Inst.CacheSizeCombo.SetListIndex(IndexOf(Inst.CacheSizeCombo, "32"));
  Run(500);
  EXPECT_FLOAT_EQ(Bar(0, "32"), 25);
  EXPECT_FLOAT_EQ(Bar(0, "16"), 25);
  EXPECT_FLOAT_EQ(Bar(0, "64"), 0);
}

// The samples follow the organisation in use, not the tab shown.
TEST_F(MissCharts, TabsOnlyChangeTheChartShown) {
  Inst.EnableChartCheck.SetValue(1);
  // Choosing an organisation also brings its tab forward, but the link is one way: selecting tab 1
  // below leaves the cache type at 1.
  Inst.CacheTypeCombo.SetListIndex(1);
  EXPECT_EQ(Inst.TabStrip1.SelectedTab(), 2);
  EXPECT_TRUE(Inst.MSChart[1].Visible());
  Inst.TabStrip1.SelectTab(1);
  EXPECT_TRUE(Inst.MSChart[0].Visible());
  EXPECT_FALSE(Inst.MSChart[1].Visible());
  EXPECT_EQ(Inst.InstCacheType(), 1);
  Run(500);
  EXPECT_GT(Bar(1, "16"), 0);
  EXPECT_EQ(Bar(0, "16"), 0);

  // The clear button acts on the chart shown, so the tab has to go back to chart 1 first.
  Inst.TabStrip1.SelectTab(2);
  Inst.ClearChartCommand.RaiseClick();
  EXPECT_EQ(Bar(1, "16"), 0);
}

TEST_F(MissCharts, ClearChartEmptiesOnlyTheChartShown) {
  Inst.EnableChartCheck.SetValue(1);
  Run(500);
  // This moves the tab to chart 2 as well, which makes it the one that is cleared, while chart 0
  // keeps the sample of the first run.
  Inst.CacheTypeCombo.SetListIndex(2);
  Run(500);
  Inst.ClearChartCommand.RaiseClick();
  EXPECT_EQ(Bar(2, "16"), 0);
  EXPECT_GT(Bar(0, "16"), 0);
}

TEST_F(MissCharts, NoCacheStopsTheSamplingTimer) {
  Inst.EnableChartCheck.SetValue(1);
  Cpu0.StopRun = false;
  Inst.CPURunNotification(true);
  Inst.NoCacheCheck.SetValue(1);
  EXPECT_FALSE(Inst.Timer1.Enabled());
  // The run is still on and charts are still enabled, so sampling resumes at once without a new
  // run notification.
  Inst.NoCacheCheck.SetValue(0);
  EXPECT_TRUE(Inst.Timer1.Enabled());
  Inst.EnableChartCheck.SetValue(0);
  EXPECT_FALSE(Inst.Timer1.Enabled());
  // With the cache off the start itself takes the one sample.
  Inst.EnableChartCheck.SetValue(1);
  Inst.NoCacheCheck.SetValue(1);
  Fetch(0);
  Inst.ResetCommand.RaiseClick();
  // A planted value, so that a written sample can be told from none: the reset made the percentage
  // 0, and only a sample taken at the start turns this 50 into 0.
  Inst.MissCharts[0].Table[2].Value = 50;
  Inst.CPURunNotification(true);
  EXPECT_FALSE(Inst.Timer1.Enabled());
  EXPECT_EQ(Bar(0, "16"), 0);
}

// Each chart keeps its own type; the box follows the chart shown.
TEST_F(MissCharts, LineChartBelongsToEachChart) {
  Inst.TabStrip1.SelectTab(2);
  Inst.LineChartCheck.SetValue(1);
  EXPECT_EQ(Inst.MissCharts[1].LineChart, 1);
  Inst.TabStrip1.SelectTab(1);
  // The box is loaded from the chart now shown. If the old tick were carried over instead, chart 0
  // would become a line chart too.
  EXPECT_EQ(Inst.LineChartCheck.Value(), 0);
  EXPECT_EQ(Inst.MissCharts[0].LineChart, 0);
  Inst.TabStrip1.SelectTab(2);
  EXPECT_EQ(Inst.LineChartCheck.Value(), 1);
}

TEST_F(MissCharts, SaveImageWritesABitmapUnderTheChosenName) {
  Inst.SetCaption("Instruction Cache: CPU 0");
  // An empty choice stands for a cancelled dialog, which must end quietly with neither a message
  // nor a file.
  Platform.ScriptSaveDialog(std::nullopt);
  Inst.SaveChartCommand.RaiseClick();
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_TRUE(Platform.SavedBitmaps.empty());
  EXPECT_EQ(Platform.FileRequests.back().Filter, "Bitmap (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg|Gif (*.gif)|*.gif");
  EXPECT_EQ(Platform.FileRequests.back().DefaultExt, ".bmp");

  // The number is the chosen filter, counted from 1, so 2 is Jpeg.
  Platform.ScriptSaveDialog(FileDialogChoice{"cache.jpg", 2});
  Inst.SaveChartCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"File format not implemented yet!", 64}));
  EXPECT_TRUE(Platform.SavedBitmaps.empty());

  // The filter decides the format, not the extension: the same name under filter 1 is saved, and
  // it is used unchanged.
  Platform.ScriptSaveDialog(FileDialogChoice{"cache.jpg", 1});
  Inst.SaveChartCommand.RaiseClick();
  EXPECT_EQ(Platform.SavedBitmaps, std::vector<std::string>{"cache.jpg"});
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);

  Platform.BitmapSavesFail = true;
  Platform.ScriptSaveDialog(FileDialogChoice{"/read-only/cache.bmp", 1});
  Inst.SaveChartCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Style, 48);
  // A match at position 0 tests the start of the text only and leaves the reason after it open.
  EXPECT_EQ(Platform.LastNotice().Text.rfind("Image save error: ", 0), 0u);
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
}

// The wait before the picture lets events run; one of them may close the window.
TEST_F(CacheWindow, AWindowClosedWhileItsPictureWaitsSavesNothing) {
  // Held by pointer so that the timer can destroy the form while its own SaveWindowImage is still
  // running. After its wait that method may not touch the form's members until it knows the form
  // still exists.
  auto cache = std::make_unique<InstCacheForm>(Sim);
  Timer closer{"closer", 100};
  closer.Attach(Platform);
  closer.Tick = [&] {
    // Switched off first, so that the timer does not fire again once the form is gone.
    closer.SetEnabled(false);
    cache.reset();
  };
  closer.SetEnabled(true);
  Platform.DoEventsStep = 10;
  cache->SaveWindowImage("cache.bmp");
  // Shows that the closer did fire inside the call, without which the checks below would prove
  // nothing about a closed window.
  EXPECT_FALSE(cache);
  EXPECT_TRUE(Platform.SavedBitmaps.empty());
  // The pointer belongs to the platform and outlives the window, so it has to be restored on this
  // path too.
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
}

}  // namespace
}  // namespace pentavore
