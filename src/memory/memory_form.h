#pragma once
// The main memory window (one for the system): the frames of main memory.

#include "shell/form.h"

namespace pentavore {

class MemoryForm : public Form {
 public:
  MemoryForm();
  Frame MemoryControlsFrame{"MemoryControlsFrame", "Main Memory"};
  ListView FramesListView{"FramesListView", {{"FRAME", "Frame", 900}, {"PROCESS", "Process", 1500},
                                            {"PAGE", "Page", 900}}};
  Button CloseCommand{"CloseCommand", "CLOSE"};
};

}  // namespace pentavore
