#include "os/monitor/shared_lib_form.h"

#include "app/simulator.h"

namespace pentavore {

SharedLibForm::SharedLibForm(Simulator& sim) : ToolForm(sim, "SharedLibForm") {
  SetCaption("Shared Dynamic Libraries");
  ScaleWidth = 6000;
  ScaleHeight = 4000;
  AddWindowControls(true);
}

void SharedLibForm::ShowLoadedLibraries() {}

}  // namespace pentavore
