#include "cpu/operand_read_stage.h"

#include <cstdlib>
#include <utility>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/bound_data_cache.h"
#include "cpu/data_access.h"
#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"
#include "cpu/pending_status.h"
#include "cpu/stack_mark.h"
#include "pipeline/inst_pipeline_form.h"
#include "cache/data_cache_form.h"
#include "pipeline/jump_predict_table.h"
#include "pipeline/memory_order.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int16_t kWritePendingBit = 2;

bool Uses(int16_t Attribute) { return Attribute == 1; }

}  // namespace

int16_t OperandNumber(const std::string& Text) {
  int16_t value = 0;
  if (!ReadOperandNumber(Text, value)) throw OverflowFault();
  return value;
}

// What the stage reserves (the registers the instruction will write, the stack) is taken
// only once every operand is read: an instruction that must wait and comes back later
// reserves nothing twice, and never waits for itself.
int16_t OperandReadStage::InstReadOperands(int16_t /*StageNo*/, int16_t PipelineNo) {
  DecodedInstruction& D = Cpu_.CurrentDecoded();
  const OpcodeEntry& entry = Cpu_.Simulation().OpcodeTable[D.OpcodeIndex];
  MarkCount_ = 0;
  TakeStack_ = false;
  if (const int16_t wait = StackInterlock(entry)) return wait;
  D.Opnd1.Value = 0;
  if (D.Opnd1.Present) {
    if (entry.JumpKind == static_cast<int16_t>(JumpKindType::Conditional))
      if (const int16_t wait = FlagInterlock(D)) return wait;
    if (const int16_t wait = ReadFirst(D, entry, PipelineNo)) return wait;
    DecideJump(D, entry);
  }
  D.Opnd2.Value = 0;
  if (D.Opnd2.Present)
    if (const int16_t wait = ReadSecond(D, entry, PipelineNo)) return wait;
  ReservePointerUpdates(D, entry, PipelineNo);
  for (int i = 0; i < MarkCount_; ++i)
    Cpu_.Registers.MarkRegisterAccessStatus(Marks_[i], static_cast<int16_t>(AccessFlag::Write), true);
  if (TakeStack_) SetStackMark(Cpu_.StackListView, true);
  return ReadResult::Read;
}

// The pointer in the cell an "@" operand names; a pointer still to be written is taken
// when forwarding allows, and a cache miss makes the read wait MissWait clocks.
bool OperandReadStage::ReadPointer(DecodedInstruction& D, OperandFields& Operand, int16_t MissWait,
                                   int16_t PipelineNo) {
  int16_t pointer = OperandNumber(Operand);
  bool found = false;
  if (!TakePendingWrite(pointer, 2, pointer, found, PipelineNo)) return false;
  if (!found) {
    pointer = Cpu_.Data.ReadWord(pointer);
    if (!Cpu_.Data.DataFoundInCache()) D.MemoryWait = MissWait;
  }
  Operand.Value = pointer;
  return true;
}

// An auto-increment through an "@" operand writes the pointer cell back: that write is
// announced too, so that a read of the cell behind it waits or takes the new pointer.
// Once per instruction: Increment marks it done.
void OperandReadStage::ReservePointerUpdates(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo) {
  if (Entry.IndirectIncrement <= 0) return;
  for (OperandFields* op : {&D.Opnd1, &D.Opnd2}) {
    if (!op->MemIndirect || op->Increment != 0) continue;
    op->Increment = Entry.IndirectIncrement;
    Cpu_.Pipelines[PipelineNo].Window->SetMemWritePendingAddr(OperandNumber(*op),
                                                              static_cast<int16_t>(op->Value + op->Increment));
    return;
  }
}

// Only one stack-using instruction at a time passes this stage; the write-result stage
// frees the stack again.
int16_t OperandReadStage::StackInterlock(const OpcodeEntry& Entry) {
  if (!Uses(Entry.UsesStack)) return ReadResult::Read;
  if (StackMarkedTaken(Cpu_.StackListView))
    return Entry.JumpKind <= 0 ? ReadResult::DataHazard : ReadResult::ControlHazard;
  // Taken once the read succeeds, also when a forwarded register made that possible: SP
  // is read only while no stack instruction holds the stack.
  TakeStack_ = true;
  return ReadResult::Read;
}

