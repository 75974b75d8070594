#include "compiler/window/compiler_user_form.h"

#include <algorithm>

#include "compiler/window/program_tool_form.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {

CompilerUserForm::CompilerUserForm(Simulator& sim) : Form("CompilerUserForm"), Sim(sim) {
  ScaleWidth = 12000;
  ScaleHeight = 8000;
  Sim.UpTimeTicks = 0;
  Sim.Compiler.CancelCompile = false;
  SourceTextBox.push_back(std::make_unique<RichText>("SourceTextBox", 0));
  SourceTextBox[0]->Caption = "PROGRAM SOURCE (INPUT)";
  Add(*SourceTextBox[0]).Move(120, 1800, 11760, 2880);
  ProgressTextBox.push_back(std::make_unique<RichText>("ProgressTextBox", 0));
  ProgressTextBox[0]->Caption = "COMPILER PROGRESS";
  Add(*ProgressTextBox[0]).Move(120, 4800, 11760, 3000);
  Add(DependencyCheck).Move(120, 120, 3000, 315);
  Add(OptimizeCheck).Move(120, 480, 3000, 315);
  Add(DisplayOnlyFirstErrCheck).Move(120, 840, 3000, 315);
  Add(GenCodeCheck).Move(120, 1200, 3000, 315);
  Add(CPUListCombo).Move(3240, 480, 1200, 315);
  CPUListCombo.Caption = "Optimize for CPU";
  Add(CPUXferListCombo).Move(3240, 120, 1200, 315);
  Add(FastCompileCheckBox).Move(3240, 1200, 2600, 315);
  Add(BaseAddressTextBox).Move(4560, 120, 1200, 315);
  BaseAddressTextBox.Caption = "Base Address";
  Add(RunCommandButton).Move(6000, 120, 1500, 435);
  Add(TransferCommandButton).Move(7620, 120, 2000, 435);
  Add(CancelCommandButton).Move(6000, 720, 1500, 435);
  Add(LineNoTextBox).Move(9840, 720, 900, 315);
  LineNoTextBox.Caption = "Line";
  Add(ColumnNoTextBox).Move(10860, 720, 900, 315);
  ColumnNoTextBox.Caption = "Col";
  LineNoTextBox.Locked = ColumnNoTextBox.Locked = true;
  OptimizeCheck.SetValue(1);
  GenCodeCheck.SetValue(1);
  FastCompileCheckBox.SetValue(1);
  FastCompileCheckBox.SetEnabled(false);
  RunCommandButton.SetEnabled(false);
  TransferCommandButton.SetEnabled(false);
  CancelCommandButton.SetEnabled(false);
  CancelCommandButton.Click = [this] { CancelCommandButtonClick(); };

  // The keyword list is filled before any source is coloured or compiled.
  if (!Sim.ProgramToolFrm) Sim.Announce(*(Sim.ProgramToolFrm = std::make_unique<ProgramToolForm>(Sim)));
  Sim.ProgramToolFrm->InitialiseKeywordList();
  Sim.Compiler.FastCompile = FastCompileCheckBox.Ticked();
  BuildCRC32Table();
  Sim.Compiler.SymbolReferenceList.assign(1, SymbolReference{});
  Sim.Compiler.SymbolReferenceCount = -1;
  Sim.Compiler.SubroutineCount = 0;
  Sim.Compiler.ClassCount = -1;
  CPUListCombo.AddItem("0");
  CPUListCombo.SetListIndex(0);
  DisplayLineColNumbers(0);

  SystemUpRSTimer.Tick = [this] { SystemUpRSTimerTimer(); };
  SystemUpRSTimer.Attach(sim.Host());
  SystemUpRSTimer.SetEnabled(true);
  Add(SystemUpRSTimer);
}

void CompilerUserForm::SetCPUTransferCommandButtonState(int16_t CPUNo, bool Enabled) {
  if (SimForm* cpu = Sim.Cpu(CPUNo)) cpu->TransferCommandButton.SetEnabled(Enabled);
}

RichText& CompilerUserForm::CurrentSourceBox() const {
  const auto index = static_cast<size_t>(std::max<int16_t>(CurrentSourceIndex, 0));
  return *SourceTextBox[index < SourceTextBox.size() ? index : 0];
}

RichText& CompilerUserForm::CurrentProgressBox() const {
  const auto index = static_cast<size_t>(std::max<int16_t>(CurrentSourceIndex, 0));
  return *ProgressTextBox[index < ProgressTextBox.size() ? index : 0];
}

void CompilerUserForm::DisplayLineColNumbers(int16_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= SourceTextBox.size()) return;
  const RichText& box = *SourceTextBox[static_cast<size_t>(Index)];
  const int32_t line = box.LineFromChar(box.SelStart());
  LineNoTextBox.SetText(std::to_string(line + 1));
  ColumnNoTextBox.SetText(std::to_string(box.SelStart() - box.LineIndex(line) + 1));
}

int16_t CompilerUserForm::GetSourceColLineNo(int16_t ColNo) const {
  return static_cast<int16_t>(CurrentSourceBox().LineFromChar(ColNo) + 1);
}

void CompilerUserForm::CancelCommandButtonClick() { Sim.Compiler.CancelCompile = true; }

}  // namespace pentavore
