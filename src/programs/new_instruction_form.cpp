// The instruction dialog's window: its pages, lists, the operand kinds and modes each
// mnemonic admits, and the label and system-call lists.

#include "programs/new_instruction_form.h"

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/back/system_call_names.h"
#include "cpu/instruction_encoding.h"
#include "cpu/register_file.h"
#include "programs/operand_mode_table.h"
#include "shell/window_services.h"

namespace pentavore {
namespace {

constexpr int kDefaultMemoryCycles = 2;  // the position of the entry "3"
// Counts from 0, as an index into Groups; TabStrip1 counts from 1, so this page is the strip's tab
// 3.
constexpr int kControlTransferTab = 2;
// Must equal the number of names PutSpecialRegistersOnTop adds, because TidyRegisterList takes
// this many entries off the top again.
constexpr int kSpecialRegisterCount = 3;
constexpr int kOptionHeight = 255;
constexpr int kBoxHeight = 315;

// Looked up by a group's number in GroupTabs, not by its place in InstructionGroups, so the order
// here has to follow the group numbers.
constexpr std::array<const char*, kInstructionGroupCount> kGroupToolTips{
    "Data transfer operations instruction group", "Arithmetic operations instruction group",
    "Control transfer operations instruction group", "Comparison operations instruction group",
    "Input/output operations instruction group", "Logical operations instruction group",
    "Miscellaneous operations instruction group"};

// An entry's position is one less than the number it shows: position 2 reads "3". Code that stores
// or sets a list index works with the position, not with the number the user sees.
void FillOneToTen(ComboBox& List) {
  List.Clear();
  for (int item = 1; item <= 10; ++item) List.AddItem(std::to_string(item));
}

// A list filled again with Items, none of them selected.
void RefillList(ComboBox& List, const std::vector<std::string>& Items) {
  // The list is emptied before Items is read, so Items must not refer to the list's own entries.
  // The callers build a separate vector first.
  List.Clear();
  for (const auto& item : Items) List.AddItem(item);
}

}  // namespace

// Prefix keeps the names of the two sides of a page apart, as in "SrcValTextBox" and
// "DestValTextBox". The same names come back on each page, where Tab tells them apart.
OperandSide::OperandSide(const std::string& Prefix, const std::string& FrameName, const std::string& Caption, int Tab)
    : OperandFrame(FrameName, Caption, Tab),
      ValOptionButton(Prefix + "ValOptionButton", "Value", Tab),
      ValTextBox(Prefix + "ValTextBox", "", Tab),
      RegOptionButton(Prefix + "RegOptionButton", "Register", Tab),
      RegComboBox(Prefix + "RegComboBox", {}, Tab),
      ValAddrModeFrame(Prefix + "ValAddrModeFrame", "Value mode", Tab),
      LiteralValOption(Prefix + "LiteralValOption", "Literal Value", Tab),
      DirectMemOption(Prefix + "DirectMemOption", "Direct Mem", Tab),
      IndirectMemOption(Prefix + "IndirectMemOption", "Indirect Mem", Tab),
      RelDirectMemOption(Prefix + "RelDirectMemOption", "Rel Direct Mem", Tab),
      RegAddrModeFrame(Prefix + "RegAddrModeFrame", "Register mode", Tab),
      RegDirectOption(Prefix + "RegDirectOption", "Reg Direct", Tab),
      RelRegDirectOption(Prefix + "RelRegDirectOption", "Rel Reg Direct", Tab),
      RegIndirectOption(Prefix + "RegIndirectOption", "Reg Indirect", Tab),
      RelRegIndirectOption(Prefix + "RelRegIndirectOption", "Rel Reg Indirect", Tab),
      RegDirectionFrame(Prefix + "RegDirectionFrame", "", Tab),
      RegUp(Prefix + "RegUp", "Up", Tab),
      RegDown(Prefix + "RegDown", "Down", Tab) {}

// The order is a contract: four value modes, then four register modes. DeclareSide picks the frame
// and the height from the position, and ApplySideMask pairs option k with character k of the
// side's mask, so position 5 is "Rel Reg Direct" in both. The pointers lead into this object and
// hold only while it stays in place.
std::array<OptionButton*, kModeOptions> OperandSide::ModeOptions() {
  return {&LiteralValOption, &DirectMemOption,    &IndirectMemOption, &RelDirectMemOption,
          &RegDirectOption,  &RelRegDirectOption, &RegIndirectOption, &RelRegIndirectOption};
}

InstructionGroupPage::InstructionGroupPage(int Tab)
    : InstructionsFrame("InstructionsFrame", Tab),
      OpCodeLabel("OpCodeLabel", "Op Code", Tab),
      InstructionList("InstructionList", {}, Tab),
      InstClocksCombo("InstClocksCombo", {}, Tab),
      Source("Src", "SourceFrame", "Source Operand", Tab),
      Destination("Dest", "DestinationFrame", "Destination Operand", Tab) {}

// Works in a fixed order: controls are placed, handlers attached, lists filled, and then the first
// page is shown. Initialise comes after the handlers because its closing selections rely on
// InstructionListClick to set up the operand modes.
NewInstructionForm::NewInstructionForm(Simulator& sim) : ToolForm(sim, "NewInstructionForm") {
  ScaleWidth = 9600;
  ScaleHeight = 6840;
  Resizable = false;
  BaseAddressText.Caption = "Base address";
  BaseAddressText.Locked = true;
  LabelTextBox.Caption = "Label";
  Add(BaseAddressText).Move(120, 120, 2280, kBoxHeight);
  Add(LabelTextBox).Move(2520, 120, 2760, kBoxHeight);
  Add(EnterLabelCommand).Move(5400, 90, 1800, 375);
  Add(TabStrip1).Move(120, 600, 9360, 375);
  // The pages come before the label list, the SWI list and the prediction box, since those three
  // are placed inside the source frame of the control transfer page.
  for (int tab = 0; tab < kInstructionGroupCount; ++tab) DeclarePage(Groups[tab], tab);
  OperandSide& jumps = Groups[kControlTransferTab].Source;
  LabelListCombo.Caption = "Labels";
  SWIValListCombo.Caption = "SWI";
  Add(LabelListCombo, &jumps.OperandFrame).Move(120, 3120, 3420, kBoxHeight);
  Add(SWIValListCombo, &jumps.OperandFrame).Move(120, 3540, 3420, kBoxHeight);
  PredictTakenCheck.ToolTipText = "The jump is predicted taken: & before its target";
  Add(PredictTakenCheck, &jumps.OperandFrame).Move(120, 3960, 3420, kOptionHeight);
  InstHelpText.MultiLine = true;
  InstHelpText.Locked = true;
  Add(InstHelpText).Move(120, 5580, 9360, 540);
  MemReadCyclesCombo.Caption = "Memory read cycles";
  MemWriteCyclesCombo.Caption = "Memory write cycles";
  Add(MemReadCyclesCombo).Move(120, 6300, 2880, kBoxHeight);
  Add(MemWriteCyclesCombo).Move(3120, 6300, 2880, kBoxHeight);
  Add(ApplyCommand).Move(6840, 6240, 1200, 435);
  Add(CancelCommandButton).Move(8160, 6240, 1200, 435);

  TabStrip1.Click = [this] { TabStrip1Click(); };
  LabelListCombo.Click = [this] { LabelListComboClick(); };
  SWIValListCombo.Click = [this] { SWIValListComboClick(); };
  ApplyCommand.Click = [this] { ApplyCommandClick(); };
  EnterLabelCommand.Click = [this] { EnterLabelCommandClick(); };
  CancelCommandButton.Click = [this] { CancelCommandButtonClick(); };
  // Hiding raises the same event, so Visible() is tested to refresh the apply button's caption on
  // showing alone.
  Subscribe([this](Event what) {
    if (what == Event::Visibility && Visible()) FormActivate();
  });

  // Load.
  LabelEntryInProgress = false;
  Initialise();
  // Set before the strip is turned to tab 1, so that a click raised by SelectTab finds group 0
  // already current and SelectInstructionTab returns at once.
  CurrentTab = 0;
  CodeMode = 0;
  SupportModule::HighlightTab(TabStrip1, 1);
  TabStrip1.SelectTab(1);
  for (int tab = 0; tab < kInstructionGroupCount; ++tab) {
    Groups[tab].InstructionsFrame.SetVisible(tab == 0);
    // Takes back the operand choice that Initialise made on the source side. Page 0 gets its
    // choice again from SetupOperandModes below, the other pages when SelectInstructionTab turns
    // to them.
    Groups[tab].Source.ValOptionButton.SetValue(false);
    Groups[tab].Source.RegOptionButton.SetValue(false);
  }
  SetupOperandModes(Groups[0].InstructionList.Text(), 0);
  DialogDemoRunning = false;
}

std::vector<Tab> NewInstructionForm::GroupTabs() {
  std::vector<Tab> tabs;
  for (const auto& group : InstructionGroups)
    tabs.emplace_back(std::string(group.Caption), std::string(group.Key), kGroupToolTips[group.Group]);
  return tabs;
}

// Every page holds the same controls at the same places.
void NewInstructionForm::DeclarePage(InstructionGroupPage& Page, int Tab) {
  // The pages lie on the same rectangle, so just one InstructionsFrame may be visible at a time.
  // The constructor starts with page 0, and SelectInstructionTab hides the old frame as it shows
  // the new one.
  Add(Page.InstructionsFrame).Move(120, 990, 9360, 4500);
  Add(Page.OpCodeLabel, &Page.InstructionsFrame).Move(0, 0, 1800, 240);
  Add(Page.InstructionList, &Page.InstructionsFrame).Move(0, 270, 1800, 3690);
  Page.InstClocksCombo.Caption = "Exec. Clocks";
  Add(Page.InstClocksCombo, &Page.InstructionsFrame).Move(0, 4080, 1800, kBoxHeight);
  Add(Page.Source.OperandFrame, &Page.InstructionsFrame).Move(1920, 0, 3660, 4500);
  DeclareSide(Page.Source);
  Add(Page.Destination.OperandFrame, &Page.InstructionsFrame).Move(5700, 0, 3660, 4500);
  DeclareSide(Page.Destination);
  // Tab is captured by value and is the index into Groups by which the handler finds its page
  // again.
  Page.InstructionList.Click = [this, Tab] { InstructionListClick(Tab); };
  Page.InstClocksCombo.Click = [this, Tab] { InstClocksComboClick(Tab); };
  BindSide(Page.Source);
  BindSide(Page.Destination);
}

void NewInstructionForm::DeclareSide(OperandSide& Side) {
  Frame& frame = Side.OperandFrame;
  Add(Side.ValOptionButton, &frame).Move(120, 300, 1080, kOptionHeight);
  Add(Side.ValTextBox, &frame).Move(1260, 270, 2280, kBoxHeight);
  Add(Side.RegOptionButton, &frame).Move(120, 690, 1080, kOptionHeight);
  Add(Side.RegComboBox, &frame).Move(1260, 660, 2280, kBoxHeight);
  Add(Side.ValAddrModeFrame, &frame).Move(120, 1080, 1680, 1320);
  Add(Side.RegAddrModeFrame, &frame).Move(1860, 1080, 1680, 1320);
  const auto options = Side.ModeOptions();
  // The value modes go into the left frame and the register modes into the right one, each counted
  // from its own top. For k = 6 the frame is RegAddrModeFrame and the height 240 + 2 * 255 = 750.
  for (int k = 0; k < kModeOptions; ++k) {
    Frame& modes = k < 4 ? Side.ValAddrModeFrame : Side.RegAddrModeFrame;
    Add(*options[k], &modes).Move(120, 240 + (k % 4) * kOptionHeight, 1500, kOptionHeight);
  }
  Add(Side.RegDirectionFrame, &frame).Move(1860, 2460, 1680, 540);
  Add(Side.RegUp, &Side.RegDirectionFrame).Move(120, 180, 720, kOptionHeight);
  Add(Side.RegDown, &Side.RegDirectionFrame).Move(840, 180, 780, kOptionHeight);
  // Starting choices. ApplySideMask later replaces the two mode choices, but it merely enables or
  // disables Up and Down, so the direction picked stays from one mnemonic to the next.
  Side.LiteralValOption.SetValue(true);
  Side.RegDirectOption.SetValue(true);
  Side.RegDown.SetValue(true);
}

// The handlers hold a reference to Side, so it must stay at its address for as long as its buttons
// can be clicked.
void NewInstructionForm::BindSide(OperandSide& Side) {
  Side.ValOptionButton.Click = [this, &Side] { ValOptionButtonClick(Side); };
  Side.RegOptionButton.Click = [this, &Side] { RegOptionButtonClick(Side); };
}

// ---------------------------------------------------------------------------
// The instruction set and the lists

void NewInstructionForm::Initialise() {
  // While this is set, the label and SWI handlers leave the value box alone. Without it, selecting
  // the first system call below would count as a user's choice and write its number there.
  FillingLists_ = true;
  for (auto& page : Groups) FillOneToTen(page.InstClocksCombo);
  FillOneToTen(MemReadCyclesCombo);
  FillOneToTen(MemWriteCyclesCombo);
  MemReadCyclesCombo.SetListIndex(kDefaultMemoryCycles);
  MemWriteCyclesCombo.SetListIndex(kDefaultMemoryCycles);

  // The table has to be built first: the mnemonic lists are filled from its entries, and each
  // entry's Group decides the page it goes to.
  BuildInstructionSet(Sim.OpcodeTable);
  for (auto& page : Groups) page.InstructionList.Clear();
  for (const auto& entry : Sim.OpcodeTable.Entries()) Groups.at(entry.Group).InstructionList.AddItem(entry.Mnemonic);
  // The register lists must be complete before the mnemonics are selected at the end, because
  // SetupOperandModes may put the special registers on top of them.
  for (int tab = 0; tab < kInstructionGroupCount; ++tab) FillRegisterLists(tab);
  SWIValListCombo.Clear();
  // The calls are added in number order without gaps, which lets SWIValListComboClick turn a
  // position back into a call number by adding kFirstSystemCall.
  for (int call = kFirstSystemCall; call <= kLastSystemCall; ++call)
    SWIValListCombo.AddItem(SystemCallExplanation(call));
  SWIValListCombo.SetListIndex(0);
  FillingLists_ = false;
  // Each page's first mnemonic, with the operand modes it admits.
  for (auto& page : Groups) page.InstructionList.SetListIndex(0);
}

// Leaves exactly RegisterCount entries, with a register's number as its position. TidyRegisterList
// recognises an extended list by its greater length, and with SP, SR and PC on top register 0
// moves to position 3.
void NewInstructionForm::FillRegisterLists(int Tab) {
  for (ComboBox* list : {&Groups[Tab].Source.RegComboBox, &Groups[Tab].Destination.RegComboBox}) {
    list->Clear();
    for (int16_t r = 0; r < Sim.RegisterCount; ++r) list->AddItem(RegisterName(r));
    list->SetListIndex(0);
  }
}

int16_t NewInstructionForm::FindOpCode(std::string_view Mnemonic) const { return Sim.OpcodeTable.FindOpCode(Mnemonic); }

// Has to run before AssembleInstruction, which reads the decoding context from CPUWindow and
// writes the decoded result into it. The at() call throws for a number outside the CPU table.
void NewInstructionForm::SetProcessorNo(int16_t CPUNo) {
  CPUNumber = CPUNo;
  CPUWindow = Sim.CPUTable.at(CPUNo).CPUWindow;
}

void NewInstructionForm::AssembleInstruction(const std::string& Instruction, int16_t& Bytes,
                                             std::vector<uint8_t>& InstData) {
  // The namespace is spelled out because the plain name would find this member function, which
  // takes other arguments, instead of the free function.
  pentavore::AssembleInstruction(Instruction, Bytes, InstData, CPUWindow->Decoded, CPUWindow->DecodingContext());
}

// ---------------------------------------------------------------------------
// Pages and mnemonics

void NewInstructionForm::SelectInstructionTab(int16_t Group) {
  if (Group == CurrentTab || Group < 0 || Group >= kInstructionGroupCount) return;
  Groups[CurrentTab].InstructionsFrame.SetVisible(false);
  Groups[Group].InstructionsFrame.SetVisible(true);
  CurrentTab = Group;
  SupportModule::HighlightTab(TabStrip1, Group + 1);
  SetupOperandModes(Groups[Group].InstructionList.Text(), Group);
}

void NewInstructionForm::TabStrip1Click() { SelectInstructionTab(static_cast<int16_t>(TabStrip1.SelectedTab() - 1)); }

void NewInstructionForm::InstructionListClick(int Tab) {
  const std::string mnemonic = Groups.at(Tab).InstructionList.Text();
  const int16_t opcode = FindOpCode(mnemonic);
  if (opcode < 0) return;
  SetupOperandModes(mnemonic, Tab);
  // ExecuteClocks is kept as a list position: a stored 0 selects the entry "1" and a stored 4 the
  // entry "5". InstClocksComboClick stores the position in the same way, so the two must change
  // together.
  Groups[Tab].InstClocksCombo.SetListIndex(Sim.OpcodeTable[opcode].ExecuteClocks);
}

// The clocks hold for the mnemonic on every CPU: there is one instruction set.
void NewInstructionForm::InstClocksComboClick(int Tab) {
  const int16_t opcode = FindOpCode(Groups.at(Tab).InstructionList.Text());
  const int clocks = Groups[Tab].InstClocksCombo.ListIndex();
  if (opcode >= 0 && clocks >= 0) Sim.OpcodeTable.SetExecuteClocks(opcode, static_cast<int16_t>(clocks));
}

// Fits the page to a mnemonic: the register lists go back to their plain form, the format class
// supplies the modes allowed, and the jump controls follow from the result. An unknown mnemonic
// changes nothing. A format class without an entry in the mode table leaves the operand options as
// they were.
void NewInstructionForm::SetupOperandModes(const std::string& Mnemonic, int Tab) {
  const int16_t opcode = FindOpCode(Mnemonic);
  if (opcode < 0) return;
  const OpcodeEntry& entry = Sim.OpcodeTable[opcode];
  InstructionGroupPage& page = Groups.at(Tab);
  // Must come before the special registers are added; two such mnemonics in a row would otherwise
  // put SP, SR and PC in the list twice.
  TidyRegisterList(page.Source.RegComboBox);
  TidyRegisterList(page.Destination.RegComboBox);
  if (const OperandModeChoices* choices = OperandModesOf(entry.FormatClass)) {
    if (choices->SpecialSourceRegisters) PutSpecialRegistersOnTop(page.Source.RegComboBox);
    if (choices->SpecialDestinationRegisters) PutSpecialRegistersOnTop(page.Destination.RegComboBox);
    ApplyOperandModeMask(Tab, choices->SourceValue, choices->SourceRegister, choices->DestinationValue,
                         choices->DestinationRegister, choices->Mask);
  }
  if (Tab == kControlTransferTab) {
    SWIValListCombo.SetVisible(Mnemonic == "SWI");
    PredictTakenCheck.SetVisible(entry.JumpKind == static_cast<int16_t>(JumpKindType::Conditional));
    // Depends on the mask applied above, which decides whether the "Value" button is enabled. A
    // jump that takes no value as its source gets no label list.
    LabelListCombo.SetVisible(entry.JumpKind >= 1 && page.Source.ValOptionButton.Enabled());
    // The label the list shows is the jump's target: a value box that holds no number of
    // the user's own takes it.
    TextBox& value = page.Source.ValTextBox;
    // With L2 selected in the list, an empty box or "$L1" becomes "$L2", while "25" stays. The
    // test for empty comes first because front() needs at least one character.
    if (LabelListCombo.Visible() && LabelListCombo.ListIndex() >= 0 &&
        (value.Text().empty() || value.Text().front() == '$'))
      value.SetText("$" + LabelListCombo.Text());
  }
  InstHelpText.SetText(Mnemonic + ": " + entry.Description);
}

// SP, SR and PC at the top of a list come out again before another mnemonic is set up.
void NewInstructionForm::TidyRegisterList(ComboBox& List) {
  // More entries than registers means the special ones are on top: with 32 registers the list has
  // 35, and the last 32 are kept. A plain list returns here untouched, so the register chosen in
  // it survives a change of mnemonic.
  if (List.ListCount() <= Sim.RegisterCount) return;
  RefillList(List, {List.List().begin() + kSpecialRegisterCount, List.List().end()});
  List.SetListIndex(0);
}

// Adds the three names without looking for them, so the list must have been through
// TidyRegisterList. The entries are copied before RefillList clears the list, and SP ends up
// selected.
void NewInstructionForm::PutSpecialRegistersOnTop(ComboBox& List) {
  std::vector<std::string> items{"SP", "SR", "PC"};
  items.insert(items.end(), List.List().begin(), List.List().end());
  RefillList(List, items);
  List.SetListIndex(0);
}

// Mask has one '0' or '1' for each mode option, the source side's first and the destination side's
// after them, in the order of ModeOptions. It must be full length: ApplySideMask indexes its half
// without a bounds check.
void NewInstructionForm::ApplyOperandModeMask(int Tab, bool SourceValue, bool SourceRegister, bool DestinationValue,
                                              bool DestinationRegister, std::string_view Mask) {
  InstructionGroupPage& page = Groups.at(Tab);
  page.Source.OperandFrame.SetEnabled(SourceValue || SourceRegister);
  page.Destination.OperandFrame.SetEnabled(DestinationValue || DestinationRegister);
  ApplySideMask(page.Source, SourceValue, SourceRegister, Mask.substr(0, kModeOptions));
  ApplySideMask(page.Destination, DestinationValue, DestinationRegister, Mask.substr(kModeOptions, kModeOptions));
}

// Each group of four options is set from its last to its first, so the first allowed one
// ends up selected; the operand's "Value" side is chosen when allowed, else "Register".
void NewInstructionForm::ApplySideMask(OperandSide& Side, bool Value, bool Register, std::string_view Mask) {
  const auto options = Side.ModeOptions();
  const auto setGroup = [&](int First) {
    // For the group "0110" option 3 is switched off, option 2 is selected, option 1 then takes the
    // selection from it, and option 0 is switched off. Option 1, the first allowed, remains.
    for (int k = First + 3; k >= First; --k) {
      const bool allowed = Mask[k] == '1';
      options[k]->SetEnabled(allowed);
      options[k]->SetValue(allowed);
    }
  };
  Side.ValOptionButton.SetEnabled(Value);
  Side.ValTextBox.SetEnabled(Value);
  setGroup(0);
  Side.RegOptionButton.SetEnabled(Register);
  // Where both kinds are allowed, "Value" is chosen below, so the register list waits until
  // RegOptionButtonClick enables it.
  Side.RegComboBox.SetEnabled(Register && !Value);
  setGroup(4);
  // Up and Down have a meaning only with a relative register mode, so they are enabled when the
  // mask allows at least one of the two.
  const bool relative = Side.RelRegDirectOption.Enabled() || Side.RelRegIndirectOption.Enabled();
  Side.RegUp.SetEnabled(relative);
  Side.RegDown.SetEnabled(relative);
  if (Value) {
    Side.ValOptionButton.SetValue(true);
  } else if (Register) {
    Side.RegOptionButton.SetValue(true);
  } else {
    // The mnemonic has no such operand, so neither button may keep a choice from the mnemonic
    // before.
    Side.ValOptionButton.SetValue(false);
    Side.RegOptionButton.SetValue(false);
  }
}

// Together with RegOptionButtonClick this keeps one of the two inputs enabled at a time. The other
// is disabled but not cleared, so its content is there again when the user switches back.
void NewInstructionForm::ValOptionButtonClick(OperandSide& Side) {
  Side.RegComboBox.SetEnabled(false);
  Side.ValTextBox.SetEnabled(true);
}

void NewInstructionForm::RegOptionButtonClick(OperandSide& Side) {
  Side.RegComboBox.SetEnabled(true);
  Side.ValTextBox.SetEnabled(false);
}

// ---------------------------------------------------------------------------
// The label and system-call lists

void NewInstructionForm::LabelListComboClick() {
  if (LabelEntryInProgress || FillingLists_ || LabelListCombo.ListIndex() < 0) return;
  // The "$" marks the text as a label, which is how SetupOperandModes later tells it from a number
  // the user typed.
  Groups[CurrentTab].Source.ValTextBox.SetText("$" + LabelListCombo.Text());
}

void NewInstructionForm::SWIValListComboClick() {
  if (FillingLists_ || SWIValListCombo.ListIndex() < 0) return;
  Groups[CurrentTab].Source.ValTextBox.SetText(std::to_string(SWIValListCombo.ListIndex() + kFirstSystemCall));
}

void NewInstructionForm::ClearLabelList() { LabelListCombo.Clear(); }

void NewInstructionForm::AppendLabel(std::string_view LabelText) {
  LabelListCombo.AddItem(std::string(LabelText));
  // The open dialog keeps showing the row it follows (a program chosen in the list follows
  // its PC row before its labels come in).
  const bool filling = FillingLists_;
  // The flag is raised on top of its earlier value and then put back, so a caller that is already
  // filling lists keeps its protection. When no row is being followed, selecting the new label may
  // also place it in the value box.
  FillingLists_ = filling || (Visible() && FollowingRow_);
  LabelListCombo.SetListIndex(LabelListCombo.ListCount() - 1);
  FillingLists_ = filling;
}

// The entries after it move up; the selected entry stays selected unless it went.
void NewInstructionForm::RemoveLabel(std::string_view LabelText) {
  std::vector<std::string> items = LabelListCombo.List();
  const auto entry = std::find(items.begin(), items.end(), LabelText);
  if (entry == items.end()) return;
  const int removed = static_cast<int>(entry - items.begin());
  int selected = LabelListCombo.ListIndex();
  // With entry 4 selected, removing entry 2 gives 3, removing entry 6 leaves 4, and removing entry
  // 4 itself gives -1, no selection.
  selected = selected == removed ? -1 : (selected > removed ? selected - 1 : selected);
  items.erase(entry);
  // Selecting the old entry again is not a user's choice, so LabelListComboClick must not
  // overwrite the value box with it.
  FillingLists_ = true;
  RefillList(LabelListCombo, items);
  LabelListCombo.SetListIndex(selected);
  FillingLists_ = false;
}

// ---------------------------------------------------------------------------
// Showing and closing

void NewInstructionForm::FormActivate() {
  static constexpr std::array<const char*, 5> kApplyCaptions{"NEW", "INSERT", "INSERT", "EDIT", "CLOSE"};
  if (CodeMode >= 0 && CodeMode < static_cast<int16_t>(kApplyCaptions.size()))
    ApplyCommand.SetCaption(kApplyCaptions[CodeMode]);
}

void NewInstructionForm::ShowDialog() {
  FollowingRow_ = false;
  FormActivate();
  Show();
  Sim.Host().BringToForeground(*this);
  // Comes last because the walkthrough stops unless the dialog is visible. It may also hide the
  // dialog before it returns, so nothing after this call could count on an open window.
  ContinueCPUWindowDemo();
}

// However the window is closed, it is only hidden, and the CPU window sees no instruction.
void NewInstructionForm::CancelCommandButtonClick() {
  NewInstruction.clear();
  FollowingRow_ = false;
  Hide();
}

}  // namespace pentavore
