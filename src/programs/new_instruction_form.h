#pragma once
// The instruction dialog of one CPU: composes instruction texts for the program being edited.

#include <array>
#include <cstdint>
#include <string>

#include "cpu/opcode_table.h"
#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

class NewInstructionForm : public ToolForm {
 public:
  explicit NewInstructionForm(Simulator& sim);

  TextBox BaseAddressText{"BaseAddressText", "0"};
  TextBox LabelTextBox{"LabelTextBox"};
  Button EnterLabelCommand{"EnterLabelCommand", "ENTER LABEL -->"};
  Button ApplyCommand{"ApplyCommand", "APPLY"};
  TextBox InstHelpText{"InstHelpText"};
  // One tab and one list of mnemonics per instruction group.
  TabStrip InstTabStrip{"InstTabStrip", GroupTabs()};
  std::array<ListBox, kInstructionGroupCount> InstructionList{
      ListBox{"InstructionList", {}, 0}, ListBox{"InstructionList", {}, 1}, ListBox{"InstructionList", {}, 2},
      ListBox{"InstructionList", {}, 3}, ListBox{"InstructionList", {}, 4}, ListBox{"InstructionList", {}, 5},
      ListBox{"InstructionList", {}, 6}};

  // Builds the instruction set shared by every CPU window.
  void Initialise();
  void SetProcessorNo(int16_t CPUNo);
  void InstTabStripClick();
  void InstructionListClick(int Group);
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
};

}  // namespace pentavore
