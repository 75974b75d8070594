#pragma once
// "Shared Dynamic Libraries": the loaded libraries and the programs that use them.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class SharedLibForm : public ToolForm {
 public:
  explicit SharedLibForm(Simulator& sim);
  void ShowLoadedLibraries();
  CheckBox NoAutoUnloadCheck{"NoAutoUnloadCheck", "Do not auto-unload"};
  CheckBox DoNotSwapOutCheck{"DoNotSwapOutCheck", "Do not swap out"};
};

}  // namespace pentavore
