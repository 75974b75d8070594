// The CPU window's side of running programs: the run-control buttons, the stage
// procedures it offers, the OS and console it reaches, and the code memory as the fetch
// sees it.

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/interrupt_vectors_form.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/new_instruction_form.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

int16_t ListPosition(const ComboBox& List) {
  const int position = List.ListIndex();
  return static_cast<int16_t>(position < 0 ? 0 : position);
}

}  // namespace

void SimForm::BindRunHandlers() {
  const auto clearMarker = [this] {
    const int selected = MemoryListView.SelectedIndex();
    if (selected >= 0) MemoryListView.SetItemIcon(selected, {}, {});
  };
  RunCommand.Click = [this, clearMarker] {
    clearMarker();
    RunCommandClick();
  };
  ResetCommandButton.Click = [this, clearMarker] {
    clearMarker();
    ResetCommandButtonClick();
  };
  StopCommandButton.Click = [this] { Run.StopCommandButtonClick(); };
  StepCommand.Click = [this] { Run.StepCommandClick(); };
  MemoryListView.DblClick = [this] { StepRunCPU(true); };
  SpeedSlider.ChangeEvent = [this] { Run.SpeedSliderChange(); };
  FetchCommand.Click = [this] { Run.FetchCommandClick(); };
  DecodeCommand.Click = [this] { Run.DecodeCommandClick(); };
  ExecuteCommand.Click = [this] { Run.ExecuteCommandClick(); };
  StackListView.Click = [this] { StackListViewClick(); };
  StackChangeCommand.Click = [this] { StackChangeCommandClick(); };
  StackPushCommand.Click = [this] { StackPushCommandClick(); };
  StackPopCommand.Click = [this] { StackPopCommandClick(); };
}

// ---------------------------------------------------------------------------
// The instruction the stages work on

bool SimForm::InstDecode(InternedText Inst, bool& PredictedJump, bool& InstDecoded) {
  DecodeContext context = DecodingContext();
  // Conditional jumps are predicted only while a run goes on with prediction switched on.
  if (!StopRun && InstPipelineFrm && InstPipelineFrm->JumpPredCheck.Ticked()) context.Prediction = &PipelineCtl;
  // The code memory keeps each row decoded: the fetched row's operands are copied rather
  // than read again from the text.
  DecodedInstruction& D = CurrentDecoded();
  if (D.FetchRow >= 0 && D.FetchRow < Code.InstListPtr() && Code.Record(D.FetchRow).Instruction == Inst)
    return pentavore::InstDecodeFrom(Code.DecodedAt(D.FetchRow), D, context, PredictedJump, &InstDecoded);
  return pentavore::InstDecode(Inst, D, context, PredictedJump, &InstDecoded);
}

DecodedInstruction& SimForm::FetchAndDecodeAtPC() {
  InternedText text;
  int16_t row = 0;
  bool inCache = false;
  if (!InstFetch(text, 0, row, inCache))
    throw SimError(FetchErrors::BadInstructionAddress, "Bad instruction address " + std::to_string(Registers.PCRegisterVirtual));
  bool predicted = false, decoded = false;
  InstDecode(text, predicted, decoded);
  return CurrentDecoded();
}

std::string SimForm::GetInstDataFields() const {
  const PipelineUnit& unit = Pipelines.at(PipelineNoInClock);
  if (!unit.Window) return {};
  const PipelineStageRecord& reg = unit.Window->Registers.Stage(StageNoInClock);
  if (reg.NextStatus < StageStatus::Execute) return {};
  const DecodedInstruction& D = CurrentDecoded();
  return D.OpCode.str() + " " + D.Opnd1.Text.str() + " " + D.Opnd2.Text.str() + " at address " +
         std::to_string(reg.InstAddr);
}

bool SimForm::GetSelectedInstructionData(bool& IsJumpInstLabel, std::string& LabelText) const {
  const int row = MemoryListView.SelectedIndex();
  if (row < 0 || row >= Code.InstListPtr()) return false;
  const InstructionRecord& record = Code.Record(row);
  LabelText = std::string(Labels.GetProgramLabelText(record.LabelIndex));
  IsJumpInstLabel = record.LabelIndex < 1 ? false : record.IsJumpInstLabel;
  return true;
}

