// The instruction dialog's part of the demo guide: while the demo runs, the dialog's first
// showing walks the user through composing "ADD #10, R06" with notes 105 to 109.

#include <algorithm>

#include "app/simulator.h"
#include "programs/new_instruction_form.h"
#include "shell/demo_notes.h"
#include "shell/message_form.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int kArithmeticTab = 2;  // tabs count from 1

int16_t EntryIndex(const ComboBox& List, const std::string& Text) {
  const auto& entries = List.List();
  const auto found = std::find(entries.begin(), entries.end(), Text);
  return found == entries.end() ? int16_t{-1} : static_cast<int16_t>(found - entries.begin());
}

}  // namespace

void NewInstructionForm::RunDemoWalkthrough() {
  MessageForm& notes = *Sim.MessageFrm;
  // The dialog opened by the user between the demo's notes is the user's own: its notes
  // come when the demo itself presses "ADD NEW...", one guide at a time.
  if (!notes.PressingButton()) return;
  DemoWalkthroughRun = true;
  InstructionGroupPage& page = Groups[kArithmeticTab - 1];
  // The user may close the dialog during a pause: the walkthrough then ends there.
  const auto stillShown = [this] {
    if (!Visible()) throw SimError(MessageForm::kCancelledError, "");
  };
  try {
    notes.SetActiveForm(*this);
    notes.DoAMessage(TabStrip1, DemoNote(105));
    TabStrip1.SelectTab(kArithmeticTab);
    notes.DoAMessage(page.InstructionList, DemoNote(106), &page.InstructionsFrame);
    notes.SelectFromListBox(page.InstructionList, EntryIndex(page.InstructionList, "ADD"));
    stillShown();
    notes.DoAMessage(page.Source.ValOptionButton, DemoNote(107), &page.InstructionsFrame, &page.Source.OperandFrame);
    page.Source.ValOptionButton.SetValue(true);
    notes.EnterTextInTextBox(page.Source.ValTextBox, "10");
    stillShown();
    page.Source.LiteralValOption.SetValue(true);
    notes.DoAMessage(page.Destination.RegOptionButton, DemoNote(108), &page.InstructionsFrame,
                     &page.Destination.OperandFrame);
    page.Destination.RegOptionButton.SetValue(true);
    notes.SelectFromListBox(page.Destination.RegComboBox, EntryIndex(page.Destination.RegComboBox, "R06"));
    stillShown();
    page.Destination.RegDirectOption.SetValue(true);
    notes.DoAMessage(ApplyCommand, DemoNote(109));
  } catch (const SimError&) {
    if (notes.CancelMessage && !Sim.Ending()) {
      Sim.ShowMessage("Demo is cancelled", MessageStyle::Information);
      notes.CancelMessage = false;
    }
  }
}

}  // namespace pentavore
