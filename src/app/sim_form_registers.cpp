// The "Registers" and "Watch" pages: changing a register by hand, clearing them all, the
// watches that stop a run when a register is written, and the size of the register set.

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/instruction_decoder.h"
#include "programs/new_instruction_form.h"
#include "shell/list_view_values.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

// Edits registers and their watches, and changes the size of the register set. A row of the list
// is also the register's number in Registers and in the simulator's RegisterTable, so the handlers
// check it against the register count before using it. Edits typed by the user run inside
// WithRegisterErrors, which turns a SimError into a message. A watch acts only when its table
// entry is enabled and its row is ticked. A size change settles its refusals and questions first,
// then clears the state, and finally carries the choice to the other tightly coupled CPUs.
constexpr int16_t kNoValueError = 2007;
constexpr int16_t kNotNumericError = 2006;
// The reason given to the OS when a register watch suspends a run. The stack's watch passes 3 in
// the same position.
constexpr int16_t kWatchSuspended = 1;

// The rule as its cell shows it: "* " is "*".
std::string RuleText(const std::string& listText) {
  // Only trailing blanks are cut. A text made of blanks alone gives an empty rule.
  const auto end = listText.find_last_not_of(' ');
  return end == std::string::npos ? std::string{} : listText.substr(0, end + 1);
}

}  // namespace

void SimForm::BindRegisterPanelHandlers() {
  // The row the list passes is ignored, since the handler reads the selected index itself.
  RegSetListView.ItemClick = [this](int) { RegSetListViewClick(); };
  RegSetListView.ItemCheck = [this](int row) { RegSetListViewItemCheck(row); };
  RegSetListView.KeyUpEvent = [this](int) { RegSetListViewKeyUp(); };
  ChangeCommandButton.Click = [this] { ChangeCommandButtonClick(); };
  ResetRegsCommand.Click = [this] { ResetRegsCommandClick(); };
  SetWatchCommand.Click = [this] { SetWatchCommandClick(); };
  ResetWatchCommand.Click = [this] { ResetWatchCommandClick(); };
  CPURegistersCombo.Click = [this] { ReconfigureCPURegisters(); };
}

