#include "os/monitor/cpu_utilisation_form.h"

#include "app/simulator.h"

namespace pentavore {

CPUUtilisationForm::CPUUtilisationForm(Simulator& sim) : ToolForm(sim, "CPUUtilisationForm") {
  SetCaption("Resource Utilisation");
  ScaleWidth = 6000;
  ScaleHeight = 4000;
  AddWindowControls(true);
}

void CPUUtilisationForm::ReConfigureCPUInfo() {}
void CPUUtilisationForm::ResetCPUChartData(int16_t CPUNo) { (void)CPUNo; }
void CPUUtilisationForm::UpdateAllCPUChartData() {}
void CPUUtilisationForm::SetMemChartData(int32_t FreeMem, int32_t AllocMem, int32_t SwapMem) {
  (void)FreeMem, (void)AllocMem, (void)SwapMem;
}
void CPUUtilisationForm::SetSwapMemChartData(int32_t SwapMem) { (void)SwapMem; }

}  // namespace pentavore
