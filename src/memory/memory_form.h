#pragma once
// The main memory window (one for the system): the frames of main memory.

#include "shell/tool_form.h"

namespace pentavore {

class MemoryForm : public ToolForm {
 public:
  explicit MemoryForm(Simulator& sim);
  Frame MemoryControlsFrame{"MemoryControlsFrame", "Main Memory"};
  ListView FramesListView{"FramesListView",
                          {{"FRAME", "Frame", 900}, {"PROCESS", "Process", 1500}, {"PAGE", "Page", 900}}};
};

}  // namespace pentavore
