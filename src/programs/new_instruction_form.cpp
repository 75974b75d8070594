#include "programs/new_instruction_form.h"

#include "compiler/back/system_call_names.h"
#include "cpu/register_file.h"
#include "shell/simulator.h"
#include "shell/window_services.h"

namespace pentavore {
namespace {

constexpr int kDefaultMemoryCycles = 2;  // the position of the item "3"

void FillOneToTen(ComboBox& list) {
  list.Clear();
  for (int item = 1; item <= 10; ++item) list.AddItem(std::to_string(item));
}

}  // namespace

NewInstructionForm::NewInstructionForm(Simulator& sim) : ToolForm(sim, "NewInstructionForm") {
  ScaleWidth = 9000;
  ScaleHeight = 6600;
  BaseAddressText.Caption = "Base Address";
  Add(BaseAddressText).Move(120, 120, 2000, 315);
  Add(LabelTextBox).Move(2280, 120, 2400, 315);
  Add(EnterLabelCommand).Move(4800, 60, 1800, 435);
  Add(InstTabStrip).Move(120, 600, 8760, 375);
  for (int tab = 0; tab < kInstructionGroupCount; ++tab) {
    auto& group = Groups[tab];
    group.InstClocksCombo.Caption = "Exec. Clocks";
    group.SrcRegComboBox.Caption = "Source";
    group.DestRegComboBox.Caption = "Destination";
    Add(group.Page).Move(120, 1020, 8760, 3000);
    Add(group.InstructionList, &group.Page).Move(0, 0, 2400, 3000);
    Add(group.InstClocksCombo, &group.Page).Move(2520, 0, 2000, 315);
    Add(group.SrcRegComboBox, &group.Page).Move(2520, 420, 2000, 315);
    Add(group.DestRegComboBox, &group.Page).Move(2520, 840, 2000, 315);
    group.InstructionList.Click = [this, tab] { InstructionListClick(tab); };
    group.InstClocksCombo.Click = [this, tab] { InstClocksComboClick(tab); };
  }
  MemReadCyclesCombo.Caption = "Memory read cycles";
  MemWriteCyclesCombo.Caption = "Memory write cycles";
  SWIValListCombo.Caption = "SWI";
  LabelListCombo.Caption = "Labels";
  Add(MemReadCyclesCombo).Move(5040, 1020, 2400, 315);
  Add(MemWriteCyclesCombo).Move(5040, 1440, 2400, 315);
  Add(SWIValListCombo).Move(5040, 1860, 3840, 315);
  Add(LabelListCombo).Move(5040, 2280, 2400, 315);
  InstHelpText.MultiLine = true;
  InstHelpText.Locked = true;
  Add(InstHelpText).Move(120, 4200, 8760, 900);
  Add(ApplyCommand).Move(6240, 5880, 1200, 435);
  AddWindowControls(false);
  InstTabStrip.Click = [this] { InstTabStripClick(); };
  Initialise();
}

std::vector<Tab> NewInstructionForm::GroupTabs() {
  std::vector<Tab> tabs;
  for (const auto& group : InstructionGroups) tabs.emplace_back(std::string(group.Caption), std::string(group.Key));
  return tabs;
}

void NewInstructionForm::Initialise() {
  for (auto& group : Groups) FillOneToTen(group.InstClocksCombo);
  FillOneToTen(MemReadCyclesCombo);
  FillOneToTen(MemWriteCyclesCombo);
  MemReadCyclesCombo.SetListIndex(kDefaultMemoryCycles);
  MemWriteCyclesCombo.SetListIndex(kDefaultMemoryCycles);

  BuildInstructionSet(Sim.OpcodeTable);
  for (auto& group : Groups) group.InstructionList.Clear();
  for (const auto& entry : Sim.OpcodeTable.Entries()) Groups.at(entry.Group).InstructionList.AddItem(entry.Mnemonic);
  // Each group, once complete, gets its register lists and its first mnemonic selected.
  for (const int16_t tab : InstructionGroupOrder) {
    FillRegisterLists(tab);
    Groups[tab].InstructionList.SetListIndex(0);
  }

  SWIValListCombo.Clear();
  for (int call = kFirstSystemCall; call <= kLastSystemCall; ++call)
    SWIValListCombo.AddItem(SystemCallExplanation(call));
  SWIValListCombo.SetListIndex(0);
  InstTabStrip.SelectTab(1);
}

void NewInstructionForm::FillRegisterLists(int Tab) {
  for (ComboBox* list : {&Groups[Tab].SrcRegComboBox, &Groups[Tab].DestRegComboBox}) {
    list->Clear();
    for (int16_t r = 0; r < Sim.RegisterCount; ++r) list->AddItem(RegisterName(r));
    list->SetListIndex(0);
  }
}

int16_t NewInstructionForm::FindOpCode(std::string_view OpCode) const { return Sim.OpcodeTable.FindOpCode(OpCode); }

void NewInstructionForm::SetProcessorNo(int16_t CPUNo) {
  MyProcessorNo = CPUNo;
  CPUWindow = Sim.CPUTable.at(CPUNo).CPUWindow;
}

// The operand-mode choices come with the dialog's editing; until then every mode stays offered.
void NewInstructionForm::SetupOperandModes(const std::string&, int) {}

void NewInstructionForm::InstTabStripClick() {
  const int selected = InstTabStrip.SelectedTab();
  SupportModule::HighlightTab(InstTabStrip, selected);
  for (int tab = 0; tab < kInstructionGroupCount; ++tab) Groups[tab].Page.SetVisible(tab == selected - 1);
}

void NewInstructionForm::InstructionListClick(int Tab) {
  const std::string mnemonic = Groups.at(Tab).InstructionList.Text();
  const int16_t opcode = FindOpCode(mnemonic);
  if (opcode < 0) return;
  SetupOperandModes(mnemonic, Tab);
  Groups[Tab].InstClocksCombo.SetListIndex(Sim.OpcodeTable[opcode].ExecuteClocks);
  InstHelpText.SetText(Sim.OpcodeTable[opcode].Description);
}

void NewInstructionForm::InstClocksComboClick(int Tab) {
  const int16_t opcode = FindOpCode(Groups.at(Tab).InstructionList.Text());
  const int clocks = Groups[Tab].InstClocksCombo.ListIndex();
  if (opcode >= 0 && clocks >= 0) Sim.OpcodeTable.SetExecuteClocks(opcode, static_cast<int16_t>(clocks));
}

void NewInstructionForm::CloseCommandClick() {
  NewInstruction.clear();
  Hide();
}

}  // namespace pentavore
