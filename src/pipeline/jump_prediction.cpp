// Jump prediction: a conditional jump that its table entry says is taken is followed at
// its decode; its write result tells the table what really happened and, where the
// pipeline went the wrong way, empties it.

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jpredict_table_form.h"
#include "pipeline/jump_predict_table.h"
#include "pipeline/pipeline_control.h"

namespace pentavore {
namespace {

constexpr uint8_t kPredictTaken = 2;

}  // namespace

bool PipelineControl::FollowPrediction(int16_t Address) {
  const JumpSlot slot = JumpPredictTable::SlotOf(Address);
  const JumpPredictEntry& entry = Cpu_.JumpPredictions.At(slot);
  if (!entry.Valid || entry.JInstAddr != Address || entry.PredictStatus != kPredictTaken) return false;
  SaveSpeculativeContext(slot.Index, slot.Entry);
  Cpu_.Registers.PCRegisterVirtual = entry.TargetAddr;
  return true;
}

void PipelineControl::ResetPredictJumpTableEntry(int16_t Index, int16_t Entry) {
  Cpu_.JumpPredictions.ResetPredictJumpTableEntry(Index, Entry);
  if (Cpu_.JPredictTableFrm) Cpu_.JPredictTableFrm->InvalidateTableEntry(Index, Entry);
}

void PipelineControl::ResetPredictJumpTableData() {
  for (int16_t index = 0; index < kJumpPredictSets; ++index)
    for (int16_t entry = 0; entry < kJumpPredictEntries; ++entry)
      if (Cpu_.JumpPredictions.At({index, entry}).Valid) ResetPredictJumpTableEntry(index, entry);
}

namespace {

// What the prediction table learns from a jump that has written its result.
struct JumpOutcome {
  int16_t JumpState;
  bool JumpPredicted;
  bool PredictedTaken;
  int16_t JumpTarget;
  int16_t PredictedTarget;
  int16_t PredictedSlotAddress;
  int64_t FetchNumber;
  int16_t Operand;
};

}  // namespace

// The pipeline's path is decided by what was done with the jump in flight: a jump that was
// followed and is taken to where it was followed keeps the pipeline; one that was followed
// and falls through drops the target path and goes on behind the jump; one taken that
// was not followed (or followed elsewhere) drops the fall-through path. Older instructions
// have written back and no younger one has, so the registers, stack and flags are right
// as they are. The table learns from every outcome while prediction is in force.
void PipelineControl::UpdateJumpPrediction(Clock& C, const DecodedInstruction& Record, bool ReleaseStatus) {
  const OpcodeEntry& opcode = Cpu_.Simulation().OpcodeTable[Record.OpcodeIndex];
  const bool conditional = opcode.JumpKind == static_cast<int16_t>(JumpKindType::Conditional);
  if (Record.JumpState != 1 && !conditional) return;
  // Emptying the pipeline clears the records in it, the jump's own among them: the table
  // learns from a copy of what it needs.
  const JumpOutcome D{Record.JumpState,     Record.JumpPredicted, Record.PredictedTaken, Record.JumpTarget,
                      Record.PredictedTarget, Record.PredictedSlotAddress, Record.FetchNumber, Record.Opnd1.Value};
  const bool ticked = C.Window->JumpPredCheck.Ticked();
  JumpPredictTable& table = Cpu_.JumpPredictions;
  JPredictTableForm* tableWindow = Cpu_.JPredictTableFrm;
  const int16_t address = C.Register->InstAddr;
  const JumpSlot slot = JumpPredictTable::SlotOf(address);
  JumpPredictEntry& entry = table.At(slot);
  if (D.JumpState == 1) {
    const bool followed = D.JumpPredicted && D.PredictedTarget == D.JumpTarget;
    if (followed) {
      // Fetching is on the target path already; the jump is done, so its target is
      // what completes next.
      Cpu_.PCRegister = D.JumpTarget;
    } else {
      // The write result moves both counters to the target only for a jump not followed.
      if (D.JumpPredicted) Cpu_.Registers.PCRegisterVirtual = Cpu_.PCRegister = D.JumpTarget;
      EmptyInstPipeline(C.PipelineNo);
    }
    // A jump marked "&" counts as predicted whatever the option says.
    if ((!ticked && !D.PredictedTaken) || !conditional) return;
    ++table.JumpCount;
    if (ReleaseStatus) ReleaseStatusEntries(D.FetchNumber);
    if (entry.Valid && entry.TargetAddr == D.JumpTarget) {
      if (entry.PredictStatus < kPredictTaken) {
        ++entry.PredictStatus;
        if (tableWindow) tableWindow->SetTableEntryPredictStatus(slot.Index, slot.Entry, entry.PredictStatus);
      }
      ++table.JumpPredictedCount;
      if (tableWindow) tableWindow->IncrementPredictCount(slot.Index, slot.Entry);
    } else {
      entry.Valid = true;
      entry.JInstAddr = address;
      entry.TargetAddr = D.JumpTarget;
      entry.PredictStatus = 0;
      if (tableWindow) tableWindow->MakeTableEntry(slot.Index, slot.Entry, address, entry.TargetAddr);
    }
    return;
  }
  if (D.JumpPredicted) {
    // A wrong prediction: fetching goes on behind the jump.
    Cpu_.Registers.PCRegisterVirtual = static_cast<int16_t>(address + C.Register->InstructionBytes);
    EmptyInstPipeline(C.PipelineNo);
  }
  if (!ticked) return;
  ++table.JumpCount;
  // A followed jump weakens the entry it was followed from, whatever its operand mode;
  // another one the entry whose target its operand names.
  const JumpSlot weakened = D.JumpPredicted ? JumpPredictTable::SlotOf(D.PredictedSlotAddress) : slot;
  JumpPredictEntry& weak = table.At(weakened);
  const int16_t target = D.JumpPredicted ? D.PredictedTarget : D.Operand;
  if (weak.Valid && weak.TargetAddr == target) {
    if (weak.PredictStatus > 0) {
      --weak.PredictStatus;
      if (tableWindow) tableWindow->SetTableEntryPredictStatus(weakened.Index, weakened.Entry, weak.PredictStatus);
    }
    if (weak.PredictStatus == 0) {
      weak.Valid = false;
      if (tableWindow) tableWindow->InvalidateTableEntry(weakened.Index, weakened.Entry);
    }
  }
  if (ReleaseStatus) ReleaseStatusEntries(D.FetchNumber);
}

// The stack from the top (at most 33 values), the registers and SR. A wrong prediction no
// longer puts them back (see above); the context stays for the table's own record.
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
