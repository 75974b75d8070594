// The simple and the advanced layout of the CPU window. The simple layout, for first
// lessons, hides the execution unit, the program list and the advanced pages, moves the
// register frames into the freed columns, narrows the window and runs without a pipeline.

#include <algorithm>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "pipeline/inst_pipeline_form.h"

namespace pentavore {
namespace {

// The placements are kept as 16-bit words; a window made wider than a word holds switches
// with the largest value that fits instead of failing.
int16_t ToWord(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

constexpr std::array<const char*, 4> kAdvancedColumns{"BASEADDRESS", "INSTTYPE", "RAWDEPENDENCY", "WAWDEPENDENCY"};
constexpr size_t kFirstColumnSlot = 4;

}  // namespace

void SimForm::SimpleCommandClick() {
  if (std::atoi(SimpleCommand.Tag().c_str()) == 0)
    MakeMeSimpleCPU();
  else
    MakeMeAdvancedCPU();
}

// A switch starts from the layout it leaves, in its proportions at the present size, and
// shows or hides the parts that only the advanced layout has.
void SimForm::BeginLayoutSwitch(const ControlLayout& From, bool Advanced) {
  Sim.Host().SetWindowState(*this, WindowState::Normal);
  LayoutBusy = true;
  SupportModule::ScaleControls(*this, From);
  for (Control* part : std::initializer_list<Control*>{&ShowPCBCommand, &EUMainFrame, &ResetFrame, &AdvancedTabStrip,
                                                       &AdvancedFrame})
    part->SetVisible(Advanced);
}

void SimForm::MakeMeSimpleCPU() {
  BeginLayoutSwitch(DesignLayout, false);

  AdvancedPlacement[0] = ToWord(RegisterSetFrame.Left);
  AdvancedPlacement[1] = ToWord(RegistersFrame.Left);
  AdvancedPlacement[2] = ToWord(StackFrame.Left);
  AdvancedPlacement[3] = ToWord(ScaleWidth);
  const int margin = ToWord(ScaleWidth - RegisterSetFrame.Left - RegisterSetFrame.Width);
  RegisterSetFrame.Move(ControlFrame.Left + ControlFrame.Width, RegisterSetFrame.Top, RegisterSetFrame.Width,
                        RegisterSetFrame.Height);
  // The special registers are centred in the execution unit's column, the stack in the
  // program list's.
  RegistersFrame.Move(EUMainFrame.Left + (ControlFrame.Width - RegistersFrame.Width + 1) / 2, RegistersFrame.Top,
                      RegistersFrame.Width, RegistersFrame.Height);
  StackFrame.Move(ResetFrame.Left + (ControlFrame.Width - StackFrame.Width + 1) / 2, StackFrame.Top, StackFrame.Width,
                  StackFrame.Height);

  TabStripInstructions.RemoveTab(3);
  RegisterFileTabStrip.RemoveTab(3);
  TabStripInstructionsClick();
  RegisterFileTabStripClick();

  Resize(RegisterSetFrame.Width + RegisterSetFrame.Left + margin, ScaleHeight);
  SimpleCPUFrame = true;
  if (SimpleLayoutPending) {
    SupportModule::RecordControlLayout(*this, SimpleLayout, true);
    SimpleLayoutPending = false;
  }
  SimpleCommand.SetCaption("ADVANCED CPU...");
  SimpleCommand.SetTag("1");

  for (size_t k = 0; k < kAdvancedColumns.size(); ++k) {
    AdvancedPlacement[kFirstColumnSlot + k] =
        ToWord(MemoryListView.ColumnHeaders()[MemoryListView.ColumnIndex(kAdvancedColumns[k])].Width);
    MemoryListView.SetColumnWidth(kAdvancedColumns[k], 0);
  }
  SavedNoPipelineValue = static_cast<int16_t>(InstPipelineFrm->NoInstPipelineCheck.Value());
  InstPipelineFrm->NoInstPipelineCheck.SetValue(1);

  MoveTo(Left + EUMainFrame.Width / 2, Top);
  SupportModule::RecordControlLayout(*this, CurrentLayout, false);
  LayoutBusy = false;
}

void SimForm::MakeMeAdvancedCPU() {
  BeginLayoutSwitch(SimpleLayout, true);

  RegisterSetFrame.Move(AdvancedPlacement[0], RegisterSetFrame.Top, RegisterSetFrame.Width, RegisterSetFrame.Height);
  RegistersFrame.Move(AdvancedPlacement[1], RegistersFrame.Top, RegistersFrame.Width, RegistersFrame.Height);
  StackFrame.Move(AdvancedPlacement[2], StackFrame.Top, StackFrame.Width, StackFrame.Height);
  Resize(AdvancedPlacement[3], ScaleHeight);

  TabStripInstructions.AddTab(Tab{"Optimize-Assemble", ""});
  RegisterFileTabStrip.AddTab(Tab{"Watch", ""});
  SimpleCPUFrame = false;
  SimpleCommand.SetCaption("SIMPLE CPU...");
  SimpleCommand.SetTag("0");

  for (size_t k = 0; k < kAdvancedColumns.size(); ++k)
    MemoryListView.SetColumnWidth(kAdvancedColumns[k], AdvancedPlacement[kFirstColumnSlot + k]);
  InstPipelineFrm->NoInstPipelineCheck.SetValue(SavedNoPipelineValue);

  MoveTo(Left - EUMainFrame.Width / 2, Top);
  SupportModule::RecordControlLayout(*this, CurrentLayout, false);
  LayoutBusy = false;
}

}  // namespace pentavore
