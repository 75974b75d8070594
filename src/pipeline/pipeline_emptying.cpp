// Emptying and flushing pipelines.

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"
#include "cpu/pending_status.h"
#include "cpu/stack_mark.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jpredict_table_form.h"
#include "pipeline/jump_predict_table.h"
#include "pipeline/pipeline_control.h"
#include "shell/sim_error.h"

namespace pentavore {
void PipelineControl::EmptyInstPipeline(int16_t PipelineNo) {
  PipelineUnit& unit = Cpu_.Pipelines.at(PipelineNo);
  InstPipelineForm& window = *unit.Window;
  unit.StageBusy.fill(false);
  unit.StageOwner.fill(0);
  // The instructions in flight are dropped; the CPU goes on with its own copy of the one it
  // works on. A register whose instruction is done holds nothing that counts any more.
  const DecodedInstruction* current = &Cpu_.CurrentDecoded();
  for (PipelineStageRecord& reg : window.Registers.Stages) {
    DecodedInstruction& record = reg.InstDataFields;
    if (&record == current) Cpu_.KeepCurrentDecoded();
    if (reg.NextStatus != StageStatus::Fetch || record.MemoryWait != 0) record.Reset();
    reg.NextStatus = StageStatus::Fetch;
    reg.Empty = true;
    reg.ALUResultValid = false;
    reg.FetchUnitWaitSlot = -1;
  }
  RegisterFile& registers = Cpu_.Registers;
  registers.DropMarksAndForwarding();
  for (PendingStatusEntry& pending : Cpu_.PendingStatusTable) pending.InUse = false;
  Cpu_.PCRegister = registers.PCRegisterVirtual;
  Cpu_.ShowInstAtPCAddress(true);
  registers.Flags.SRAccessWord = 0;
  registers.SetAccessWord(kProgramCounterRegister, 0);
  SetStackMark(Cpu_.StackListView, false);
  window.StageUnitReserved = -1;
  window.StartPipelineStage = 0;
  window.LastInstDecoded = true;
  window.JumpDecisionPending = false;
  window.Registers.InvalidateMemWritePendingAddrBuffer();
  Cpu_.ALUResultValid = false;
  Cpu_.HaltDecoded = false;
}

void PipelineControl::EmptyAllInstPipelines() {
  for (int16_t number = 0; number < kPipelineCount; ++number)
    if (Cpu_.Pipelines[number].Enabled) EmptyInstPipeline(number);
}

namespace {

// Whether the register holds an instruction in flight. A register that is fetching holds
// one the decode has not yet passed, which is where the next fetch starts anyway.
bool InFlight(const PipelineStageRecord& Reg) { return !Reg.Empty && Reg.NextStatus != StageStatus::Fetch; }

}  // namespace

bool PipelineControl::Pipelined() const {
  return Cpu_.InstPipelineFrm && !Cpu_.InstPipelineFrm->NoInstPipelineCheck.Ticked();
}

int16_t PipelineControl::NextToComplete() const {
  if (!Pipelined()) return Cpu_.PCRegister;
  const PipelineStageRecord* oldest = nullptr;
  for (const PipelineUnit& unit : Cpu_.Pipelines) {
    if (!unit.Enabled) continue;
    for (const PipelineStageRecord& reg : unit.Window->Registers.Stages)
      if (InFlight(reg) && !reg.InstDataFields.ResultWritten &&
          (!oldest || reg.InstDataFields.FetchNumber < oldest->InstDataFields.FetchNumber))
        oldest = &reg;
  }
  return oldest ? oldest->InstAddr : Cpu_.Registers.PCRegisterVirtual;
}

bool PipelineControl::NothingInFlight() const {
  for (const PipelineUnit& unit : Cpu_.Pipelines) {
    if (!unit.Enabled) continue;
    for (const PipelineStageRecord& reg : unit.Window->Registers.Stages) {
      // A fetch waiting for memory has begun its instruction; an idle register holds none.
      const bool fetching = reg.NextStatus == StageStatus::Fetch && reg.InstDataFields.MemoryWait > 0;
      if (fetching || (reg.NextStatus != StageStatus::Fetch && reg.NextStatus != StageStatus::Idle)) return false;
    }
  }
  return true;
}

bool PipelineControl::HasExecutedInFlight() const {
  for (const PipelineUnit& unit : Cpu_.Pipelines) {
    if (!unit.Enabled) continue;
    for (const PipelineStageRecord& reg : unit.Window->Registers.Stages)
      if (InFlight(reg) && reg.InstDataFields.Executed) return true;
  }
  return false;
}

// Without the pipeline too: an instruction takes one clock a stage, and a process may leave
// between its execute and its write result (a pre-emption or a CPU's close between two of
// its clocks); done again where it goes on, a call would take its arguments twice. Not from
// inside a run step of the CPU that is still under way: its own clock goes on.
int16_t PipelineControl::FinishExecuted() {
  if (!HasExecutedInFlight() || (!Pipelined() && Cpu_.InMiddleOfInstruction())) return NextToComplete();
  // A write-result waits at most a memory write's clocks; the bound only guards the loop.
  constexpr int kMostClocks = 64;
  // A run step of this CPU already waiting (a memory delay) goes on only once the pipeline
  // has its own stop and clocks back.
  const CooperativeTasks::HoldOthers heldTasks(Cpu_.Simulation().Host().Tasks());
  const bool stopRun = Cpu_.StopRun;
  Cpu_.StopRun = false;
  FinishingExecuted_ = true;
  try {
    for (int clock = 0; clock < kMostClocks && HasExecutedInFlight(); ++clock)
      for (int16_t number = 0; number < kPipelineCount; ++number)
        if (Cpu_.Pipelines[number].Enabled) StepPipeline(number, false);
  } catch (const SimError&) {
    // An instruction that fails in its write-result runs again when the process comes
    // back, and fails there in its own run.
  }
  FinishingExecuted_ = false;
  Cpu_.StopRun = stopRun;
  return NextToComplete();
}

void PipelineControl::FlushInstPipeline(int16_t PipelineNo) {
  EmptyInstPipeline(PipelineNo);
  JumpPredictTable& table = Cpu_.JumpPredictions;
  if (Cpu_.JPredictTableFrm)
    Cpu_.JPredictTableFrm->ResetPredictJumpTableData();
  else
    ResetPredictJumpTableData();
  table.JumpPredictedCount = 0;
  table.JumpCount = 0;
  Cpu_.Pipelines.at(PipelineNo).Window->ClearStatistics();
  Cpu_.MachineStateChanged(MachineDisplay::Pipelines);
}

void PipelineControl::FlushAllPipelines() {
  for (int16_t number = 0; number < kPipelineCount; ++number)
    if (Cpu_.Pipelines[number].Enabled) FlushInstPipeline(number);
}

void PipelineControl::ReleaseStatusEntries(int64_t FetchNumber) {
  ReleasePendingStatus(Cpu_.PendingStatusTable, FetchNumber);
}

}  // namespace pentavore
