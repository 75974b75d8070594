#include "cpu/interrupt_vectors_form.h"

#include "shell/number_text.h"
#include "shell/simulator.h"

namespace pentavore {

InterruptVectorsForm::InterruptVectorsForm(Simulator& sim) : ToolForm(sim, "InterruptVectorsForm") {
  ScaleWidth = 4200;
  ScaleHeight = 3300;
  Add(VectorsListView).Move(120, 120, 3960, 2400);
  AddWindowControls(true);
  UserTimer.Attach(sim.Host());
  Add(UserTimer);
  for (int vector = 1; vector <= kInterruptVectorCount; ++vector)
    VectorsListView.AddItem("INT" + std::to_string(vector));
  ShowVectors();
}

void InterruptVectorsForm::SetProcessorNo(int16_t CPUNo) { MyProcessorNo = CPUNo; }

void InterruptVectorsForm::ResetInterruptState() {
  for (auto& entry : Sim.InterruptVectorTable) entry.PendingCount = 0;
  ShowVectors();
}

void InterruptVectorsForm::ClearInterruptVectors() {
  for (auto& entry : Sim.InterruptVectorTable) entry.Address = -1;
  ShowVectors();
}

void InterruptVectorsForm::SetInterruptVectorAddress(int Vector, int16_t Address) {
  if (Vector < 1 || Vector > kInterruptVectorCount) return;
  Sim.InterruptVectorTable[Vector - 1].Address = Address;
  ShowVectors();
}

void InterruptVectorsForm::ShowVectors() {
  for (int row = 0; row < kInterruptVectorCount; ++row) {
    const auto& entry = Sim.InterruptVectorTable[row];
    VectorsListView.SetCell(row, "ADDRESS", entry.Address < 0 ? "" : SupportModule::PaddedNumber(entry.Address, 4));
    VectorsListView.SetCell(row, "PENDING", std::to_string(entry.PendingCount));
  }
}

}  // namespace pentavore
