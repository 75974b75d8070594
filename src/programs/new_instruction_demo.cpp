// The instruction dialog's part of the demo guide: notes 105 to 109 walk the user through
// composing "ADD #10, R06", and the guide then presses the apply button, which adds it.

#include <algorithm>

#include "app/simulator.h"
#include "programs/new_instruction_form.h"
#include "shell/demo_notes.h"
#include "shell/message_form.h"
#include "shell/scoped_value.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int kF9 = 120;
constexpr int kArithmeticTab = 2;  // tabs count from 1

int16_t EntryIndex(const ComboBox& List, const std::string& Text) {
  const auto& entries = List.List();
  const auto found = std::find(entries.begin(), entries.end(), Text);
  return found == entries.end() ? int16_t{-1} : static_cast<int16_t>(found - entries.begin());
}

}  // namespace

// The CPU window's demo goes on here once its own press of "ADD NEW..." shows the dialog;
// the dialog the user opens between the demo's notes is the user's own and shows none.
void NewInstructionForm::ContinueCPUWindowDemo() {
  if (Sim.DemoModeActive && Sim.MessageFrm->PressingButton()) RunInstructionDialogDemo();
}

// F9 in the dialog runs its walkthrough on its own; during the CPU window's demo the
// walkthrough comes with that demo's "ADD NEW...".
void NewInstructionForm::FormKeyDown(int KeyCode) {
  if (KeyCode == kF9 && !Sim.DemoModeActive) RunInstructionDialogDemo();
}

void NewInstructionForm::RunInstructionDialogDemo() {
  if (DialogDemoRunning) return;
  MessageForm& notes = *Sim.MessageFrm;
  InstructionGroupPage& page = Groups[kArithmeticTab - 1];
  {
    const ScopedValue<bool> running(DialogDemoRunning, true);
    // The user may close the dialog, or remove its program, whenever the guide waits: the
    // walkthrough then ends there.
    const auto goOn = [this] {
      if (!Visible() || !ProgramStillThere()) throw SimError(MessageForm::kCancelledError, "");
    };
    try {
      notes.SetActiveForm(*this);
      goOn();
      notes.DoAMessage(TabStrip1, DemoNote(105), false);
      goOn();
      TabStrip1.SelectTab(kArithmeticTab);
      notes.DoAMessage(page.InstructionList, DemoNote(106));
      goOn();
      page.InstructionList.SetListIndex(EntryIndex(page.InstructionList, "ADD"));
      notes.DoAMessage(page.Source.OperandFrame, DemoNote(107), false);
      goOn();
      page.Source.ValOptionButton.SetValue(true);
      notes.EnterTextInTextBox(page.Source.ValTextBox, "10");
      goOn();
      notes.DoAMessage(page.Destination.OperandFrame, DemoNote(108), false);
      goOn();
      page.Destination.RegOptionButton.SetValue(true);
      page.Destination.RegComboBox.SetListIndex(EntryIndex(page.Destination.RegComboBox, "R06"));
      notes.DoAMessage(ApplyCommand, DemoNote(109));
      goOn();
      // The press itself clicks only a shown dialog, and APPLY checks the program again.
      notes.ClickAButton(ApplyCommand);
    } catch (const SimError&) {
      // A cancelled note, a closed dialog or any other fault ends the walkthrough here.
    }
  }
  // A question still open (CPU 0's close asked during the last press) is answered first.
  if (!notes.BoxesAnswered() || Sim.Ending()) return;
  notes.ReportCancel();
  Hide();
}

}  // namespace pentavore
