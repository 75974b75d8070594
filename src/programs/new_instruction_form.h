#pragma once
// The instruction dialog of one CPU: composes instruction texts for the program being edited.
// One tab per instruction group, each with its list of mnemonics, its execute-clocks list
// and its source and destination register lists.

#include <array>
#include <cstdint>
#include <string>

#include "cpu/opcode_table.h"
#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

// The controls of one group's tab; each is the element of its control array with the
// group's tab index.
struct InstructionGroupPage {
  explicit InstructionGroupPage(int Tab)
      : Page("GroupFrame", Tab),
        InstructionList("InstructionList", {}, Tab),
        InstClocksCombo("InstClocksCombo", {}, Tab),
        SrcRegComboBox("SrcRegComboBox", {}, Tab),
        DestRegComboBox("DestRegComboBox", {}, Tab) {}
  PictureBox Page;
  ListBox InstructionList;
  ComboBox InstClocksCombo;
  ComboBox SrcRegComboBox;
  ComboBox DestRegComboBox;
};

class NewInstructionForm : public ToolForm {
 public:
  explicit NewInstructionForm(Simulator& sim);

  TextBox BaseAddressText{"BaseAddressText", "0"};
  TextBox LabelTextBox{"LabelTextBox"};
  Button EnterLabelCommand{"EnterLabelCommand", "ENTER LABEL -->"};
  Button ApplyCommand{"ApplyCommand", "APPLY"};
  TextBox InstHelpText{"InstHelpText"};
  TabStrip InstTabStrip{"InstTabStrip", GroupTabs()};
  std::array<InstructionGroupPage, kInstructionGroupCount> Groups{
      InstructionGroupPage{0}, InstructionGroupPage{1}, InstructionGroupPage{2}, InstructionGroupPage{3},
      InstructionGroupPage{4}, InstructionGroupPage{5}, InstructionGroupPage{6}};
  ComboBox MemReadCyclesCombo{"MemReadCyclesCombo"};
  ComboBox MemWriteCyclesCombo{"MemWriteCyclesCombo"};
  ComboBox SWIValListCombo{"SWIValListCombo"};
  ComboBox LabelListCombo{"LabelListCombo"};

  // Builds the instruction set shared by every CPU window and fills the dialog's lists.
  void Initialise();
  int16_t FindOpCode(std::string_view OpCode) const;
  void SetProcessorNo(int16_t CPUNo);
  // The addressing modes the dialog offers for a mnemonic of a group's tab.
  void SetupOperandModes(const std::string& Mnemonic, int Tab);

  void InstTabStripClick();
  void InstructionListClick(int Tab);
  void InstClocksComboClick(int Tab);
  // CLOSE leaves no composed instruction behind.
  void CloseCommandClick() override;

  int16_t MyProcessorNo = -1;
  SimForm* CPUWindow = nullptr;
  int16_t CodeMode = 0;
  std::string NewInstruction;
  int16_t InstructionType = 0;
  int16_t InstBytes = 0;

 private:
  static std::vector<Tab> GroupTabs();
  void FillRegisterLists(int Tab);
};

}  // namespace pentavore