int16_t SimForm::MemoryReadCycles() const {
  return NewInstructionFrm ? ListPosition(NewInstructionFrm->MemReadCyclesCombo) : int16_t{0};
}

int16_t SimForm::MemoryWriteCycles() const {
  return NewInstructionFrm ? ListPosition(NewInstructionFrm->MemWriteCyclesCombo) : int16_t{0};
}

bool SimForm::NoBubbles() const { return InstPipelineFrm && InstPipelineFrm->NoBubblesCheck.Ticked(); }

// ---------------------------------------------------------------------------
// The OS and the stack

OperatingSystemCalls& SimForm::OSNumbered(int16_t OSNo) {
  if (OSNo < 0 || OSNo >= kMaxCPUs || !Sim.CPUTable[OSNo].CPUWindow) return *OSCalls;
  return *Sim.CPUTable[OSNo].CPUWindow->OSCalls;
}

bool SimForm::OSIsRunning(int16_t OSNo) const {
  if (OSNo < 0 || OSNo >= kMaxCPUs) return false;
  const OSUserForm* os = Sim.CPUTable[OSNo].OSWindow;
  return os && !os->StopOS;
}

void SimForm::PushToStack(int16_t Value) { Stack.PushToStack(Value); }

int16_t SimForm::PopFromStack() { return Stack.PopFromStack(); }

// A watched value was popped: the run is suspended there.
void SimForm::StackWatchFired(int16_t Value) {
  if (ReportsToAnOS()) DrivingOS().RunDebugSuspendedNotification(MyProcessorNo, 3, Value);
  StopSimRun();
}

// ---------------------------------------------------------------------------
// Code memory

void SimForm::SelectCodeRow(int Row) {
  MemoryListView.SetSelectedIndex(Row);
  SelectMemoryEntry();
}

// ---------------------------------------------------------------------------
// A program's fresh start: the PC at its start address, its base register, data memory
// and vectors, an empty stack, zeroed registers and flags, no interrupt in progress and
// empty pipelines.

void SimForm::ResetProgram(int16_t PIndex) {
  const ProcessRecord& record = Sim.ProcessTable.at(PIndex);
  // The program started afresh is the one the CPU then runs: it comes in as a choice brings
  // it, so that the program the CPU turns from keeps its own state, and no other program
  // takes this one's later.
  ProgramListPart.SwitchContextTo(PIndex);
  Registers.PCRegisterVirtual = record.StartAddress;
  ShowInstAtPCAddress(true);
  PCRegister = record.StartAddress;
  // The program's own row: the program before it may end with a label at its start.
  const int row =
      Code.FindOwnRowByAddress(static_cast<int16_t>(record.BaseAddress + record.StartAddress), record.BaseAddress);
  if (row < 0) return;
  BaseAddress = record.BaseAddress;
  MachineStateChanged(MachineDisplay::BaseRegister);
  MemoryPageFrm = record.DataMemoryWindow;
  SelectCodeRow(row);
  Code.MarkPCRow(row);
  for (int16_t vector = 1; vector <= kInterruptVectorCount; ++vector)
    IntVectorsFrm->SetInterruptVectorAddress(vector, record.InterruptVectors[vector - 1]);
  Stack.Clear();
  Registers.SetAccessWord(kStackPointerRegister, 0);
  Registers.Reset(Registers.RegisterCount());
  DirtyRegisters_ = ~uint64_t{0};
  MachineStateChanged(MachineDisplay::Registers);
  IntVectorsFrm->ResetInterruptState();
  Registers.Flags.WriteSR(0);
  ShowStatusFlags();
  StringInputAddress = -1;
  EndOfInstructions = false;
  EndOfCodeReached = false;
  EmptyAllInstPipelines();
}

}  // namespace pentavore
