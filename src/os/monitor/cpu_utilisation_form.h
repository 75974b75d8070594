#pragma once
// "Resource Utilisation": one bar per CPU in use, the share of recent OS cycles in which it
// executed an instruction, smoothed over a block of samples; and main memory in bytes (free,
// allocated, swapped out) with the largest swap seen.

#include <array>
#include <cstdint>
#include <span>

#include "shell/bar_chart.h"
#include "shell/tool_form.h"

namespace pentavore {

class CPUUtilisationForm : public ToolForm {
 public:
  explicit CPUUtilisationForm(Simulator& sim);

  static constexpr int kCPUs = 4;
  static constexpr int kSampleSlots = 11;
  // The width of the chart as the window was designed, in twips; each CPU in use takes
  // CPUBarWidth of it beside a fixed 1400.
  static constexpr int kDesignChartWidth = 3195;
  static constexpr int kChartFixedWidth = 1400;

  // ---- Controls ----
  Frame CPUUtilFrame{"CPUUtilFrame", "%CPU Utilisation"};
  PictureBox CPUChartBox{"CPUChartBox"};
  ComboBox UpdateFreqCombo{"UpdateFreqCombo", {" 3", " 5", " 7", " 9"}};
  Button CPUUtilResetCommand{"CPUUtilResetCommand", "RESET"};
  Frame MemUtilFrame{"MemUtilFrame", "Memory Utilisation"};
  PictureBox MemChartBox{"MemChartBox"};
  TextBox MaxSwapText{"MaxSwapText", "0"};
  Button ResetCommand{"ResetCommand", "RESET"};

  // The CPU chart's rows are CPUChartData (one per CPU in use, "CPU0".."CPU3"), the memory
  // chart's MemChartData ("Free", "Alloc", "Swap").
  BarChart CPUChart{*this, CPUChartBox};
  BarChart MemChart{*this, MemChartBox};

  // ---- Public state ----
  std::array<std::array<int16_t, kSampleSlots>, kCPUs> Samples{};
  int16_t SampleIndex = 0;
  int16_t UpdateIndex = 5;
  std::array<int16_t, kCPUs> CPURowMap{-1, -1, -1, -1};
  int16_t CPUBarWidth = 0;
  int32_t MaxSwap = 0;

  // ---- Operations ----
  // Rebuilds the CPU chart for the CPUs now in use and clears every bar, sample and busy count.
  void ReConfigureCPUInfo();
  // Clears one CPU's samples, busy count and bar; the block goes on where it was.
  void ResetCPUChartData(int16_t CPUNo);
  // Samples every CPU in use; every UpdateIndex-th call renews the bars and reports each.
  void UpdateAllCPUChartData();
  void SetMemChartData(int32_t FreeMem, int32_t AllocMem, int32_t SwapMem);
  void SetSwapMemChartData(int32_t SwapMem);

  // ---- Event handlers ----
  void CPUUtilResetCommandClick() { ClearCPUChart(); }
  void UpdateFreqComboClick();
  void ResetCommandClick();

 private:
  void DeclareControls();
  void InitializeUtilisationCharts();
  void ClearCPUChart();
  bool CPUInUse(int CPUNo) const;
  void ShowSwap(int32_t SwapMem);
};

// The middle of the samples once sorted in place, smallest first (their count is odd).
int16_t MedianOfSamples(std::span<int16_t> Samples);
// A bar moves halfway from its value towards the median, an exact half to the even neighbour.
int16_t HalfwayBar(int16_t Median, int16_t Bar);

}  // namespace pentavore