// Runs the action with the selected row as its register number, after checking that a register
// stands behind that row. Only SimError is caught, so a std::out_of_range from a table lookup
// passes through to the caller.
template <typename Action>
void SimForm::WithRegisterErrors(Action action) {
  if (RegSetListView.SelectedIndex() < 0 || RegSetListView.SelectedIndex() >= Registers.RegisterCount()) {
    Sim.ShowMessage("No register is selected", MessageStyle::Exclamation);
    return;
  }
  try {
    action(static_cast<int16_t>(RegSetListView.SelectedIndex()));
  } catch (const SimError& error) {
    // An overflow means the typed number does not fit a register, so it gets a plain message about
    // the value. Other errors, including the missing and non-numeric entries thrown below, go to
    // the program error report.
    if (error.Number == kOverflowFault)
      Sim.ShowMessage(error.Description + ": Bad register value", MessageStyle::Exclamation);
    else
      Sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
}

void SimForm::RegSetListViewClick() {
  const int row = RegSetListView.SelectedIndex();
  if (row < 0 || row >= Registers.RegisterCount()) return;
  // The cell's text is taken as it stands, in whatever base the column shows, whereas moving by
  // keyboard writes the value in decimal.
  RegValTextBox.SetText(SupportModule::GetSelectedSubItemValue(RegSetListView, "REGVALUE"));
  const std::string name = RegisterName(static_cast<int16_t>(row));
  StackPushCommand.SetCaption("PUSH " + name);
  StackPopCommand.SetCaption("POP " + name);
  const RegisterEntry& entry = Sim.RegisterTable.at(row);
  if (!entry.WatchEnabled) {
    WatchValText.SetText("");
    return;
  }
  // The stored condition is an index into this combo, so the order of its rules must not change
  // while watches are set.
  WatchCondCombo.SetListIndex(entry.WatchCondition);
  WatchValText.SetText(SupportModule::GetSelectedSubItemValue(RegSetListView, "WVALUE"));
}

// The keyboard moved the selection: the box shows the value in decimal.
void SimForm::RegSetListViewKeyUp() {
  const int row = RegSetListView.SelectedIndex();
  if (row < 0 || row >= Registers.RegisterCount()) return;
  RegValTextBox.SetText(std::to_string(Registers.PeekRegisterValue(static_cast<int16_t>(row))));
}

// A change by hand is no write of a program: no watch fires and no access mark changes.
void SimForm::ChangeCommandButtonClick() {
  WithRegisterErrors([this](int16_t row) {
    const std::string text = RegValTextBox.Text();
    if (text.empty()) throw SimError(kNoValueError, "Please enter a numeric value");
    int16_t value = 0;
    // A quoted character is tried first, and if it fits, the second test is not run. Otherwise the
    // text is read as a number and written to the cell in one call. The entry is refused only when
    // both readings fail.
    if (!IsCharacter(text, value) && !SupportModule::SetSelectedSubItemValue(RegSetListView, "REGVALUE", value, text))
      throw SimError(kNotNumericError, "Numeric value is required");
    Registers.ChangeRegisterValue(row, value);
  });
}

void SimForm::ResetRegsCommandClick() {
  try {
    for (int16_t r = 0; r < Registers.RegisterCount(); ++r) {
      Registers.SetRegisterValue(r, 0);
      // Cleared after the write, so that any mark the write itself leaves is wiped too.
      Registers.SetAccessWord(r, 0);
      RegSetListView.SetItemTag(r, "0");
    }
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
}

// Rule "* " needs no value; every other rule takes a number or a quoted character.
void SimForm::SetWatchCommandClick() {
  WithRegisterErrors([this](int16_t row) {
    // With no rule chosen the index is -1, which is taken as rule 0, the one that needs no value.
    const int rule = std::max(WatchCondCombo.ListIndex(), 0);
    const std::string rule_text = RuleText(WatchCondCombo.List().at(rule));
    const std::string text = WatchValText.Text();
    RegisterEntry& entry = Sim.RegisterTable.at(row);
    int16_t value = 0;
    if (IsCharacter(text, value)) {
      entry.WatchValue = value;
      // This path has to fill the value cell itself, in the column's own base. In the numeric path
      // below, SetSelectedSubItemValue has already done so.
      RegSetListView.SetCell(row, "WVALUE", SupportModule::Int16ToText(value, SupportModule::IsHexColumn(RegSetListView, "WVALUE")));
      RegSetListView.SetCell(row, "WCONDITION", rule_text);
    } else if (SupportModule::SetSelectedSubItemValue(RegSetListView, "WVALUE", value, text)) {
      entry.WatchValue = value;
      RegSetListView.SetCell(row, "WCONDITION", rule_text);
    } else if (rule != 0) {
      throw SimError(kNotNumericError, "Numeric value is required");
    } else {
      RegSetListView.SetCell(row, "WCONDITION", "*");
      // The cell must not stay empty: RegSetListViewItemCheck takes an empty one as a watch
      // without parameters and refuses the tick.
      RegSetListView.SetCell(row, "WVALUE", "0");
    }
    // Reached only once the entry is accepted, so a refused value leaves the former switch and
    // condition alone. The row is not ticked here, and until it is, WatchOf reports no watch.
    entry.WatchEnabled = true;
    entry.WatchCondition = static_cast<int16_t>(rule);
  });
}

// A tick turns the watch on only once it has its rule and value.
void SimForm::RegSetListViewItemCheck(int Row) {
  if (Row < 0 || Row >= Registers.RegisterCount()) return;
  const bool ticked = RegSetListView.Item(Row).Checked;
  // A filled value cell is the sign that the watch has been set, so the tick simply switches it on
  // or off.
  if (!RegSetListView.Cell(Row, "WVALUE").empty()) {
    Sim.RegisterTable.at(Row).WatchEnabled = ticked;
    return;
  }
  if (!ticked) return;
  // The tick is taken back before the message. Should the list report this change as well, the
  // test above ends that second call without another message.
  RegSetListView.SetChecked(Row, false);
  Sim.ShowMessage("Set watch parameters first", MessageStyle::Exclamation);
}

void SimForm::ResetWatchCommandClick() {
  const int row = RegSetListView.SelectedIndex();
  if (row < 0 || row >= Registers.RegisterCount()) return;
  RegSetListView.SetChecked(row, false);
  RegSetListView.SetCell(row, "WCONDITION", "");
  // Emptying this cell makes the next tick ask for parameters again. The old condition and value
  // stay in the table, unread while the watch is disabled.
  RegSetListView.SetCell(row, "WVALUE", "");
  Sim.RegisterTable.at(row).WatchEnabled = false;
}

std::optional<RegisterWatch> SimForm::WatchOf(int16_t RegNo) const {
  // The watch's own switch first: it is off for nearly every write.
  if (RegNo < 0 || RegNo >= static_cast<int16_t>(Sim.RegisterTable.size())) return std::nullopt;
  const RegisterEntry& entry = Sim.RegisterTable[RegNo];
  // The table belongs to the simulator but the tick to this window's list, so one register can be
  // watched on one CPU and not on another. The count is checked because a table entry may have no
  // row here.
  if (!entry.WatchEnabled || RegNo >= RegSetListView.Count() || !RegSetListView.Item(RegNo).Checked)
    return std::nullopt;
  return RegisterWatch{entry.WatchCondition, entry.WatchValue};
}

void SimForm::RegisterWatchFired(int16_t RegNo) {
  // The OS is told before the run is stopped, and the user's message comes last. A run that has
  // already stopped is not stopped again.
  if (ReportsToAnOS()) DrivingOS().RunDebugSuspendedNotification(MyProcessorNo, kWatchSuspended, RegNo);
  if (!StopRun) StopSimRun();
  Sim.ShowMessage(WatchSuspendedMessage(RegNo), MessageStyle::Information);
}

// The register count is one for the whole system: tightly coupled CPUs change together,
// and a loosely coupled CPU may change it only while it is the one CPU in use (the other
// windows would otherwise keep rows for registers that no longer exist).
void SimForm::ReconfigureCPURegisters() {
  if (SetUpInProgress) return;
  const int chosen = CPURegistersCombo.ListIndex();
  // The tag holds the index of the size in force, or -1 when another CPU is driving this change.
  const int applied = std::atoi(CPURegistersCombo.Tag().c_str());
  // Also ends a call caused by putting the old choice back. With 2 in force and 4 refused, the
  // combo returns to 2, which equals the tag.
  if (applied == chosen || chosen < 0) return;
  const auto showApplied = [this, applied] {
    if (applied >= 0) CPURegistersCombo.SetListIndex(applied);
  };
  const bool loose = Sim.CPUTable[MyProcessorNo].LooselyCoupled == 1;
  // At -1 the checks and questions are skipped, because the CPU that started the change has
  // already settled them.
  if (applied != -1) {
    if (loose && Sim.CountActiveCPUs() > 1) {
      Sim.ShowMessage(
          "The register set size is shared by every CPU: it can be changed on a loosely coupled CPU only while no "
          "other CPU is in use",
          MessageStyle::Exclamation);
      showApplied();
      return;
    }
    // Every CPU that changes with this one must be stopped, or some would keep the old set.
    for (int16_t cpu = 0; cpu < kMaxCPUs; ++cpu) {
      const auto& other = Sim.CPUTable[cpu];
      // This CPU always counts. Another counts only when both are tightly coupled, so a loosely
      // coupled CPU looks at no run but its own.
      const bool concerned = cpu == MyProcessorNo || (!loose && other.LooselyCoupled == 0);
      if (other.InUse && concerned && !other.CPUWindow->StopRun) {
        Sim.ShowMessage("CPU" + std::to_string(cpu) + ": Please stop running program first",
                        MessageStyle::Information);
        showApplied();
        return;
      }
    }
    const bool alone = Sim.CountActiveCPUs() == 1 || loose;
    const std::string question = alone ? "The CPU will be reset! Press OK if you wish to continue."
                                       : "All tightly-coupled CPUs will be reset! Press OK if you wish to continue.";
    if (Sim.Ask(question, MessageStyle::OkCancel + MessageStyle::Exclamation) != Answer::Ok) {
      showApplied();
      return;
    }
    bool unsaved = false;
    for (int row = 0; row < ProgramInfoListView.Count(); ++row)
      if (ProgramInfoListView.Cell(row, "SAVESTATUS") == "1") unsaved = true;
    if (unsaved && Sim.Ask("There are unsaved programs. Do you still wish to continue?",
                           MessageStyle::YesNo + MessageStyle::Exclamation) != Answer::Yes) {
      showApplied();
      return;
    }
  }
  Sim.Host().SetMousePointer(MousePointer::Hourglass);
  // If clearing is refused, the tag still holds the old size, so the combo can go back to it.
  if (!ClearSimState(true, false)) {
    Sim.Host().SetMousePointer(MousePointer::Default);
    showApplied();
    return;
  }
  NewInstructionFrm->Initialise();
  if (!loose) {
    for (const auto& other : Sim.CPUTable) {
      if (!other.InUse || other.LooselyCoupled != 0 || other.CPUWindow == this) continue;
      ComboBox& list = other.CPUWindow->CPURegistersCombo;
      // A window already showing the new size is passed over. This also keeps a driven window from
      // sending the change back here, since this combo shows the new choice before its tag is
      // updated.
      if (list.ListIndex() == chosen || list.Tag() == std::to_string(chosen)) continue;
      // Set before the index, so that the other window's ReconfigureCPURegisters takes the change
      // without asking again.
      list.SetTag("-1");
      list.SetListIndex(chosen);
      other.CPUWindow->WatchValText.SetText("");
    }
  }
  // The new size counts as applied only now, after the clearing has succeeded. Every earlier exit
  // leaves the old tag in place.
  CPURegistersCombo.SetTag(std::to_string(chosen));
  Sim.CompilerUserFrm->SetAllCompiledCodeDirty(true);
  Sim.Host().SetMousePointer(MousePointer::Default);
}

}  // namespace pentavore
