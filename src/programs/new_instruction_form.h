#pragma once
// The instruction dialog of one CPU ("Instructions: CPU n"): builds one instruction of the
// instruction set without typing. A tab per instruction group holds the group's mnemonics
// and, for each operand, a choice of value or register and of an addressing mode; only the
// kinds and modes the mnemonic's format class admits are offered. A label can be entered
// instead. APPLY adds the instruction after the current program, inserts it beside the
// selected row, or hands it back for an edit, as the CPU window asked when it showed the
// dialog. The dialog also holds the execute clocks of each mnemonic (one table for every
// CPU) and the CPU's memory read and write cycles.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/opcode_table.h"
#include "programs/instruction_composer.h"
#include "programs/process_table.h"
#include "programs/program_label_table.h"
#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

// One operand's controls on a group's page; names carry the prefix Src or Dest and the
// page's index.
struct OperandSide {
  OperandSide(const std::string& Prefix, const std::string& FrameName, const std::string& Caption, int Tab);
  Frame OperandFrame;  // SourceFrame or DestinationFrame
  OptionButton ValOptionButton;
  TextBox ValTextBox;
  OptionButton RegOptionButton;
  ComboBox RegComboBox;
  Frame ValAddrModeFrame;
  OptionButton LiteralValOption, DirectMemOption, IndirectMemOption, RelDirectMemOption;
  Frame RegAddrModeFrame;
  OptionButton RegDirectOption, RelRegDirectOption, RegIndirectOption, RelRegIndirectOption;
  Frame RegDirectionFrame;
  OptionButton RegUp, RegDown;  // "Up" counts down (-), "Down" up (+)

  // The eight mode options in the order of the legal-mode mask.
  std::array<OptionButton*, kModeOptions> ModeOptions();
};

// The page of one instruction group.
struct InstructionGroupPage {
  explicit InstructionGroupPage(int Tab);
  PictureBox InstructionsFrame;
  Label OpCodeLabel;
  ListBox InstructionList;
  ComboBox InstClocksCombo;
  OperandSide Source;
  OperandSide Destination;
};

class NewInstructionForm : public ToolForm, public LabelListView {
 public:
  explicit NewInstructionForm(Simulator& sim);

  // ---- Controls ----
  TextBox BaseAddressText{"BaseAddressText", "0"};
  TextBox LabelTextBox{"LabelTextBox"};
  Button EnterLabelCommand{"EnterLabelCommand", "ENTER LABEL -->"};
  TabStrip TabStrip1{"TabStrip1", GroupTabs()};
  std::array<InstructionGroupPage, kInstructionGroupCount> Groups{
      InstructionGroupPage{0}, InstructionGroupPage{1}, InstructionGroupPage{2}, InstructionGroupPage{3},
      InstructionGroupPage{4}, InstructionGroupPage{5}, InstructionGroupPage{6}};
  // On the Control Transfer page, inside its source operand frame.
  ComboBox LabelListCombo{"LabelListCombo"};
  ComboBox SWIValListCombo{"SWIValListCombo"};
  // Shown for a conditional jump: the jump is predicted taken ("&" before its target).
  CheckBox PredictTakenCheck{"PredictTakenCheck", "Predict taken"};
  TextBox InstHelpText{"InstHelpText"};
  ComboBox MemReadCyclesCombo{"MemReadCyclesCombo"};
  ComboBox MemWriteCyclesCombo{"MemWriteCyclesCombo"};
  Button ApplyCommand{"ApplyCommand", "APPLY"};
  Button CancelCommandButton{"CancelCommandButton", "CLOSE"};

  // ---- Public state ----
  // What APPLY does: 0 add, 1 insert above, 2 insert below, 3 edit; 4 only names the button.
  int16_t CodeMode = 0;
  std::string NewInstruction;   // made by the last APPLY or ENTER LABEL; emptied by CLOSE
  int16_t InstructionType = 0;  // group 0 to 6, -1 a label
  int16_t InstBytes = 0;
  int16_t CurrentTab = 0;
  SimForm* CPUWindow = nullptr;
  int16_t CPUNumber = -1;
  bool DialogDemoRunning = false;
  bool LabelEntryInProgress = false;

