// The execution-unit tab's phase buttons: 1. FETCH, 2. DECODE (with the display of the
// decoded instruction, its operand modes and values) and 3. EXECUTE, each one run step.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/data_access.h"
#include "cpu/decoded_instruction.h"
#include "cpu/register_file.h"
#include "cpu/run_control.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/scoped_value.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int kRelativeOption = 5;

std::string SignText(const OperandFields& Operand) { return Operand.Sign == 1 ? "+" : "-"; }

}  // namespace

// The instruction the phase buttons follow is the youngest one fetched and not yet done:
// the one this clock fetched, or, where the clock fetched nothing (the CPU was in the
// middle of an instruction), the one it works on. The Execution Unit fields show it alone.
bool RunControl::FetchInstructionStep() {
  try {
    Cpu_.StopRun = false;
    RunOneCycle();
    Cpu_.RefreshMachineDisplay();
    Cpu_.StopRun = true;
  } catch (const SimError& error) {
    Cpu_.Simulation().ReportProgramError(error.Number, CpuPrefix() + error.Description);
    Cpu_.StopRun = true;
    ForgetPhaseInstruction();
    return false;
  }
  ClearPhaseFields();
  const PipelineStageRecord* followed = nullptr;
  ForEachInstructionInFlight([&followed](const PipelineStageRecord& Reg) {
    if (!followed || Reg.InstDataFields.FetchNumber > followed->InstDataFields.FetchNumber) followed = &Reg;
  });
  if (!followed) return false;
  PhaseInstruction_ = followed->InstDataFields.FetchNumber;
  Cpu_.FetchInstTextBox.SetText(followed->Instruction.str());
  PhaseFieldsShown_ = true;
  return true;
}

void RunControl::ForEachInstructionInFlight(const std::function<void(const PipelineStageRecord&)>& Visit) const {
  for (const PipelineUnit& unit : Cpu_.Pipelines) {
    if (!unit.Enabled || !unit.Window) continue;
    for (const PipelineStageRecord& reg : unit.Window->Registers.Stages) {
      const bool fetching = reg.NextStatus == StageStatus::Fetch && reg.InstDataFields.MemoryWait > 0;
      const bool beyondFetch = reg.NextStatus != StageStatus::Fetch && reg.NextStatus != StageStatus::Idle;
      if ((fetching || beyondFetch) && reg.InstDataFields.FetchNumber > 0) Visit(reg);
    }
  }
}

const DecodedInstruction* RunControl::FollowedInstruction() const {
  const DecodedInstruction* found = nullptr;
  ForEachInstructionInFlight([this, &found](const PipelineStageRecord& Reg) {
    if (Reg.InstDataFields.FetchNumber == PhaseInstruction_) found = &Reg.InstDataFields;
  });
  return PhaseInstruction_ > 0 ? found : nullptr;
}

void RunControl::ClearPhaseFields(bool KeepInstruction) {
  if (!KeepInstruction) Cpu_.FetchInstTextBox.SetText({});
  for (TextBox* box : {&Cpu_.OpCodeTextBox, &Cpu_.Opnd1TextBox, &Cpu_.Opnd1ValTextBox, &Cpu_.Opnd2TextBox,
                       &Cpu_.Opnd2ValTextBox})
    box->SetText({});
  for (OptionButton& option : Cpu_.Opnd1Option) option.SetValue(false);
  for (OptionButton& option : Cpu_.Opnd2Option) option.SetValue(false);
  Cpu_.Option2.SetValue(false);
}

void RunControl::ForgetPhaseInstruction() {
  PhaseInstruction_ = 0;
  if (!PhaseFieldsShown_) return;
  PhaseFieldsShown_ = false;
  ClearPhaseFields();
}

// Each phase button holds the CPU as STEP does while its run step may wait on the memory,
// and leaves the phase buttons for the next phase.
void RunControl::PhaseStep(const std::function<bool()>& Step, bool Fetch, bool Decode, bool Execute) {
  if (StepUnderway()) return;
  const ScopedCount<int> step(Steps_);
  const bool fetch = Cpu_.FetchCommand.Enabled(), decode = Cpu_.DecodeCommand.Enabled(),
             execute = Cpu_.ExecuteCommand.Enabled();
  HoldForStep();
  bool done = false;
  {
    const ScopedCount<int> phase(PhaseSteps_);
    done = Step();
  }
  LetGoOfCPU();
  // Under a running OS the buttons stay as the OS left them.
  if (Cpu_.OSUserFrm && !Cpu_.OSUserFrm->StopOS) return;
  Cpu_.FetchCommand.SetEnabled(done ? Fetch : fetch);
  Cpu_.DecodeCommand.SetEnabled(done ? Decode : decode);
  Cpu_.ExecuteCommand.SetEnabled(done ? Execute : execute);
}

