// The instruction dialog's composing of an instruction from its controls, its decoding of
// an instruction back into them, and APPLY and ENTER LABEL.

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/instruction_decoder.h"
#include "programs/edit_ground.h"
#include "programs/instruction_memory.h"
#include "programs/new_instruction_form.h"
#include "shell/number_text.h"
#include "shell/window_services.h"

namespace pentavore {
namespace {

constexpr int16_t kBadDecodeError = 3400;
constexpr int16_t kLabelPresentError = 3055;
constexpr int kJumpsTab = 2;

ModeOption SelectedOption(const std::array<OptionButton*, kModeOptions>& Options, int First) {
  for (int k = First; k < First + 4; ++k)
    if (Options[k]->Value()) return static_cast<ModeOption>(k);
  return ModeOption::None;
}

}  // namespace

OperandChoice NewInstructionForm::ChoiceOf(OperandSide& Side) {
  const auto options = Side.ModeOptions();
  OperandChoice choice;
  choice.ValueChosen = Side.ValOptionButton.Value() && Side.ValOptionButton.Enabled();
  choice.ValueBoxEnabled = Side.ValTextBox.Enabled();
  choice.ValueText = Side.ValTextBox.Text();
  choice.RegisterChosen = Side.RegOptionButton.Value() && Side.RegOptionButton.Enabled();
  choice.RegisterText = Side.RegComboBox.Text();
  choice.ValueMode = SelectedOption(options, 0);
  choice.RegisterMode = SelectedOption(options, 4);
  choice.Up = Side.RegUp.Value();
  return choice;
}

int16_t NewInstructionForm::BaseAddressValue(bool& Numeric) const {
  int16_t base = 0;
  try {
    Numeric = SupportModule::ParseNumber16(SupportModule::TrimBlanks(BaseAddressText.Text()), base);
  } catch (const SimError&) {
    Numeric = false;
  }
  return Numeric ? base : int16_t{0};
}

bool NewInstructionForm::ComposeInstruction() {
  NewInstruction.clear();
  InstructionType = CurrentTab;
  InstructionGroupPage& page = Groups[CurrentTab];
  InstructionChoice choice;
  choice.Mnemonic = page.InstructionList.Text();
  choice.Group = CurrentTab;
  choice.Source = ChoiceOf(page.Source);
  choice.Destination = ChoiceOf(page.Destination);
  choice.PredictTaken = CurrentTab == kJumpsTab && PredictTakenCheck.Ticked();
  bool numeric = false;
  const int16_t base = BaseAddressValue(numeric);
  const auto isProgramLabel = [this, base](std::string& Label) {
    return CPUWindow && CPUWindow->Labels.IsValidProgramLabel(Label, base);
  };
  try {
    const ComposedInstruction composed = pentavore::ComposeInstruction(choice, Sim.OpcodeTable, isProgramLabel);
    NewInstruction = composed.Text;
    InstructionType = composed.InstructionType;
    InstBytes = composed.InstBytes;
    return true;
  } catch (const SimError& error) {
    if (error.Number == kOverflowFault)
      Sim.ShowMessage(error.Description + ": Bad integer value", MessageStyle::Exclamation);
    else
      Sim.ReportProgramError(error.Number, error.Description);
    return false;
  }
}

bool NewInstructionForm::DecodeInstruction(const std::string& Instruction) {
  try {
    LoadInstruction(Instruction);
    return true;
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, "Decode Error");
    return false;
  }
}

void NewInstructionForm::FollowRow(const std::string& Instruction, bool IsLabel) {
  if (IsLabel) {
    LabelTextBox.SetText(Instruction);
    FollowingRow_ = false;
    return;
  }
  try {
    LoadInstruction(Instruction);
    FollowingRow_ = true;
  } catch (const SimError&) {
    // The row's text was verified when the code was laid out; a text the decoder refuses
    // leaves the dialog as it was, without a notice in the middle of a step.
  }
}

void NewInstructionForm::LoadInstruction(const std::string& Instruction) {
  // The CPU's own decoded instruction is left alone: the dialog also follows the rows that
  // the fetch stage selects.
  DecodedInstruction decoded;
  if (!pentavore::InstDecoder(Instruction, decoded, CPUWindow->DecodingContext()))
    throw SimError(kBadDecodeError, "Bad instruction: " + Instruction);
  const int16_t opcode = FindOpCode(decoded.OpCode);
  if (opcode < 0) return;
  const OpcodeEntry& entry = Sim.OpcodeTable[opcode];
  const int16_t group = entry.Group;
  SupportModule::HighlightTab(TabStrip1, group + 1);
  TabStrip1.SelectTab(group + 1);
  SelectInstructionTab(group);
  InstructionGroupPage& page = Groups[group];
  // Choosing the mnemonic sets its operand modes and register lists up afresh; the operands
  // go in after that.
  page.InstructionList.SetListIndex(entry.ListIndex);
  PredictTakenCheck.SetValue(decoded.PredictedTaken ? 1 : 0);
  const OperandShown source = ShownOperand(decoded.Opnd1);
  ShowOperand(page.Source, source);
  ShowOperand(page.Destination, ShownOperand(decoded.Opnd2));
  // A jump to a label shows that label in the Labels box too.
  if (group == kJumpsTab && !source.IsRegister && source.ValueText.starts_with('$')) {
    const std::vector<std::string>& labels = LabelListCombo.List();
    const auto label = std::find(labels.begin(), labels.end(), source.ValueText.substr(1));
    if (label != labels.end()) LabelListCombo.SetListIndex(static_cast<int>(label - labels.begin()));
  }
}

