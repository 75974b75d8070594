#pragma once
// "Resource Utilisation": the CPUs' utilisation and the main memory's use as bar charts.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class CPUUtilisationForm : public ToolForm {
 public:
  explicit CPUUtilisationForm(Simulator& sim);
  void ReConfigureCPUInfo();
  void ResetCPUChartData(int16_t CPUNo);
  void UpdateAllCPUChartData();
  void SetMemChartData(int32_t FreeMem, int32_t AllocMem, int32_t SwapMem);
  void SetSwapMemChartData(int32_t SwapMem);
};

}  // namespace pentavore
