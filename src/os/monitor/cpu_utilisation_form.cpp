/*
 * Shows two bar charts, one of how busy each CPU is and one of free, allocated and swapped memory.
 * Each call of UpdateAllCPUChartData stores one busy count per CPU in use, and when a block of
 * UpdateIndex samples is full, its median moves that CPU's bar and the new height goes to the
 * deadlock check. Rows hold only CPUs in use, so CPURowMap translates CPU numbers into rows, and
 * ReConfigureCPUInfo has to run when the set of CPUs changes. The memory chart takes no samples:
 * callers hand in its figures.
 */
#include "os/monitor/cpu_utilisation_form.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/simulator.h"
#include "memory/frame_table.h"
#include "os/monitor/resources_form.h"

namespace pentavore {

CPUUtilisationForm::CPUUtilisationForm(Simulator& sim) : ToolForm(sim, "CPUUtilisationForm") {
  SetCaption("Resource Utilisation");
  ScaleWidth = 7800;
  ScaleHeight = 5400;
  DeclareControls();
  CPUUtilResetCommand.Click = [this] { CPUUtilResetCommandClick(); };
  UpdateFreqCombo.Click = [this] { UpdateFreqComboClick(); };
  ResetCommand.Click = [this] { ResetCommandClick(); };
  InitializeUtilisationCharts();
}

void CPUUtilisationForm::DeclareControls() {
  Add(CPUUtilFrame).Move(120, 120, 3435, 4560);
  Add(CPUChartBox, &CPUUtilFrame).Move(120, 300, kDesignChartWidth, 3480);
  UpdateFreqCombo.Caption = "Update index";
  Add(UpdateFreqCombo, &CPUUtilFrame).Move(120, 3960, 1920, 315);
  Add(CPUUtilResetCommand, &CPUUtilFrame).Move(2355, 3900, 960, 435);

  Add(MemUtilFrame).Move(3675, 120, 4005, 4560);
  Add(MemChartBox, &MemUtilFrame).Move(120, 300, 3765, 3480);
  MaxSwapText.Caption = "Max. swap";
  MaxSwapText.Locked = true;
  MaxSwapText.Alignment = 1;
  Add(MaxSwapText, &MemUtilFrame).Move(120, 3960, 2280, 315);
  Add(ResetCommand, &MemUtilFrame).Move(2925, 3900, 960, 435);
  AddWindowControls(true);
}

void CPUUtilisationForm::InitializeUtilisationCharts() {
  // Taken while the box still has its full design width, since ReConfigureCPUInfo resizes the box
  // from this value.
  CPUBarWidth = static_cast<int16_t>((CPUChartBox.Width - kChartFixedWidth) / kCPUs);
  ReConfigureCPUInfo();
  // SetMemChartData and ShowSwap write these rows by position, so they must exist, in this order,
  // before either is called.
  MemChart.Rows = {{"Free", 0}, {"Alloc", 0}, {"Swap", 0}};
  SetUpChart(CPUChart, false, 100, 10, 0, 255, 0, true, "0");
  CPUChart.Title.clear();
  SetUpChart(MemChart, true, kMainMemoryBytes, 10, 0, 0, 255, true, "0");
  MemChart.Title.clear();
  ClearCPUChart();
  SetMemChartData(kMainMemoryBytes, 0, 0);
  MaxSwap = 0;
  MaxSwapText.SetText("0");
  UpdateFreqCombo.SetListIndex(1);  // " 5"
}

bool CPUUtilisationForm::CPUInUse(int CPUNo) const { return Sim.CPUTable[static_cast<size_t>(CPUNo)].InUse; }

// The chart grows by one bar's width for each CPU in use; rows follow the CPU numbers.
void CPUUtilisationForm::ReConfigureCPUInfo() {
  const int count = Sim.CountActiveCPUs();
  CPUChartBox.Move(CPUChartBox.Left, CPUChartBox.Top, count * CPUBarWidth + kChartFixedWidth, CPUChartBox.Height);
  CPUChart.Rows.clear();
  for (int cpu = 0; cpu < kCPUs; ++cpu) {
    if (!CPUInUse(cpu)) {
      CPURowMap[static_cast<size_t>(cpu)] = -1;
      continue;
    }
    // The next free row is the current row count: with CPUs 0 and 2 of three in use, the map reads
    // 0, -1, 1.
    CPURowMap[static_cast<size_t>(cpu)] = static_cast<int16_t>(CPUChart.Rows.size());
    CPUChart.Rows.push_back({"CPU" + std::to_string(cpu), 0});
  }
  ClearCPUChart();
}

void CPUUtilisationForm::ClearCPUChart() {
  for (int cpu = 0; cpu < kCPUs; ++cpu) {
    const int16_t row = CPURowMap[static_cast<size_t>(cpu)];
    // A CPU that came into use after the last rebuild has no row yet and is passed over.
    if (!CPUInUse(cpu) || row < 0) continue;
    CPUChart.Rows[static_cast<size_t>(row)].Value = 0;
    Samples[static_cast<size_t>(cpu)].fill(0);
    Sim.CPUTable[static_cast<size_t>(cpu)].BusyCycleCount = 0;
  }
  SampleIndex = 0;
  CPUChart.Changed();
}

// A CPU that has no row (not in use) has nothing to clear.
void CPUUtilisationForm::ResetCPUChartData(int16_t CPUNo) {
  // SampleIndex is shared by all CPUs and stays put, so slots already filled in this block count
  // as zero: reset after three of five samples, the median of non-negative counts is 0.
  if (CPUNo < 0 || CPUNo >= kCPUs) return;
  const int16_t row = CPURowMap[static_cast<size_t>(CPUNo)];
  if (row < 0 || !CPUInUse(CPUNo)) return;
  Samples[static_cast<size_t>(CPUNo)].fill(0);
  Sim.CPUTable[static_cast<size_t>(CPUNo)].BusyCycleCount = 0;
  CPUChart.Rows[static_cast<size_t>(row)].Value = 0;
  CPUChart.Changed();
}

void CPUUtilisationForm::UpdateAllCPUChartData() {
  for (int cpu = 0; cpu < kCPUs; ++cpu)
    if (CPUInUse(cpu))
      Samples[static_cast<size_t>(cpu)][static_cast<size_t>(SampleIndex)] =
          Sim.CPUTable[static_cast<size_t>(cpu)].BusyCycleCount;
  if (++SampleIndex < UpdateIndex) return;
  for (int cpu = 0; cpu < kCPUs; ++cpu) {
    const int16_t row = CPURowMap[static_cast<size_t>(cpu)];
    if (!CPUInUse(cpu) || row < 0) continue;
    // The median sorts the stored samples in place, which is harmless because the next block
    // overwrites these slots before they are read again.
    const int16_t median = MedianOfSamples(std::span(Samples[static_cast<size_t>(cpu)]).first(UpdateIndex));
    BarChartRow& bar = CPUChart.Rows[static_cast<size_t>(row)];
    const int16_t renewed = HalfwayBar(median, static_cast<int16_t>(bar.Value));
    bar.Value = renewed;
    Sim.ResourcesWindow().CheckDeadLockOnCPUUtilLevel(static_cast<int16_t>(cpu), renewed);
  }
  SampleIndex = 0;
  CPUChart.Changed();
}

// The samples stay; the next block fills them again from the first slot.
void CPUUtilisationForm::UpdateFreqComboClick() {
  const int chosen = std::atoi(UpdateFreqCombo.Text().c_str());
  // Text without a number gives 0 and is refused; the upper bound keeps SampleIndex inside the
  // sample array.
  if (chosen < 1 || chosen > kSampleSlots) return;
  UpdateIndex = static_cast<int16_t>(chosen);
  SampleIndex = 0;
}

void CPUUtilisationForm::SetMemChartData(int32_t FreeMem, int32_t AllocMem, int32_t SwapMem) {
  // ShowSwap announces the change to the chart, so these two values are set first.
  MemChart.Rows[0].Value = FreeMem;
  MemChart.Rows[1].Value = AllocMem;
  ShowSwap(SwapMem);
}

void CPUUtilisationForm::SetSwapMemChartData(int32_t SwapMem) { ShowSwap(SwapMem); }

// "Max. swap" only rises, until its RESET.
void CPUUtilisationForm::ShowSwap(int32_t SwapMem) {
  MemChart.Rows[2].Value = SwapMem;
  MemChart.Changed();
  if (SwapMem <= MaxSwap) return;
  MaxSwap = SwapMem;
  MaxSwapText.SetText(std::to_string(MaxSwap));
}

void CPUUtilisationForm::ResetCommandClick() {
  // Swap still in use counts again: the next figure above zero becomes the new maximum.
  MaxSwap = 0;
  MaxSwapText.SetText("0");
}

// Repeated passes of neighbour exchanges, as many passes as samples.
int16_t MedianOfSamples(std::span<int16_t> Samples) {
  const size_t count = Samples.size();
  if (count == 0) return 0;
  for (size_t pass = 0; pass < count; ++pass)
    for (size_t i = 1; i < count; ++i)
      if (Samples[i] < Samples[i - 1]) std::swap(Samples[i], Samples[i - 1]);
  // With an even count this is the lower of the two middle values: 10, 20, 30, 40 gives index 1,
  // so 20.
  return Samples[(count - 1) / 2];
}

// Smooths the bar by closing half the gap each time: from 0 with a steady median of 80 it goes 40,
// 60, 70, 75, 78.
int16_t HalfwayBar(int16_t Median, int16_t Bar) {
  // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
  return static_cast<int16_t>(std::nearbyint((static_cast<double>(Median) + Bar) / 2.0));
}

}  // namespace pentavore
