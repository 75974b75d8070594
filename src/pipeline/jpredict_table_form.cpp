#include "pipeline/jpredict_table_form.h"

namespace pentavore {

JPredictTableForm::JPredictTableForm(Simulator& sim) : ToolForm(sim, "JPredictTableForm") {
  ScaleWidth = 4500;
  ScaleHeight = 4200;
  Add(JumpTableListView).Move(120, 120, 4260, 3300);
  AddWindowControls(true);
}

void JPredictTableForm::SetProcessorNo(SimForm& simForm, int16_t CPUNo) {
  MySimForm = &simForm;
  MyProcessorNo = CPUNo;
}

}  // namespace pentavore
