#pragma once
// The interrupt window of one CPU: the six interrupt vectors (shared by all CPUs) and the
// user timer that counts down the processes' interval timers.

#include <array>
#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class Simulator;

struct InterruptVectorEntry {
  int16_t Address = -1;  // handler address, -1 none
  int16_t PendingCount = 0;
};

inline constexpr int kInterruptVectorCount = 6;

class InterruptVectorsForm : public ToolForm {
 public:
  explicit InterruptVectorsForm(Simulator& sim);

  ListView VectorsListView{"VectorsListView",
                           {{"INTNO", "Int", 900}, {"ADDRESS", "Address", 1400}, {"PENDING", "Pending", 1200}}};
  Timer UserTimer{"UserTimer", 1000};

  void SetProcessorNo(int16_t CPUNo);
  // Forgets every pending request and any handler being entered.
  void ResetInterruptState();
  // Removes every vector address.
  void ClearInterruptVectors();
  // Sets vector Vector (1 to 6) to Address; -1 clears it.
  void SetInterruptVectorAddress(int Vector, int16_t Address);

  int16_t MyProcessorNo = -1;

 private:
  void ShowVectors();
};

}  // namespace pentavore
