// The "Resource Utilisation" window: CPU bars renewed from blocks of busy-cycle samples,
// the chart following the CPUs in use, and the memory bars fed by the main memory window.

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "memory/page_table_form.h"
#include "memory/memory_page_form.h"
#include "os/monitor/cpu_utilisation_form.h"
#include "os/monitor/resources_form.h"
#include "os/os_session_fixture.h"
#include "shell/bar_chart.h"

namespace pentavore {
namespace {

class CPUUtilisation : public OSSession {
 protected:
  CPUUtilisation() : Util(Sim.CPUUtilisationWindow()) {}
  ~CPUUtilisation() override {
    if (RedrawWatch) Util.CPUChart.Unsubscribe(RedrawWatch);
  }

  // The OS's sampling: the CPU was busy in Busy of the last 100 OS cycles.
  void Sample(int Busy, int16_t CPUNo = 0) {
    Sim.CPUTable[static_cast<size_t>(CPUNo)].BusyCycleCount = static_cast<int16_t>(Busy);
    Util.UpdateAllCPUChartData();
  }
  void ChooseUpdateIndex(const std::string& Text) {
    const std::vector<std::string>& rows = Util.UpdateFreqCombo.List();
    Util.UpdateFreqCombo.SetListIndex(static_cast<int>(std::find(rows.begin(), rows.end(), Text) - rows.begin()));
  }
  double Bar(const std::string& Label, const BarChart& Chart) const {
    for (const BarChartRow& row : Chart.Rows)
      if (row.Label == Label) return row.Value;
    ADD_FAILURE() << "no bar " << Label;
    return -1;
  }
  double CPUBar(int CPUNo) const { return Bar("CPU" + std::to_string(CPUNo), Util.CPUChart); }
  std::vector<std::string> CPULabels() const {
    std::vector<std::string> labels;
    for (const BarChartRow& row : Util.CPUChart.Rows) labels.push_back(row.Label);
    return labels;
  }
  // Counts the chart's redraws from now on.
  void WatchCPURedraws() {
    RedrawWatch = Util.CPUChart.Subscribe([this] { ++Redraws; });
  }

