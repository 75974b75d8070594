#include "programs/new_instruction_form.h"

#include "shell/simulator.h"
#include "shell/window_services.h"

namespace pentavore {

NewInstructionForm::NewInstructionForm(Simulator& sim) : ToolForm(sim, "NewInstructionForm") {
  ScaleWidth = 9000;
  ScaleHeight = 6000;
  Add(BaseAddressText).Move(120, 120, 1200, 315);
  BaseAddressText.Caption = "Base Address";
  Add(LabelTextBox).Move(1440, 120, 2400, 315);
  Add(EnterLabelCommand).Move(3960, 120, 1800, 435);
  Add(InstTabStrip).Move(120, 600, 8760, 375);
  for (int group = 0; group < kInstructionGroupCount; ++group) {
    Add(InstructionList[group]).Move(120, 1020, 2400, 3000);
    InstructionList[group].Click = [this, group] { InstructionListClick(group); };
  }
  InstTabStrip.Click = [this] { InstTabStripClick(); };
  Add(InstHelpText).Move(120, 4200, 8760, 900);
  InstHelpText.MultiLine = true;
  InstHelpText.Locked = true;
  Add(ApplyCommand).Move(6240, 5280, 1200, 435);
  AddWindowControls(false);
  Initialise();
}

std::vector<Tab> NewInstructionForm::GroupTabs() {
  std::vector<Tab> tabs;
  for (const auto& group : InstructionGroups) tabs.emplace_back(std::string(group.Caption), std::string(group.Key));
  return tabs;
}

// Builds the instruction set shared by every CPU window and lists each group's mnemonics
// in opcode order under its tab.
void NewInstructionForm::Initialise() {
  BuildInstructionSet(Sim.OpcodeTable);
  for (auto& list : InstructionList) list.Clear();
  for (const auto& entry : Sim.OpcodeTable.Entries()) InstructionList.at(entry.Group).AddItem(entry.Mnemonic);
  InstTabStrip.SelectTab(1);
}

void NewInstructionForm::InstTabStripClick() {
  const int selected = InstTabStrip.SelectedTab();
  SupportModule::HighlightTab(InstTabStrip, selected);
  for (int group = 0; group < kInstructionGroupCount; ++group) InstructionList[group].SetVisible(group == selected - 1);
}

void NewInstructionForm::InstructionListClick(int Group) {
  const int16_t opcode = Sim.OpcodeTable.FindOpCode(InstructionList.at(Group).Text());
  if (opcode >= 0) InstHelpText.SetText(std::string(Sim.OpcodeTable[opcode].Description));
}

void NewInstructionForm::CloseCommandClick() {
  NewInstruction.clear();
  Hide();
}

void NewInstructionForm::SetProcessorNo(int16_t CPUNo) {
  MyProcessorNo = CPUNo;
  CPUWindow = Sim.CPUTable.at(CPUNo).CPUWindow;
}

}  // namespace pentavore