// A conditional jump waits while an older flag-setting instruction has not written its flags.
int16_t OperandReadStage::FlagInterlock(const DecodedInstruction& D) {
  for (PendingStatusEntry& pending : Cpu_.PendingStatusTable) {
    if (pending.InUse && pending.FetchNumber < D.FetchNumber) {
      ++pending.StallCount;
      return ReadResult::ControlHazard;
    }
  }
  return ReadResult::Read;
}

int16_t OperandReadStage::ReadFirst(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo) {
  OperandFields& op = D.Opnd1;
  if (op.IsRegister) {
    bool special = false, negative = false;
    if (!ReadRegisterOperand(op, Entry, special, negative)) return ReadResult::DataHazard;
    if (special) return ReadResult::Read;
    if (op.RegIndirect && Uses(Entry.ReadsMemory) && !LoadData(D, Entry, op.Value, PipelineNo))
      return ReadResult::DataHazard;
    if (D.IsRelative) op.Value = static_cast<int16_t>(op.Value + D.Address);
    // SWP writes both its registers.
    if ((!D.Opnd2.Present || D.OpcodeIndex == Opcode::SWP) && Uses(Entry.WritesRegister)) MarkPendingWrite(op.RegNo);
    return ReadResult::Read;
  }

  const auto mode = op.ModeKind();
  if (mode == OperandMode::Relative || op.LitVal) {
    op.Value = static_cast<int16_t>(OperandNumber(op) + (D.IsRelative ? D.Address : 0));
    return ReadResult::Read;
  }
  if (op.MemIndirect) {
    // The cell named holds the address of the data: a pointer.
    if (!ReadPointer(D, op, 3, PipelineNo)) return ReadResult::DataHazard;
    if (Uses(Entry.ReadsMemory) && !LoadData(D, Entry, op.Value, PipelineNo)) return ReadResult::DataHazard;
    if (D.IsRelative) op.Value = static_cast<int16_t>(op.Value + D.Address);
    return ReadResult::Read;
  }
  // A direct address, written as a number or as a label.
  op.Value = OperandNumber(op);
  if (Uses(Entry.ReadsMemory) && !LoadData(D, Entry, op.Value, PipelineNo)) return ReadResult::DataHazard;
  if (D.IsRelative) op.Value = static_cast<int16_t>(op.Value + D.Address);
  return ReadResult::Read;
}

void OperandReadStage::DecideJump(DecodedInstruction& D, const OpcodeEntry& Entry) {
  InstPipelineForm& pipeline = *Cpu_.InstPipelineFrm;
  int16_t& pc = Cpu_.Registers.PCRegisterVirtual;
  const auto kind = static_cast<JumpKindType>(Entry.JumpKind);
  if (kind == JumpKindType::Conditional && D.PredictedTaken) {
    // "&" marks a jump as taken: fetching follows its target at once, and the state of
    // the CPU is kept, in the jump's own entry, in case the jump falls through after all.
    const JumpSlot slot = JumpPredictTable::SlotOf(D.Address);
    JumpPredictEntry& predicted = Cpu_.JumpPredictions.At(slot);
    predicted.Valid = true;
    predicted.PredictStatus = 2;
    Cpu_.PipelineCtl.SaveSpeculativeContext(slot.Index, slot.Entry);
    pc = D.Opnd1.Value;
    predicted.TargetAddr = D.Opnd1.Value;
    D.JumpState = 3;
    D.JumpPredicted = true;
    D.PredictedSlotAddress = D.Address;
    D.PredictedTarget = D.Opnd1.Value;
    pipeline.LastInstDecoded = true;
  }
  if (kind == JumpKindType::Call) {
    D.JumpTarget = pc;  // the return address
    pipeline.LastInstDecoded = true;
  }
  const bool unconditional =
      kind == JumpKindType::Unconditional || kind == JumpKindType::Call || kind == JumpKindType::Return;
  if (unconditional && pipeline.OpndFwdCheck.Ticked()) {
    // The target is known now: fetching goes there without waiting for the execute stage.
    // The next instruction to complete moves there only when the jump itself completes,
    // since older instructions in flight complete before it.
    pc = D.Opnd1.Value;
    D.JumpState = 1;
    Cpu_.ShowInstAtPCAddress(true);
    pipeline.LastInstDecoded = true;
    ReleasePendingStatus(Cpu_.PendingStatusTable, D.FetchNumber);
  }
}

