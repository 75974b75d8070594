// Emptying and flushing pipelines, and the jump prediction that decides when a pipeline
// must be emptied after a jump.

#include <algorithm>

#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"
#include "cpu/pending_status.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jump_predict_table.h"
#include "pipeline/pipeline_control.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {
namespace {

constexpr uint8_t kPredictTaken = 2;

}  // namespace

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
  }
  RegisterFile& registers = Cpu_.Registers;
  const std::vector<RegisterForwardEntry>& forwarding = registers.RegisterForwardTable();
  for (int16_t r = 0; r < registers.RegisterCount(); ++r)
    if (registers.AccessWord(r) != 0 || forwarding[r].ResultPending)
      registers.MarkRegisterAccessStatus(r, static_cast<int16_t>(AccessFlag::Reset), true);
  for (PendingStatusEntry& pending : Cpu_.PendingStatusTable) pending.InUse = false;
  Cpu_.PCRegister = registers.PCRegisterVirtual;
  Cpu_.ShowInstAtPCAddress(true);
  registers.Flags.SRAccessWord = 0;
  registers.SetAccessWord(kProgramCounterRegister, 0);
  Cpu_.StackListView.SetTag("0");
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

void PipelineControl::FlushInstPipeline(int16_t PipelineNo) {
  EmptyInstPipeline(PipelineNo);
  JumpPredictTable& table = Cpu_.JumpPredictions;
  table.ResetPredictJumpTableData();
  table.JumpPredictedCount = 0;
  table.JumpCount = 0;
  Cpu_.Pipelines.at(PipelineNo).Window->ClearStatistics();
  Cpu_.MachineStateChanged(MachineDisplay::Pipelines);
}

void PipelineControl::FlushAllPipelines() {
  for (int16_t number = 0; number < kPipelineCount; ++number)
    if (Cpu_.Pipelines[number].Enabled) FlushInstPipeline(number);
}

void PipelineControl::ReleaseStatusEntries(int16_t Address) {
  ReleasePendingStatus(Cpu_.PendingStatusTable, Address);
}

// ---------------------------------------------------------------------------
// Jump prediction

bool PipelineControl::FollowPrediction(int16_t Address) {
  const JumpSlot slot = JumpPredictTable::SlotOf(Address);
  const JumpPredictEntry& entry = Cpu_.JumpPredictions.At(slot);
  if (!entry.Valid || entry.JInstAddr != Address || entry.PredictStatus != kPredictTaken) return false;
  SaveSpeculativeContext(slot.Index, slot.Entry);
  Cpu_.PCRegister = Cpu_.Registers.PCRegisterVirtual = entry.TargetAddr;
  return true;
}

// A taken jump that the pipeline did not follow drops what was fetched behind it; a jump
// predicted taken that falls through drops the target path and gets its state back.
void PipelineControl::UpdateJumpPrediction(Clock& C, DecodedInstruction& D) {
  const OpcodeEntry& opcode = Cpu_.Simulation().OpcodeTable[D.OpcodeIndex];
  const bool conditional = opcode.JumpKind == static_cast<int16_t>(JumpKindType::Conditional);
  // A jump marked "&" was followed whatever the option says.
  const bool predicting = C.Window->JumpPredCheck.Ticked() || D.PredictedTaken;
  JumpPredictTable& table = Cpu_.JumpPredictions;
  const JumpSlot slot = JumpPredictTable::SlotOf(C.Register->InstAddr);
  JumpPredictEntry& entry = table.At(slot);
  if (D.JumpState == 1) {
    if (!predicting || !conditional) {
      EmptyInstPipeline(C.PipelineNo);
      return;
    }
    ++table.JumpCount;
    ReleaseStatusEntries(D.Address);
    if (entry.Valid && entry.TargetAddr == D.JumpTarget) {
      if (entry.PredictStatus < kPredictTaken) {
        ++entry.PredictStatus;
        EmptyInstPipeline(C.PipelineNo);
      }
      ++table.JumpPredictedCount;
    } else {
      entry.Valid = true;
      entry.JInstAddr = C.Register->InstAddr;
      entry.TargetAddr = D.JumpTarget;
      entry.PredictStatus = 0;
      EmptyInstPipeline(C.PipelineNo);
    }
    return;
  }
  if (!predicting || !conditional) return;
  ++table.JumpCount;
  if (entry.Valid && entry.TargetAddr == D.Opnd1.Value) {
    if (entry.PredictStatus == kPredictTaken) {
      const auto resume = static_cast<int16_t>(C.Register->InstAddr + C.Register->InstructionBytes);
      EmptyInstPipeline(C.PipelineNo);
      RestoreSpeculativeContext(slot.Index, slot.Entry, resume);
    }
    if (entry.PredictStatus > 0) --entry.PredictStatus;
    if (entry.PredictStatus == 0) entry.Valid = false;
  }
  ReleaseStatusEntries(D.Address);
}

// The stack from the top (at most 33 values), the registers and SR.
void PipelineControl::SaveSpeculativeContext(int16_t Index, int16_t Entry) {
  SpeculativeContext& context = Cpu_.JumpPredictions.At({Index, Entry}).Context;
  const std::vector<int16_t>& values = Cpu_.Stack.Values;
  const int count = std::min<int>(static_cast<int>(values.size()), kSpeculativeStackValues);
  for (int i = 0; i < count; ++i) context.StackValues[i] = values[values.size() - 1 - i];
  context.StackCount = static_cast<int16_t>(count);
  RegisterFile& registers = Cpu_.Registers;
  for (int16_t r = 0; r < registers.RegisterCount() && r < kSpeculativeRegisters; ++r)
    context.Registers[r] = {0, registers.GetRegisterValue(r)};
  context.SR = registers.Flags.SR();
  context.SRMark = 0;
}

void PipelineControl::RestoreSpeculativeContext(int16_t Index, int16_t Entry, int16_t ResumeAddress) {
  const SpeculativeContext& context = Cpu_.JumpPredictions.At({Index, Entry}).Context;
  ProgramStack& stack = Cpu_.Stack;
  stack.Clear();
  for (int i = context.StackCount - 1; i >= 0; --i) stack.PushToStack(context.StackValues[i]);
  RegisterFile& registers = Cpu_.Registers;
  for (int16_t r = 0; r < registers.RegisterCount() && r < kSpeculativeRegisters; ++r) {
    registers.SetRegisterValue(r, context.Registers[r].Value);
    registers.SetAccessWord(r, context.Registers[r].Mark);
  }
  // Both counters go back behind the jump: the next instruction to complete is there too.
  registers.PCRegisterVirtual = Cpu_.PCRegister = ResumeAddress;
  registers.SetAccessWord(kProgramCounterRegister, 0);
  Cpu_.ShowInstAtPCAddress(true);
  registers.Flags.WriteSR(context.SR);
  registers.Flags.SRAccessWord = context.SRMark;
  Cpu_.StatusFlagsChanged();
}

}  // namespace pentavore
