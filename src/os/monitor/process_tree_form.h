#pragma once
// "Process Tree": the processes under the root, threads under their creators.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class ProcessTreeForm : public ToolForm {
 public:
  explicit ProcessTreeForm(Simulator& sim);
  void DisplayProcessTree();
};

}  // namespace pentavore