int16_t OperandReadStage::ReadSecond(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo) {
  OperandFields& op = D.Opnd2;
  if (op.IsRegister) {
    bool special = false, negative = false;
    if (!ReadRegisterOperand(op, Entry, special, negative)) return ReadResult::DataHazard;
    if (special) return ReadResult::Read;
    if (op.RegIndirect && !negative) ReserveMemoryWrite(D, Entry, PipelineNo);
    if (Uses(Entry.WritesRegister)) MarkPendingWrite(op.RegNo);
    return ReadResult::Read;
  }
  if (op.ModeKind() == OperandMode::Relative || op.LitVal) {
    op.Value = OperandNumber(op);
    return ReadResult::Read;
  }
  if (op.MemIndirect) {
    // The destination's address is in the cell named.
    if (!ReadPointer(D, op, Cpu_.MemoryReadCycles(), PipelineNo)) return ReadResult::DataHazard;
    ReserveMemoryWrite(D, Entry, PipelineNo);
    return ReadResult::Read;
  }
  op.Value = OperandNumber(op);
  ReserveMemoryWrite(D, Entry, PipelineNo);
  return ReadResult::Read;
}

// A write to memory is announced before it is made, so that a later read of the same
// address can take the value or wait for it.
void OperandReadStage::ReserveMemoryWrite(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo) {
  if (!Uses(Entry.WritesMemory)) return;
  // A byte store keeps the low 8 bits, and so does the value a read takes from it.
  const int16_t value = Entry.MemoryAccessWidth == 1 ? static_cast<int16_t>(D.Opnd1.Value & 0xFF) : D.Opnd1.Value;
  D.PendingWriteSlot = Cpu_.Pipelines[PipelineNo].Window->SetMemWritePendingAddr(D.Opnd2.Value, value);
}

bool OperandReadStage::ReadRegisterOperand(OperandFields& Operand, const OpcodeEntry& Entry, bool& Special,
                                           bool& Negative) {
  // The relative register forms carry their direction in the number ("-R03" holds -3).
  // For "+R03" and "-R03" the direction applies to the value; for "+@R03" and "-@R03" the
  // jump target takes it from Sign, so the register is read as it is.
  const auto mode = Operand.ModeKind();
  Negative = mode == OperandMode::RelativeRegister && Operand.RegNo < 0;
  if (mode == OperandMode::RelativeRegister || mode == OperandMode::RelativeRegisterIndirect)
    Operand.RegNo = RegisterNumberOf(Operand);
  Special = !Cpu_.Registers.IsGeneralRegister(Operand.RegNo);
  if (Special) {
    // SP moves in the execute step of a stack instruction, and at the write result of an
    // instruction that names it as its destination: a read waits for the older ones.
    if (Operand.RegNo == kStackPointerRegister && StackPointerPending()) return false;
    // SR waits, as a conditional jump does, for the flags of the older flag-setting
    // instructions, and for an older instruction that names it as its destination.
    if (Operand.RegNo == kStatusRegister &&
        (FlagInterlock(Cpu_.CurrentDecoded()) != ReadResult::Read ||
         (Cpu_.Registers.AccessWord(kStatusRegister) & kWritePendingBit) != 0))
      return false;
    Operand.Value = SpecialRegisterValue(Operand.RegNo);
    return true;
  }
  if (!ReadRegister(Operand.RegNo, Operand.Value)) return false;
  if (!Operand.RegIndirect) return true;
  if (Negative) {
    Operand.Value = static_cast<int16_t>(-Operand.Value);
  } else if (Entry.IndirectIncrement > 0) {
    // "@R" with auto-increment writes its register too.
    Operand.Increment = Entry.IndirectIncrement;
    MarkPendingWrite(Operand.RegNo);
  }
  return true;
}

