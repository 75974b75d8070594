// The "Program Stack" tab: a clicked stack value goes into the value box, CHANGE writes
// the box into the selected entry, PUSH pushes the selected register and POP pops into it.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "shell/list_view_values.h"
#include "shell/sim_error.h"

namespace pentavore {

void SimForm::StackListViewClick() {
  if (StackListView.SelectedIndex() < 0) return;
  StackEntryValText.SetText(SupportModule::GetSelectedSubItemValue(StackListView, "STACKVALUE"));
}

void SimForm::StackChangeCommandClick() {
  const int row = StackListView.SelectedIndex();
  if (row < 0) {
    Sim.ShowMessage("No stack entry is selected", MessageStyle::Exclamation);
    return;
  }
  try {
    int16_t value = 0;
    if (!SupportModule::SetSelectedSubItemValue(StackListView, "STACKVALUE", value, StackEntryValText.Text())) {
      Sim.ShowMessage("Numeric stack value is expected", MessageStyle::Exclamation);
      return;
    }
    // Row 0 is the top of the stack.
    const int position = Stack.Count() - 1 - row;
    if (position >= 0) Stack.Values[position] = value;
  } catch (const SimError& error) {
    if (error.Number == kOverflowFault)
      Sim.ShowMessage(error.Description + ": Bad stack value", MessageStyle::Exclamation);
    else
      Sim.ReportProgramError(error.Number, error.Description);
  }
}

void SimForm::StackPushCommandClick() {
  const int row = RegSetListView.SelectedIndex();
  if (row < 0) {
    Sim.ShowMessage("No source register is selected", MessageStyle::Exclamation);
    return;
  }
  try {
    Stack.PushToStack(Registers.GetRegisterValue(static_cast<int16_t>(row)));
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description);
  }
}

void SimForm::StackPopCommandClick() {
  const int row = RegSetListView.SelectedIndex();
  if (row < 0) {
    Sim.ShowMessage("No target register is selected", MessageStyle::Exclamation);
    return;
  }
  try {
    Registers.SetRegisterValue(static_cast<int16_t>(row), Stack.PopFromStack());
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description);
  }
}

}  // namespace pentavore
