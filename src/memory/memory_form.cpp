#include "memory/memory_form.h"

namespace pentavore {

MemoryForm::MemoryForm(Simulator& sim) : ToolForm(sim, "MemoryForm") {
  SetCaption("Main Memory");
  ScaleWidth = 4800;
  ScaleHeight = 4200;
  Add(MemoryControlsFrame).Move(120, 120, 4560, 3300);
  Add(FramesListView, &MemoryControlsFrame).Move(120, 240, 4320, 2940);
  AddWindowControls(false);
  for (int frame = 0; frame < 10; ++frame) FramesListView.AddItem(std::to_string(frame));
}

}  // namespace pentavore
