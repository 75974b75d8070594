/*
 * Decides whether a data access may go ahead of older instructions still in the pipeline. StoresOf
 * lists the writes an instruction has yet to make; ReadAt compares them with the bytes wanted and
 * answers read, forward or wait, while OlderStoreUnmade only asks whether one exists. Age is
 * judged by FetchNumber, not by position in the stage registers. Nothing is changed here, so a
 * caller told to wait has to ask again later.
 */
#include "pipeline/memory_order.h"

#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"
#include "cpu/operand_read_stage.h"
#include "pipeline/pipeline_registers.h"

namespace pentavore {
namespace {

// A register holds an instruction still in flight (fetched, not yet completed).
bool InFlight(const PipelineStageRecord& Reg) {
  return !Reg.Empty && Reg.NextStatus != StageStatus::Fetch && Reg.NextStatus != StageStatus::Idle;
}

// Ranges are half open: a word at 10 meets a byte at 11 but not one at 12. The 32-bit type keeps
// address plus width from overflowing at 32767.
bool Overlap(int32_t A, int32_t AWidth, int32_t B, int32_t BWidth) { return A < B + BWidth && B < A + AWidth; }

}  // namespace

int MemoryOrder::StoresOf(const DecodedInstruction& D, Store (&Out)[2]) const {
  if (D.ResultWritten) return 0;
  const OpcodeEntry& entry = Opcodes_[D.OpcodeIndex];
  int count = 0;
  if (entry.WritesMemory == 1 && (entry.MemoryAccessWidth == 1 || entry.MemoryAccessWidth == 2)) {
    const bool byte = entry.MemoryAccessWidth == 1;
    // A byte store keeps the low byte only, so 0x1234 is forwarded as 0x34.
    Out[count++] = {D.Opnd2.Value, entry.MemoryAccessWidth,
                    byte ? static_cast<int16_t>(D.Opnd1.Value & 0xFF) : D.Opnd1.Value};
  }
  // An auto-increment through "@cell" writes the pointer back into the cell.
  if (entry.IndirectIncrement > 0)
    for (const OperandFields* op : {&D.Opnd1, &D.Opnd2})
      if (op->MemIndirect && op->Increment > 0) {
        // With Value 200 and Increment 2 the cell receives 202. Leaving the loop here keeps the
        // total at two, the size of Out.
        Out[count++] = {OperandNumber(*op), 2, static_cast<int16_t>(op->Value + op->Increment)};
        break;
      }
  return count;
}

DataReadOrder MemoryOrder::ReadAt(const DecodedInstruction& Reader, int16_t Address, int16_t Width, bool Forwarding,
                                  int16_t& Value) const {
  const bool none = Policy_ == WritePolicy::None;
  const Store* youngest = nullptr;
  Store found, stores[2];
  int64_t youngestNumber = -1;
  for (const PipelineStageRecord& reg : Registers_.Stages) {
    if (!InFlight(reg)) continue;
    const DecodedInstruction& older = reg.InstDataFields;
    if (older.FetchNumber >= Reader.FetchNumber) continue;
    // The bytes such a write will touch are not compared, so the read waits wherever it goes.
    if (WritesMemoryAtExecute(older) && !older.Executed) return DataReadOrder::Wait;
    if (none && !older.ResultWritten && Opcodes_[older.OpcodeIndex].JumpKind > 0) return DataReadOrder::Wait;
    const int count = StoresOf(older, stores);
    if (count > 0 && none) return DataReadOrder::Wait;
    for (int i = 0; i < count; ++i) {
      const Store& store = stores[i];
      if (!Overlap(store.Address, store.Width, Address, Width) || older.FetchNumber < youngestNumber) continue;
      // Two stores of one instruction to the bytes read: wait for both.
      if (older.FetchNumber == youngestNumber) return DataReadOrder::Wait;
      // A copy is needed because stores is filled again for the next register.
      found = store;
      youngest = &found;
      youngestNumber = older.FetchNumber;
    }
  }
  if (!youngest) return DataReadOrder::Read;
  // A byte read at 11 behind a word store at 10 overlaps it but does not match it, so it waits for
  // memory.
  if (!Forwarding || youngest->Address != Address || youngest->Width != Width) return DataReadOrder::Wait;
  Value = youngest->Value;
  return DataReadOrder::Forward;
}

// No addresses are compared: one older store anywhere is enough, until its ResultWritten is set.
bool MemoryOrder::OlderStoreUnmade(const DecodedInstruction& D) const {
  Store stores[2];
  for (const PipelineStageRecord& reg : Registers_.Stages)
    if (InFlight(reg) && reg.InstDataFields.FetchNumber < D.FetchNumber && StoresOf(reg.InstDataFields, stores) > 0)
      return true;
  return false;
}

}  // namespace pentavore