// An operand shows as its kind, its register or value and its mode; a relative register
// form also shows its direction, so that APPLY gives back the same instruction.
void NewInstructionForm::ShowOperand(OperandSide& Side, const OperandShown& Shown) {
  if (!Shown.Present) {
    Side.OperandFrame.SetEnabled(false);
    return;
  }
  if (Shown.IsRegister) {
    Side.RegOptionButton.SetValue(true);
    const bool specialsOnTop = Side.RegComboBox.ListCount() > Sim.RegisterCount;
    Side.RegComboBox.SetListIndex(RegisterListPosition(Shown.RegisterNo, specialsOnTop));
  } else {
    Side.ValOptionButton.SetValue(true);
    Side.ValTextBox.SetText(Shown.ValueText);
  }
  if (Shown.Mode == ModeOption::None) return;
  Side.ModeOptions()[static_cast<int>(Shown.Mode)]->SetValue(true);
  if (Shown.Mode == ModeOption::RelRegDirect || Shown.Mode == ModeOption::RelRegIndirect)
    (Shown.Up ? Side.RegUp : Side.RegDown).SetValue(true);
}

void NewInstructionForm::OpenForSelectedProgram() {
  Program_ = IdentityOfRecord(Sim.ProcessTable, SelectedCodeOwner(*CPUWindow));
}

bool NewInstructionForm::ProgramStillThere() {
  const ProcessTableType& table = Sim.ProcessTable;
  const RecordIdentity chosen = IdentityOfRecord(table, SelectedCodeOwner(*CPUWindow));
  if (RecordStillInUse(table, Program_) && RecordStillInUse(table, chosen)) {
    Program_ = chosen;
    // Its code may have left memory while the dialog was open, and not come back (no room
    // to swap it in): nothing goes where its code was.
    if (table[chosen.Pid].SwappedOut) {
      Sim.ShowMessage("The program of this dialog has been swapped out. Select it to swap it back in.",
                      MessageStyle::Exclamation);
      return false;
    }
    return true;
  }
  NewInstruction.clear();
  Hide();
  Sim.ShowMessage("The program of this dialog has been removed", MessageStyle::Exclamation);
  return false;
}

void NewInstructionForm::ApplyInstruction(bool AsLabel) {
  if (!ProgramStillThere()) return;
  if (AsLabel) {
    NewInstruction = std::string(SupportModule::TrimBlanks(LabelTextBox.Text()));
    InstructionType = -1;
    InstBytes = 0;
  } else if (!ComposeInstruction()) {
    return;
  }
  try {
    ApplyComposed();
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description);
  }
}

// Adding and inserting leave the dialog on show for the next instruction; an edit hands
// the instruction back to the CPU window.
void NewInstructionForm::ApplyComposed() {
  bool numeric = false;
  const int16_t base = BaseAddressValue(numeric);
  switch (CodeMode) {
    case 0:
      if (NewInstruction.empty()) return;
      if (!numeric) {
        Sim.ShowMessage("Base address must be numeric", MessageStyle::Exclamation);
        return;
      }
      CPUWindow->Code.AddInstructionOnSharingCPUs(NewInstruction, InstructionType, InstBytes, base);
      return;
    case 1:
      CPUWindow->Code.InsertAboveCommandClick(NewInstruction, InstructionType, base, InstBytes);
      return;
    case 2:
      CPUWindow->Code.InsertBelowCommandClick(NewInstruction, InstructionType, base, InstBytes);
      return;
    default:
      Hide();
  }
}

void NewInstructionForm::EnterLabelCommandClick() {
  std::string label(SupportModule::TrimBlanks(LabelTextBox.Text()));
  bool numeric = false;
  const int16_t base = BaseAddressValue(numeric);
  if (CodeMode != 3 && CPUWindow->Labels.IsValidProgramLabel(label, base)) {
    Sim.ReportProgramError(kLabelPresentError,
                           "Unable to add label " + LabelTextBox.Text() + ": It is already present");
    return;
  }
  // The label joins the label list without changing the source value box.
  LabelEntryInProgress = true;
  ApplyInstruction(true);
  LabelEntryInProgress = false;
}

}  // namespace pentavore
