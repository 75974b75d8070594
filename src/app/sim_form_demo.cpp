// The demo guide of CPU 0's window (F9): notes beside the controls walk a new user through
// registering a program, typing and pressing between the notes; the instruction dialog
// goes on with its own notes once "ADD NEW..." opens it.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "shell/demo_notes.h"
#include "shell/message_form.h"
#include "shell/sim_error.h"

namespace pentavore {

void SimForm::RunDemoMode() {
  MessageForm& notes = *Sim.MessageFrm;
  Sim.ShowMessage("Starting demo mode.", MessageStyle::Information);
  try {
    notes.SetActiveForm(*this);
    notes.DoAMessage(NewProgNameText, DemoNote(101), &InstructionsFrame);
    notes.EnterTextInTextBox(NewProgNameText, "TestProg");
    notes.EnterTextInTextBox(ProgBaseAddrText, "100");
    notes.DoAMessage(AddNewProgCommand, DemoNote(102), &InstructionsFrame);
    notes.ClickAButton(AddNewProgCommand);
    notes.DoAMessage(ProgramInfoListView, DemoNote(103), &ResetFrame);
    notes.DoAMessage(AddNewCommand, DemoNote(104), &InstructionsFrame);
    notes.ClickAButton(AddNewCommand);
  } catch (const SimError&) {
    // A cancelled note, or any other fault, ends the demo; the notice below tells which.
  }
  // The application's end ends the demo without a word: its windows are about to go.
  if (Sim.Ending()) return;
  if (notes.CancelMessage) {
    Sim.ShowMessage("Demo is cancelled", MessageStyle::Information);
    notes.CancelMessage = false;
  } else {
    Sim.ShowMessage("End of demo mode", MessageStyle::Information);
  }
}

}  // namespace pentavore
