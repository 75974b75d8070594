#include "pipeline/jpredict_table_form.h"

#include "shell/simulator.h"

namespace pentavore {

JPredictTableForm::JPredictTableForm(Simulator& sim) : Form("JPredictTableForm"), Sim(sim) {
  ScaleWidth = 4500;
  ScaleHeight = 4200;
  Add(JumpTableListView).Move(120, 120, 4260, 3300);
  Add(StayOnTopCheck).Move(120, 3600, 1800, 315);
  Add(CloseCommand).Move(3180, 3540, 1200, 435);
  StayOnTopCheck.Click = [this] { Sim.SetStayOnTop(StayOnTopCheck.Value(), *this); };
  CloseCommand.Click = [this] { Hide(); };
}

void JPredictTableForm::SetProcessorNo(SimForm& simForm, int16_t CPUNo) {
  MySimForm = &simForm;
  MyProcessorNo = CPUNo;
}

}  // namespace pentavore
