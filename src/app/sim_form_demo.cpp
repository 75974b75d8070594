// The demo guide of CPU 0's window (F9): notes beside the controls walk a new user through
// registering a program, typing and pressing between the notes; the instruction dialog
// goes on with its own notes once "ADD NEW..." opens it.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "shell/demo_notes.h"
#include "shell/message_form.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

// The pages of the "PROGRAM INSTRUCTIONS" tab strip that hold the demo's controls.
constexpr int kProgramPage = 1;
constexpr int kInstructionsPage = 2;

}  // namespace

void SimForm::RunDemoMode() {
  MessageForm& notes = *Sim.MessageFrm;
  // A note points at a control the user can see: the page that holds it is shown first,
  // whichever page the user chose meanwhile.
  const auto noteOnPage = [&](int Page, Control& Ctrl, int Note) {
    TabStripInstructions.SelectTab(Page);
    notes.DoAMessage(Ctrl, DemoNote(Note));
  };
  Sim.ShowMessage("Starting demo mode.", MessageStyle::Information);
  try {
    notes.SetActiveForm(*this);
    noteOnPage(kProgramPage, NewProgNameText, 101);
    notes.EnterTextInTextBox(NewProgNameText, "TestProg");
    notes.EnterTextInTextBox(ProgBaseAddrText, "100");
    noteOnPage(kProgramPage, AddNewProgCommand, 102);
    notes.ClickAButton(AddNewProgCommand);
    notes.DoAMessage(ProgramInfoListView, DemoNote(103));
    noteOnPage(kInstructionsPage, AddNewCommand, 104);
    notes.ClickAButton(AddNewCommand);
  } catch (const SimError&) {
    // A cancelled note, or any other fault, ends the demo; the notice below tells which.
  }
  // The closing notice comes once a question still open is answered (CPU 0's close asked
  // during the last press); the application's end ends the demo without a word, its
  // windows being about to go.
  if (!notes.BoxesAnswered() || Sim.Ending()) return;
  if (!notes.ReportCancel()) Sim.ShowMessage("End of demo mode", MessageStyle::Information);
}

}  // namespace pentavore
