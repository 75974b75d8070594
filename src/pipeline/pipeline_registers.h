#pragma once
// The machine state of one instruction pipeline: seven stage registers, each carrying one
// instruction through its stages, and five slots of memory writes that an instruction has
// computed but not yet made, so that a later instruction's operand read can see them.

#include <array>
#include <cstdint>

#include "cpu/decoded_instruction.h"
#include "shell/interned_text.h"

namespace pentavore {

inline constexpr int kStageRegisterCount = 7;
inline constexpr int kPendingWriteSlots = 5;

// The action of a stage register's next visit in the five-status clock.
namespace StageStatus {
inline constexpr int16_t Idle = -1;
inline constexpr int16_t Fetch = 0;
inline constexpr int16_t Decode = 1;
inline constexpr int16_t ReadOperands = 2;
inline constexpr int16_t Execute = 3;
inline constexpr int16_t WriteResult = 4;
}  // namespace StageStatus

struct PipelineStageRecord {
  bool Empty = false;
  int16_t NextStatus = 0;
  int16_t NextDelayedStatus = 0;
  InternedText Instruction;
  int16_t Addr = 0;  // the instruction's row id on the pipeline chart
  int16_t InstAddr = 0;
  bool Decoded = false;
  bool ALUResultValid = false;
  int16_t ALUResult = 0;
  int16_t InstructionBytes = 0;
  DecodedInstruction InstDataFields;
  // The time slot in which this register last waited for a busy fetch unit, -1 none: the
  // instruction it fetches next has no chart row yet, so its row shows the wait as a
  // stage-busy bubble once the fetch gives it one.
  int32_t FetchUnitWaitSlot = -1;
};

struct MemWritePendingEntry {
  bool Valid = false;
  int16_t Addr = 0;
  int16_t Value = 0;
};

class PipelineRegisters {
 public:
  std::array<PipelineStageRecord, kStageRegisterCount> Stages{};
  std::array<MemWritePendingEntry, kPendingWriteSlots> PendingWrites{};

  PipelineStageRecord& Stage(int16_t StageNo) { return Stages.at(StageNo); }
  const PipelineStageRecord& Stage(int16_t StageNo) const { return Stages.at(StageNo); }

  // ---- The pending memory writes, scanned from slot 0 up ----
  // The first free slot takes the write; -1 (nothing recorded) when all five are taken. A
  // second write to the same address takes a slot of its own.
  int16_t SetMemWritePendingAddr(int16_t Addr, int16_t Value);
  // The first slot with the address is freed.
  void ResetMemWritePendingAddr(int16_t Addr);
  void ResetMemWritePendingAddrByIndex(int16_t Index) { PendingWrites.at(Index).Valid = false; }
  bool IsMemWritePendingAtAddrByIndex(int16_t Index) const { return PendingWrites.at(Index).Valid; }
  // The first slot's value for the address, -1 when none.
  int16_t MemWritePendingAtAddrValueOf(int16_t Addr) const;
  // True when a write to Addr is pending; Value gets the highest-numbered slot's value and
  // is left as it was when there is none.
  bool IsMemWritePendingAtAddr(int16_t Addr, int16_t& Value) const;
  void InvalidateMemWritePendingAddrBuffer();
};

}  // namespace pentavore