int16_t OperandReadStage::SpecialRegisterValue(int16_t RegNo) {
  switch (RegNo) {
    case kStackPointerRegister:
      return Cpu_.Stack.StackPointer();
    case kStatusRegister:
      return Cpu_.Registers.Flags.SR();
    case kProgramCounterRegister:
      return Cpu_.Registers.PCRegisterVirtual;
    default:
      return 0;
  }
}

bool OperandReadStage::ReadRegister(int16_t RegNo, int16_t& Value) {
  RegisterFile& registers = Cpu_.Registers;
  const bool writePending = (registers.GetRegisterAccessStatus(RegNo) & kWritePendingBit) != 0;
  if (!writePending) {
    Value = registers.GetRegisterValue(RegNo);
    return true;
  }
  if (!Cpu_.InstPipelineFrm->OpndFwdCheck.Ticked()) return false;
  const RegisterForwardEntry& forward = std::as_const(registers).ForwardEntry(RegNo);
  if (!forward.ForwardValid || forward.ResultPending) return false;
  Value = forward.ForwardedValue;
  return true;
}

bool OperandReadStage::StackPointerPending() const {
  return StackMarkedTaken(Cpu_.StackListView) ||
         (Cpu_.Registers.AccessWord(kStackPointerRegister) & kWritePendingBit) != 0;
}

bool OperandReadStage::TakePendingWrite(int16_t Address, int16_t Width, int16_t& Value, bool& Found,
                                        int16_t PipelineNo) {
  const MemoryOrder order(Cpu_.Pipelines[PipelineNo].Window->Registers, Cpu_.Simulation().OpcodeTable,
                          EffectiveWritePolicy(BoundDataCache(Cpu_)));
  // A store's value is taken only with forwarding on, and only once the reader is past its
  // execute clocks.
  const DecodedInstruction& reader = Cpu_.CurrentDecoded();
  const bool forwarding = Cpu_.InstPipelineFrm->OpndFwdCheck.Ticked() && reader.ClockCountdown <= 1;
  int16_t pending = 0;
  switch (order.ReadAt(reader, Address, Width, forwarding, pending)) {
    case DataReadOrder::Read:
      Found = false;
      return true;
    case DataReadOrder::Forward:
      Found = true;
      Value = pending;
      return true;
    default:
      return false;
  }
}

// The data of a load: the value of a write still pending at the address, or memory's.
// Value keeps the address in either case, for the increment of LDBI and LDWI.
bool OperandReadStage::LoadData(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t Address,
                                int16_t PipelineNo) {
  int16_t pending = 0;
  bool found = false;
  const int16_t width = Entry.MemoryAccessWidth == 1 ? int16_t{1} : int16_t{2};
  if (!TakePendingWrite(Address, width, pending, found, PipelineNo)) return false;
  if (found) {
    D.Opnd1.LoadedData = pending;
    D.Opnd1.HasLoadedData = true;
    return true;
  }
  ReadData(D, Entry, Address);
  return true;
}

void OperandReadStage::ReadData(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t Address) {
  DataAccess& data = Cpu_.Data;
  if (Entry.MemoryAccessWidth == 1) {
    D.Opnd1.LoadedData = data.FetchByte(Address);
  } else if (Entry.MemoryAccessWidth == 2) {
    D.Opnd1.LoadedData = data.ReadWord(Address);
  } else {
    return;
  }
  D.Opnd1.HasLoadedData = true;
  if (!data.DataFoundInCache()) D.MemoryWait = Cpu_.MemoryReadCycles();
}

void OperandReadStage::MarkPendingWrite(int16_t RegNo) {
  if (MarkCount_ < static_cast<int>(Marks_.size())) Marks_[MarkCount_++] = RegNo;
}


}  // namespace pentavore