  // ---- Operations ----
  // Builds the instruction set shared by every CPU window and fills the dialog's lists.
  void Initialise();
  int16_t FindOpCode(std::string_view Mnemonic) const;
  void SetProcessorNo(int16_t CPUNo);
  // Shows the page of a group.
  void SelectInstructionTab(int16_t Group);
  // The kinds and modes a mnemonic of page Tab admits, the label and SWI lists, the help line.
  void SetupOperandModes(const std::string& Mnemonic, int Tab);
  void ApplyOperandModeMask(int Tab, bool SourceValue, bool SourceRegister, bool DestinationValue,
                            bool DestinationRegister, std::string_view Mask);
  // Loads an instruction text into the controls; false after a reported decode error.
  bool DecodeInstruction(const std::string& Instruction);
  // While the dialog is open it follows the row the CPU window makes the current one: it
  // shows that row's whole instruction (or, for a label row, its label), so that APPLY
  // adds what the row holds unless the person changes it.
  void FollowRow(const std::string& Instruction, bool IsLabel);
  // NewInstruction, InstructionType and InstBytes from the controls; false after a reported refusal.
  bool ComposeInstruction();
  // APPLY (or ENTER LABEL, AsLabel): composes, then acts by CodeMode.
  void ApplyInstruction(bool AsLabel);
  // Decodes an instruction on the CPU window and gives its bytes.
  void AssembleInstruction(const std::string& Instruction, int16_t& Bytes, std::vector<uint8_t>& InstData);
  // Shown by the CPU window for CodeMode, in front of the other windows.
  void ShowDialog();
  // The dialog is opened for the program selected in the CPU window's list.
  void OpenForSelectedProgram();
  // The window became active: the APPLY button names what it will do.
  void FormActivate() override;
  // ---- The demo guide's walkthrough (new_instruction_demo.cpp) ----
  // Notes 105 to 109 while the guide composes "ADD #10, R06", then the guide presses the
  // apply button; the dialog is hidden at the end, cancelled or not. One at a time.
  void RunInstructionDialogDemo();
  void FormKeyDown(int KeyCode) override;

  // ---- The label list, kept by the CPU window's label table ----
  void ClearLabelList() override;
  void AppendLabel(std::string_view LabelText) override;
  void RemoveLabel(std::string_view LabelText) override;

  // ---- Event handlers ----
  void TabStrip1Click();
  void InstructionListClick(int Tab);
  void InstClocksComboClick(int Tab);
  void ValOptionButtonClick(OperandSide& Side);
  void RegOptionButtonClick(OperandSide& Side);
  void LabelListComboClick();
  void SWIValListComboClick();
  void ApplyCommandClick() { ApplyInstruction(false); }
  void EnterLabelCommandClick();
  void CancelCommandButtonClick();
  void CloseCommandClick() override { CancelCommandButtonClick(); }
  void QueryClose() override { CancelCommandButtonClick(); }

 private:
  static std::vector<Tab> GroupTabs();
  void DeclarePage(InstructionGroupPage& Page, int Tab);
  void DeclareSide(OperandSide& Side);
  void BindSide(OperandSide& Side);
  void FillRegisterLists(int Tab);
  void TidyRegisterList(ComboBox& List);
  void PutSpecialRegistersOnTop(ComboBox& List);
  void ApplySideMask(OperandSide& Side, bool Value, bool Register, std::string_view Mask);
  OperandChoice ChoiceOf(OperandSide& Side);
  void ShowOperand(OperandSide& Side, const OperandShown& Shown);
  // DecodeInstruction without the notice: raises what the decoder refuses.
  void LoadInstruction(const std::string& Instruction);
  void ApplyComposed();
  void ContinueCPUWindowDemo();
  int16_t BaseAddressValue(bool& Numeric) const;
  // Whether APPLY still has its program: the one the dialog was opened for, or the one
  // chosen in the CPU window's list since while that stands. Once the dialog's program has
  // been removed (a new program in its slot is another), the dialog says so and closes;
  // while its code is swapped out, it says so and adds nothing.
  bool ProgramStillThere();
  bool FillingLists_ = false;  // list clicks made while the lists are filled do nothing
  // The dialog on show loaded the selected instruction row: a label the label list gains
  // meanwhile does not become the row's target.
  bool FollowingRow_ = false;
  RecordIdentity Program_;     // the program APPLY changes
};

}  // namespace pentavore
