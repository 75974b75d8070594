/*
 * Fills the PCB window from one process record: the text comes from PCBText::PCBInfoText, the
 * saved stack and registers go into two list views. The constructor lays out the controls and
 * makes the register rows, which DisplayPCBInfo later overwrites in place. DisplayPCBInfo also
 * reads the chain buttons' enabled state and tags, so these must be set before it runs. The
 * buttons step through OpenNeighbour, which finds the OS window again from a stored CPU number
 * instead of keeping a pointer to it.
 */
#include "os/monitor/pcb_form.h"

#include <algorithm>
#include <cstdlib>

#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "programs/process_table.h"
#include "shell/list_view_values.h"

namespace pentavore {
namespace {

constexpr uint32_t kPCBTextBackColour = 0xC0FFFF;
constexpr double kPCBTextFontSize = 9.75;
constexpr int kFrameTop = 60, kFrameHeight = 6420;
constexpr int kButtonTop = 6600, kButtonWidth = 1620, kButtonHeight = 555;

// "R" and the register number in at least two digits.
std::string RegisterRowText(int Number) {
  const std::string digits = std::to_string(Number);
  // 7 gives "R07", 12 gives "R12" and 100 gives "R100". The size test is needed because the
  // subtraction is unsigned: 2 - 3 would wrap to a huge count of zeros.
  return "R" + std::string(digits.size() < 2 ? 2 - digits.size() : 0, '0') + digits;
}

}  // namespace

PCBForm::PCBForm(Simulator& sim) : ToolForm(sim, "PCBForm") {
  SetCaption("Process Control Block (PCB)");
  Resizable = false;
  DeclareControls();
  AddRegisterRows();
  PreviousPCBCommand.Click = [this] { PreviousPCBCommandClick(); };
  NextPCBCommand.Click = [this] { NextPCBCommandClick(); };
  RegSetListView.ColumnClick = [this](int Column) {
    SupportModule::ToggleHexColumn(Sim, Column, "REGVALUE", RegSetListView);
  };
  StackListView.ColumnClick = [this](int Column) {
    SupportModule::ToggleHexColumn(Sim, Column, "STACKVALUE", StackListView);
  };
  RegSetListView.ItemCheck = [this](int Row) { UndoCheck(RegSetListView, Row); };
  StackListView.ItemCheck = [this](int Row) { UndoCheck(StackListView, Row); };
}

// The PCB text with its buttons on the left; the stack and the registers to its right, so
// that narrowing the window to the stack frame's left edge leaves the text alone.
void PCBForm::DeclareControls() {
  // The widths add up with gaps of 120: the text frame ends at 5280 and the stack frame starts at
  // 5400, the registers end at 11055. Moving a frame means keeping StackFrame.Left clear of the
  // text, since DisplayPCBInfo cuts the window there.
  ScaleWidth = 11175;
  ScaleHeight = kButtonTop + kButtonHeight + 120;
  Add(PCBInfoFrame).Move(120, kFrameTop, 5160, kFrameHeight);
  Add(PCBInfoTextBox, &PCBInfoFrame).Move(120, 240, 4920, kFrameHeight - 360);
  PCBInfoTextBox.MultiLine = true;
  PCBInfoTextBox.Locked = true;
  PCBInfoTextBox.SetFontFace("Courier New", true, false);
  PCBInfoTextBox.SetFontSize(kPCBTextFontSize);
  PCBInfoTextBox.SetBackColour(kPCBTextBackColour);
  Add(PreviousPCBCommand).Move(120, kButtonTop, kButtonWidth, kButtonHeight);
  Add(NextPCBCommand).Move(1890, kButtonTop, kButtonWidth, kButtonHeight);
  Add(CloseCommand).Move(3660, kButtonTop, kButtonWidth, kButtonHeight);
  // A disabled button stands for "no neighbour": DisplayPCBInfo then leaves that neighbour's line
  // out of the text.
  PreviousPCBCommand.SetEnabled(false);
  NextPCBCommand.SetEnabled(false);
  Add(StackFrame).Move(5400, kFrameTop, 1815, kFrameHeight);
  Add(StackListView, &StackFrame).Move(120, 240, 1575, kFrameHeight - 360);
  StackListView.CheckBoxes = true;
  Add(RegSetFrame).Move(7335, kFrameTop, 3720, kFrameHeight);
  Add(RegSetListView, &RegSetFrame).Move(120, 240, 3480, kFrameHeight - 360);
  RegSetListView.CheckBoxes = true;
}

void PCBForm::AddRegisterRows() {
  // Row n stands for register n. FillRegisterList relies on this, as it writes cells by row number
  // and adds no rows.
  for (int n = 0; n < Sim.RegisterCount; ++n) {
    const int row = RegSetListView.AddItem(RegisterRowText(n));
    RegSetListView.SetCell(row, "REGVALUE", "0");
  }
}

OSUserForm* PCBForm::OSUserFrm() const {
  // OSNo_ is -1 until SetOSUserFrm has run, and the test must come before the cast, which would
  // turn -1 into a huge index. The result can still be null when the CPU has no OS window.
  if (OSNo_ < 0 || OSNo_ >= kMaxCPUs) return nullptr;
  return Sim.CPUTable[static_cast<size_t>(OSNo_)].OSWindow;
}

void PCBForm::SetOSUserFrm(const OSUserForm& OSWindow) { OSNo_ = OSWindow.ProcessorNo; }

void PCBForm::DisplayPCBInfo(int16_t PIndex, int16_t OSNo, std::optional<int16_t> CPUNo) {
  // An index outside the table leaves the window as it was.
  if (PIndex < 0 || PIndex >= ProcessTableSize(Sim.ProcessTable)) return;
  const ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(PIndex)];
  const bool running = record.ProcessState == ProcessStates::Running;
  ShowContextLists(!running);
  if (running) Resize(StackFrame.Left, ScaleHeight);

