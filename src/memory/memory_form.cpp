#include "memory/memory_form.h"

namespace pentavore {

MemoryForm::MemoryForm() : Form("MemoryForm") {
  SetCaption("Main Memory");
  ScaleWidth = 4800;
  ScaleHeight = 4200;
  Add(MemoryControlsFrame).Move(120, 120, 4560, 3300);
  Add(FramesListView, &MemoryControlsFrame).Move(120, 240, 4320, 2940);
  Add(CloseCommand).Move(3480, 3600, 1200, 435);
  for (int frame = 0; frame < 10; ++frame) FramesListView.AddItem(std::to_string(frame));
  CloseCommand.Click = [this] { Hide(); };
}

}  // namespace pentavore