void RunControl::FetchCommandClick() {
  PhaseStep([this] { return FetchInstructionStep(); }, false, true, false);
}

void RunControl::DecodeCommandClick() {
  PhaseStep([this] { return ShowDecodedInstruction(); }, false, false, true);
}

void RunControl::ExecuteCommandClick() {
  PhaseStep([this] { return ExecuteInstructionStep(); }, true, false, false);
}

bool RunControl::ExecuteInstructionStep() {
  try {
    Cpu_.StopRun = false;
    while (!RunOneCycle() && !Cpu_.StopRun) {
    }
  } catch (const SimError& error) {
    Cpu_.Simulation().ReportProgramError(error.Number, error.Description);
  }
  StopSimRun();
  return true;
}

// One run step, then the followed instruction as it was taken apart: the opcode, each
// operand's text or value, its value box and its addressing mode (while a memory wait or a
// pipeline's clock holds its decode back, the opcode alone). Once it has left the pipelines
// nothing is followed any more, and the fields are empty.
bool RunControl::ShowDecodedInstruction() {
  bool shown = false;
  try {
    Cpu_.StopRun = false;
    RunOneCycle();
    ClearPhaseFields(true);
    if (const DecodedInstruction* followed = FollowedInstruction())
      ShowDecodedFields(*followed);
    else
      ForgetPhaseInstruction();
    shown = true;
  } catch (const SimError& error) {
    Cpu_.Simulation().ReportProgramError(error.Number, CpuPrefix() + error.Description);
  }
  Cpu_.StopRun = true;
  return shown;
}

void RunControl::ShowDecodedFields(const DecodedInstruction& D) {
  Cpu_.OpCodeTextBox.SetText(D.OpCode);
  ShowOperand(D.Opnd1, Cpu_.Opnd1TextBox, false);
  ShowOperandValue(D.Opnd1, Cpu_.Opnd1ValTextBox);
  if (D.Opnd1.Present) {
    const int mode = D.Opnd1.Mode >= kRelativeOption ? kRelativeOption : D.Opnd1.Mode;
    if (mode >= 0) Cpu_.Opnd1Option[mode].SetValue(true);
  }
  ShowOperand(D.Opnd2, Cpu_.Opnd2TextBox, D.OpCode == "MOV");
  ShowOperandValue(D.Opnd2, Cpu_.Opnd2ValTextBox);
  if (D.Opnd2.Present) {
    if (D.Opnd2.Mode >= kRelativeOption)
      Cpu_.Option2.SetValue(true);
    else if (D.Opnd2.Mode >= 0)
      Cpu_.Opnd2Option[D.Opnd2.Mode].SetValue(true);
  }
}

// A register by its name, anything else by its value; MOV's destination as it was written.
void RunControl::ShowOperand(const OperandFields& Operand, TextBox& Box, bool AsWritten) {
  if (!Operand.Present) {
    Box.SetText({});
    return;
  }
  if (AsWritten) {
    Box.SetText(Operand.Text);
  } else if (Operand.IsRegister) {
    if (Operand.RegNo >= 0 && Operand.RegNo <= Cpu_.Registers.RegisterCount())
      Box.SetText(RegisterName(Operand.RegNo));
    else if (Operand.RegNo == kStackPointerRegister)
      Box.SetText("SP");
    else if (Operand.RegNo == kStatusRegister)
      Box.SetText("SR");
    else if (Operand.RegNo == kProgramCounterRegister)
      Box.SetText("PC");
  } else {
    Box.SetText(std::to_string(std::atoi(ValText(Operand).c_str())));
  }
}

void RunControl::ShowOperandValue(const OperandFields& Operand, TextBox& Box) {
  if (!Operand.Present) {
    Box.SetText({});
    return;
  }
  DataAccess& data = Cpu_.Data;
  RegisterFile& registers = Cpu_.Registers;
  const int16_t reg = RegisterNumberOf(Operand);
  switch (Operand.ModeKind()) {
    case OperandMode::Register:
      Box.SetText(std::to_string(registers.GetRegisterValue(reg)));
      break;
    case OperandMode::RegisterIndirect:
      Box.SetText(std::to_string(data.ReadWord(registers.GetRegisterValue(reg))));
      break;
    case OperandMode::MemoryIndirect:
      Box.SetText(std::to_string(data.ReadWord(data.ReadWord(static_cast<int16_t>(std::atoi(Operand.Val.c_str()))))));
      break;
    case OperandMode::RelativeRegister:
      Box.SetText(SignText(Operand) + std::to_string(registers.GetRegisterValue(reg)));
      break;
    case OperandMode::RelativeRegisterIndirect:
      Box.SetText(SignText(Operand) + std::to_string(data.ReadWord(registers.GetRegisterValue(reg))));
      break;
    default:
      Box.SetText({});
      break;
  }
}

}  // namespace pentavore