  PCBText::PCBTextContext context;
  context.OSNo = OSNo;
  context.CPUNo = CPUNo;
  context.ShownPid = OSUserForm::GlobalToLocalPid(PIndex);
  context.ShownParentPid = OSUserForm::GlobalToLocalPid(record.ParentIndex);
  // The tag is copied into the text as it stands, and OpenNeighbour reads the same tag as an index
  // into the process table.
  if (PreviousPCBCommand.Enabled()) context.PreviousPid = PreviousPCBCommand.Tag();
  if (NextPCBCommand.Enabled()) context.NextPid = NextPCBCommand.Tag();
  PCBInfoTextBox.SetText(PCBText::PCBInfoText(record, context));
  FillStackList(record);
  FillRegisterList(record);
}

void PCBForm::ShowContextLists(bool Shown) {
  for (Frame* frame : {&StackFrame, &RegSetFrame}) frame->SetEnabled(Shown);
  for (ListView* list : {&StackListView, &RegSetListView}) list->SetVisible(Shown);
}

// The top of the stack comes first.
void PCBForm::FillStackList(const ProcessRecord& Record) {
  StackListView.Clear();
  // The clamp keeps the loop inside the fixed array whatever the record holds. PCBInfoText prints
  // the unclamped depth as the SP register, so the two can differ.
  const int depth = std::clamp<int>(Record.SavedStackDepth, 0, kSavedStackEntries);
  for (int i = 0; i < depth; ++i) {
    const SavedStackEntry& entry = Record.SavedStack[static_cast<size_t>(i)];
    StackListView.SetChecked(StackListView.AddItem(std::to_string(entry.Value)), entry.Checked);
  }
}

// A register beyond the record's saved set (the set grew after the record was made) shows 0.
void PCBForm::FillRegisterList(const ProcessRecord& Record) {
  // The loop runs over the rows, so saved registers beyond the last row are not shown.
  for (int n = 0; n < RegSetListView.Count(); ++n) {
    const SavedRegisterEntry saved =
        n < static_cast<int>(Record.SavedRegisters.size()) ? Record.SavedRegisters[static_cast<size_t>(n)]
                                                            : SavedRegisterEntry{};
    RegSetListView.SetChecked(n, saved.WatchOn);
    RegSetListView.SetCell(n, "REGVALUE", std::to_string(saved.Value));
    RegSetListView.SetCell(n, "WCONDITION", saved.WatchRule);
    RegSetListView.SetCell(n, "WVALUE", saved.WatchValue);
    RegSetListView.SetCell(n, "GHOSTVALUE", std::to_string(saved.Forward.ForwardedValue));
  }
}

// The neighbour's PCB opens on the OS window of the CPU it runs on, else on this window's
// OS, and steps on in this window's chain mode. A library's record has no PCB to show.
void PCBForm::OpenNeighbour(const Button& Neighbour) {
  const int pid = std::atoi(Neighbour.Tag().c_str());
  // atoi gives 0 for an empty text, so the test for an empty tag is what keeps an untagged button
  // from opening process 0.
  if (Neighbour.Tag().empty() || pid < 0 || pid >= ProcessTableSize(Sim.ProcessTable)) return;
  const ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(pid)];
  OSUserForm* os = OSUserFrm();
  if (record.IsLibrary || !os) return;
  // The mode, the pid and the CPU are copied to locals first, so that nothing after ShowPCBInfo
  // depends on this window's members.
  const bool mode = ShowAllPCB;
  const auto neighbour = static_cast<int16_t>(pid);
  const int16_t cpu = record.RunningCPU;
  if (cpu == -1) {
    os->ShowPCBInfo(neighbour);
  } else if (cpu >= 0 && cpu < kMaxCPUs && Sim.CPUTable[static_cast<size_t>(cpu)].OSWindow) {
    Sim.CPUTable[static_cast<size_t>(cpu)].OSWindow->ShowPCBInfo(neighbour, cpu);
  }
  // The chain is updated through this window's own OS, also when the neighbour was opened on
  // another CPU's window.
  os->UpdatePCBChainInfo(neighbour, mode);
}

void PCBForm::UndoCheck(ListView& List, int Row) {
  // The box has already changed when the handler runs, so inverting it once more restores the
  // saved flag.
  if (Row >= 0 && Row < List.Count()) List.SetChecked(Row, !List.Item(Row).Checked);
}

// Unloading destroys the window: nothing may follow.
void PCBForm::CloseCommandClick() { Sim.PCBFrms.Unload(*this); }

}  // namespace pentavore
