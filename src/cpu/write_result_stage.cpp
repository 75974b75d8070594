#include "cpu/write_result_stage.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/inst_cache_form.h"
#include "cpu/data_access.h"
#include "cpu/decoded_instruction.h"
#include "cpu/execute_stage.h"
#include "cpu/opcode_table.h"
#include "cpu/operand_read_stage.h"
#include "cpu/os_calls.h"
#include "cpu/pending_status.h"
#include "cpu/stack_mark.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int16_t kReadPendingBit = 1;
constexpr int16_t kHaltSystemCall = 1;

bool Marked(int16_t Attribute) { return Attribute == 1; }

int16_t Sum16(int32_t Value) {
  if (!FitsInt16(Value)) throw OverflowFault();
  return static_cast<int16_t>(Value);
}

}  // namespace

bool WriteResultStage::InstWriteResult(int16_t PipelineNo) {
  DecodedInstruction& D = Cpu_.CurrentDecoded();
  const OpcodeEntry& entry = Cpu_.Simulation().OpcodeTable[D.OpcodeIndex];
  if (D.SwapPending) {
    if (!SwapRegisters(D)) return false;
  } else {
    if (!WriteRegisterResult(D, entry)) return false;
    WriteMemoryResult(D, entry, PipelineNo);
    if (!IncrementAddress(D, entry, PipelineNo)) return false;
  }
  if (D.HaltPending) Halt();
  if (D.StatusPending == 1) SetFlags(D);
  if (D.BaseAddressChanged == 1) {
    Cpu_.InstCacheFrm->FlushInstCache(false);
    Cpu_.BaseAddress = D.NewBaseAddress;
    Cpu_.MachineStateChanged(MachineDisplay::BaseRegister);
  }
  MoveProgramCounter(D, PipelineNo);
  // A jump taken at operand read left its target in the operand; any other in JumpTarget.
  Finished_ = {D.OpcodeIndex, D.JumpState == 2 ? D.Opnd1.Value : D.JumpTarget};
  if (Marked(entry.UsesStack)) SetStackMark(Cpu_.StackListView, false);
  return true;
}

// SWP waits while either register is still to be read by an earlier instruction.
bool WriteResultStage::SwapRegisters(DecodedInstruction& D) {
  RegisterFile& registers = Cpu_.Registers;
  if ((registers.AccessWord(D.Opnd1.RegNo) & kReadPendingBit) || (registers.AccessWord(D.Opnd2.RegNo) & kReadPendingBit))
    return false;
  registers.SetRegisterValue(D.Opnd1.RegNo, D.Opnd2.Value);
  registers.SetRegisterValue(D.Opnd2.RegNo, D.Opnd1.Value);
  return true;
}

// The destination is the last operand when it is a register.
bool WriteResultStage::WriteRegisterResult(DecodedInstruction& D, const OpcodeEntry& Entry) {
  if (!Marked(Entry.WritesRegister)) return true;
  const OperandFields* destination = nullptr;
  if (D.Opnd2.Present) {
    if (D.Opnd2.IsRegister) destination = &D.Opnd2;
  } else if (D.Opnd1.Present && D.Opnd1.IsRegister) {
    destination = &D.Opnd1;
  }
  if (!destination) return true;
  if (destination->RegNo < kStackPointerRegister) return Cpu_.Registers.WriteBackRegister(destination->RegNo, D.Result);
  Cpu_.Registers.SetSpecialRegisterValue(destination->RegNo, D.Result);
  // Writing PC is a jump to the value written.
  if (destination->RegNo == kProgramCounterRegister) D.JumpTarget = D.Result;
  return true;
}

void WriteResultStage::WriteMemoryResult(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo) {
  if (!Marked(Entry.WritesMemory)) return;
  DataAccess& data = Cpu_.Data;
  bool stop = false;
  if (Entry.MemoryAccessWidth == 1) {
    // A byte keeps the low 8 bits of the result.
    stop = data.StoreByte(data.Translate(D.Opnd2.Value), static_cast<uint8_t>(D.Result & 0xFF));
  } else if (Entry.MemoryAccessWidth == 2) {
    stop = data.WriteWord(D.Opnd2.Value, D.Result);
  } else {
    return;
  }
  if (stop) Cpu_.StopRun = true;
  Cpu_.Pipelines[PipelineNo].Window->ResetMemWritePendingAddr(D.Opnd2.Value);
  if (data.DataWriteThrough()) D.MemoryWait = Cpu_.MemoryWriteCycles();
}

// LDBI, LDWI, STBI and STWI move their indirect address on by the access width.
bool WriteResultStage::IncrementAddress(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo) {
  if (Entry.IndirectIncrement <= 0) return true;
  for (OperandFields* op : {&D.Opnd1, &D.Opnd2}) {
    if (!op->RegIndirect) continue;
    if (op->Increment <= 0) return true;
    return Cpu_.Registers.WriteBackRegister(op->RegNo, Sum16(op->Value + op->Increment));
  }
  // A memory-indirect operand's pointer goes back into the cell that holds it.
  for (OperandFields* op : {&D.Opnd1, &D.Opnd2}) {
    if (!op->MemIndirect) continue;
    WritePointerBack(D, OperandNumber(*op), Sum16(op->Value + Entry.IndirectIncrement), PipelineNo);
    return true;
  }
  return true;
}

void WriteResultStage::WritePointerBack(DecodedInstruction& D, int16_t Cell, int16_t Pointer, int16_t PipelineNo) {
  Cpu_.Data.WriteWord(Cell, Pointer);
  Cpu_.Pipelines[PipelineNo].Window->ResetMemWritePendingAddr(Cell);
  if (Cpu_.Data.DataWriteThrough()) D.MemoryWait = Cpu_.MemoryWriteCycles();
}

// Under a running OS, HLT is system call 1.
void WriteResultStage::Halt() {
  if (Cpu_.DrivingOSIsRunning()) {
    Cpu_.Stack.PushToStack(kHaltSystemCall);
    Cpu_.DrivingOS().InvokeSystemCall(Cpu_.MyProcessorNo);
  }
  Cpu_.HaltDecoded = false;
  Cpu_.StopRun = true;
  Cpu_.HaltInstruction = true;
}

// The flags are set, and this and every older flag-setting instruction is done with them.
void WriteResultStage::SetFlags(const DecodedInstruction& D) {
  Cpu_.Registers.Flags.SetStatusFlags(D.Result < 0, D.Result == 0, false);
  Cpu_.StatusFlagsChanged();
  ReleasePendingStatus(Cpu_.PendingStatusTable, D.FetchNumber);
}

void WriteResultStage::MoveProgramCounter(DecodedInstruction& D, int16_t PipelineNo) {
  switch (D.JumpState) {
    case 0:
      Cpu_.PCRegister = Sum16(D.Address + D.ByteSize);
      break;
    case 1:
      Cpu_.Registers.PCRegisterVirtual = Cpu_.PCRegister = D.JumpTarget;
      Cpu_.Registers.SetAccessWord(kProgramCounterRegister, 0);
      if (InstPipelineForm* pipeline = Cpu_.Pipelines[PipelineNo].Window.get()) pipeline->JumpDecisionPending = false;
      Cpu_.MachineStateChanged(MachineDisplay::ProgramCounter);
      break;
    case 2:
      // A jump whose target fetching already follows (taken at operand read).
      Cpu_.PCRegister = D.Opnd1.Value;
      break;
    case 3:
      Cpu_.ExecStage.ComputeJumpTarget();
      D.JumpState = 1;
      break;
    default:
      break;
  }
}


}  // namespace pentavore