  CPUUtilisationForm& Util;
  int Redraws = 0;
  int RedrawWatch = 0;
};

TEST_F(CPUUtilisation, LoadsWithOneCPUAFiveSampleBlockAndEmptyMemory) {
  EXPECT_EQ(Util.Caption(), "Resource Utilisation");
  EXPECT_EQ(Util.CPUBarWidth, 448);
  EXPECT_EQ(Util.CPUChartBox.Width, 1848);
  EXPECT_EQ(CPULabels(), (std::vector<std::string>{"CPU0"}));
  EXPECT_EQ(Util.UpdateFreqCombo.Text(), " 5");
  EXPECT_EQ(Util.UpdateIndex, 5);
  EXPECT_EQ(Bar("Free", Util.MemChart), 2560);
  EXPECT_EQ(Bar("Alloc", Util.MemChart), 0);
  EXPECT_EQ(Bar("Swap", Util.MemChart), 0);
  EXPECT_EQ(Util.MaxSwapText.Text(), "0");
  // Whole-number labels over bars, a fixed 0 to 100 axis for the CPUs, a scaled one for memory.
  EXPECT_EQ(Util.CPUChart.SetUp.TopLabelStyle, "0");
  EXPECT_EQ(Util.CPUChart.SetUp.Colour, 0x00FF00u);
  EXPECT_EQ(ChartAxisMaximum(Util.CPUChart), 100);
  EXPECT_EQ(Util.MemChart.SetUp.Colour, 0xFF0000u);
  EXPECT_GE(ChartAxisMaximum(Util.MemChart), 2560);
  EXPECT_FALSE(Util.MemChart.SetUp.Background.has_value());
}

TEST_F(CPUUtilisation, ABlockMovesTheBarHalfwayToItsMedian) {
  ChooseUpdateIndex(" 3");
  for (int busy : {20, 20, 20}) Sample(busy);
  ASSERT_EQ(CPUBar(0), 10);
  for (int busy : {20, 80, 60}) Sample(busy);
  EXPECT_EQ(CPUBar(0), 35);
}

TEST_F(CPUUtilisation, HalfwayRoundsAnExactHalfToTheEvenNeighbour) {
  struct Case {
    int16_t Median, Bar, Renewed;
  };
  for (const Case& c : {Case{41, 0, 20}, Case{43, 0, 22}, Case{51, 0, 26}, Case{53, 0, 26}, Case{60, 10, 35}})
    EXPECT_EQ(HalfwayBar(c.Median, c.Bar), c.Renewed) << c.Median << " from " << c.Bar;
  // Through the window: three samples of 41 from a bar of 0.
  ChooseUpdateIndex(" 3");
  for (int busy : {41, 41, 41}) Sample(busy);
  EXPECT_EQ(CPUBar(0), 20);
}

TEST_F(CPUUtilisation, TheMedianIsTheMiddleOfTheSortedSamples) {
  std::array<int16_t, 5> five{10, 90, 50, 30, 70};
  EXPECT_EQ(MedianOfSamples(five), 50);
  EXPECT_EQ(five, (std::array<int16_t, 5>{10, 30, 50, 70, 90}));
  std::array<int16_t, 3> three{100, 0, 40};
  EXPECT_EQ(MedianOfSamples(three), 40);
  for (int busy : {10, 90, 50, 30, 70}) Sample(busy);
  EXPECT_EQ(CPUBar(0), 25);
}

// The first N - 1 samples renew no bar and report nothing; the N-th renews and reports.
TEST_F(CPUUtilisation, OnlyTheLastSampleOfABlockRenewsAndReportsTheBars) {
  ResourcesForm& resources = Sim.ResourcesWindow();
  Choose(resources.CPUUtilOption);
  WatchCPURedraws();
  for (int k = 0; k < 4; ++k) Sample(100);
  EXPECT_EQ(CPUBar(0), 0);
  EXPECT_EQ(Redraws, 0);
  EXPECT_EQ(resources.LowUtilReadings, 0);
  Sample(4);
  EXPECT_EQ(CPUBar(0), 50);
  EXPECT_EQ(Redraws, 1);
  EXPECT_EQ(resources.LowUtilReadings, 0) << "50 is not below the 50 % level";
  for (int k = 0; k < 5; ++k) Sample(0);
  EXPECT_EQ(CPUBar(0), 25);
  EXPECT_EQ(resources.LowUtilReadings, 1) << "25 was reported as low";
}

TEST_F(CPUUtilisation, ANewUpdateIndexRestartsTheBlock) {
  Sample(100);
  Sample(100);
  ChooseUpdateIndex(" 3");
  Sample(100);
  Sample(100);
  EXPECT_EQ(CPUBar(0), 0);
  Sample(100);
  EXPECT_EQ(CPUBar(0), 50);
}

TEST_F(CPUUtilisation, ResetsClearTheBarsAndTheBlock) {
  ChooseUpdateIndex(" 3");
  for (int busy : {80, 80, 80}) Sample(busy);
  ASSERT_EQ(CPUBar(0), 40);
  Sample(80);
  Sim.CPUTable[0].BusyCycleCount = 7;
  Util.CPUUtilResetCommand.RaiseClick();
  EXPECT_EQ(CPUBar(0), 0);
  EXPECT_EQ(Sim.CPUTable[0].BusyCycleCount, 0);
  EXPECT_EQ(Util.SampleIndex, 0);
  // The OS's reset at a session's end clears its CPU but leaves the block where it is.
  for (int busy : {80, 80, 80}) Sample(busy);
  Sample(80);
  Util.ResetCPUChartData(0);
  EXPECT_EQ(CPUBar(0), 0);
  EXPECT_EQ(Util.SampleIndex, 1);
  Util.ResetCPUChartData(3);  // not in use: no row to clear
  Sample(0);
  Sample(0);
  EXPECT_EQ(CPUBar(0), 0) << "the cleared slot, and two of 0, give a median of 0";
}

TEST_F(CPUUtilisation, TheChartFollowsTheCPUsThatOpenAndClose) {
  for (int k = 0; k < 5; ++k) Sample(100);
  ASSERT_EQ(CPUBar(0), 50);
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  EXPECT_EQ(Util.CPUChartBox.Width, 2296);
  EXPECT_EQ(CPULabels(), (std::vector<std::string>{"CPU0", "CPU1"}));
  EXPECT_EQ(CPUBar(0), 0);
  EXPECT_EQ(CPUBar(1), 0);
  EXPECT_EQ(Util.CPURowMap, (std::array<int16_t, 4>{0, 1, -1, -1}));
  for (int k = 0; k < 5; ++k) Sample(60, 1);
  EXPECT_EQ(CPUBar(1), 30);

  Platform.ScriptAnswer(Answer::Yes);
  cpu1.QueryClose();
  EXPECT_EQ(Util.CPUChartBox.Width, 1848);
  EXPECT_EQ(CPULabels(), (std::vector<std::string>{"CPU0"}));
  EXPECT_EQ(Util.CPURowMap, (std::array<int16_t, 4>{0, -1, -1, -1}));
}

TEST_F(CPUUtilisation, MaxSwapOnlyRisesUntilItsReset) {
  Util.SetMemChartData(2048, 512, 512);
  EXPECT_EQ(Bar("Free", Util.MemChart), 2048);
  EXPECT_EQ(Util.MaxSwapText.Text(), "512");
  Util.SetSwapMemChartData(256);
  EXPECT_EQ(Bar("Swap", Util.MemChart), 256);
  EXPECT_EQ(Bar("Alloc", Util.MemChart), 512);
  EXPECT_EQ(Util.MaxSwapText.Text(), "512");
  Util.ResetCommand.RaiseClick();
  EXPECT_EQ(Util.MaxSwapText.Text(), "0");
  EXPECT_EQ(Bar("Swap", Util.MemChart), 256) << "the bars stay";
  Util.SetSwapMemChartData(256);
  EXPECT_EQ(Util.MaxSwapText.Text(), "256");
}

TEST_F(CPUUtilisation, SwapOutInAPageTableWindowMovesTheSwapBar) {
  LoadLoopProgram("A", 0);
  const int16_t pid = CreateProcess();
  ASSERT_GE(pid, 0);
  EXPECT_GT(Bar("Alloc", Util.MemChart), 0);
  EXPECT_EQ(Bar("Swap", Util.MemChart), 0);
  PageTableForm& table = *Sim.ProcessTable[pid].DataMemoryWindow->PageTableFrm;
  table.PageTableListView.SetSelectedIndex(0);
  table.SwapOutCommand.RaiseClick();
  EXPECT_EQ(Bar("Swap", Util.MemChart), 256);
  EXPECT_EQ(Util.MaxSwapText.Text(), "256");
}

// A session's sampling, every 100 OS cycles: a CPU busy in every cycle reaches 50 after
// one block; the session's end clears its bar.
TEST_F(CPUUtilisation, ARunningSessionChartsItsCPU) {
  LoadEndlessProgram();
  const int16_t pid = CreateProcess();
  Start();
  RunCycles(520);
  EXPECT_GE(CPUBar(0), 45);
  EXPECT_LE(CPUBar(0), 50);
  PressKill(pid);
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(CPUBar(0), 0);
}

TEST_F(CPUUtilisation, CloseHidesTheWindow) {
  Util.Show();
  Util.CloseCommand.RaiseClick();
  EXPECT_FALSE(Util.Visible());
  EXPECT_EQ(&Sim.CPUUtilisationWindow(), &Util);
}

// A fixed axis ends at its maximum; a scaled one at its maximum while the bars fit, else
// at a round number above the highest bar.
TEST_F(CPUUtilisation, AScaledAxisFollowsTheData) {
  EXPECT_EQ(ChartAxisMaximum(Util.MemChart), 3000);
  Util.SetMemChartData(100, 40, 0);
  EXPECT_EQ(ChartAxisMaximum(Util.MemChart), 100);
  PictureBox box{"TestChartBox"};
  BarChart chart{Util, box};
  InitializeChart(chart, true, 100, 10, 0, 255, 0, true, "0.00");
  chart.Rows = {{"a", 40}};
  EXPECT_EQ(ChartAxisMaximum(chart), 100);
  chart.Rows = {{"a", 130}};
  EXPECT_EQ(ChartAxisMaximum(chart), 150);
  SetUpChart(chart, false, 100, 10, 0, 255, 0, true, "0");
  EXPECT_EQ(ChartAxisMaximum(chart), 100);
  EXPECT_FALSE(chart.SetUp.Background.has_value());
}

TEST(BarChartValues, LabelsFollowTheirNumberFormat) {
  struct Case {
    double Value;
    const char* Style;
    const char* Text;
  };
  for (const Case& c : {Case{12.5, "0.00", "12.50"}, Case{2.5, "0", "2"}, Case{3.5, "0", "4"}, Case{35, "0", "35"},
                        Case{0.125, "0.0", "0.1"}, Case{0, "0.00", "0.00"}})
    EXPECT_EQ(FormatChartValue(c.Value, c.Style), c.Text) << c.Value << " as " << c.Style;
}

}  // namespace
}  // namespace pentavore
