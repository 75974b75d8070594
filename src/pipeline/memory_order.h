#pragma once
// Data memory in program order. A store reaches memory at its write result, later than the
// operand reads and execute steps of the instructions behind it; MVS, TAS, CVS and a
// string input write memory in their execute step, which the operand reads behind them
// may come before. What an instruction's data access must wait for is decided here from
// the older instructions in the pipeline's stage registers, oldest being fetched first.

#include <cstdint>

#include "cache/data_cache.h"
#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"

namespace pentavore {

struct OpcodeEntry;
class OpcodeTableType;
class PipelineRegisters;

// How an operand read of data memory goes on.
enum class DataReadOrder : uint8_t {
  Read,     // memory, through the cache, holds what the read must see
  Forward,  // an older store still to be made supplies all of it: Value
  Wait,     // an older access comes first
};

// The policy that decides what a store does: with the cache off every store reaches memory.
inline WritePolicy EffectiveWritePolicy(const DataCache& Cache) {
  return Cache.CacheEnabled ? Cache.CacheWritePolicy : WritePolicy::WriteThrough;
}

// The older instructions in flight, as one data access sees them.
class MemoryOrder {
 public:
  MemoryOrder(const PipelineRegisters& Registers, const OpcodeTableType& Opcodes, WritePolicy Policy)
      : Registers_(Registers), Opcodes_(Opcodes), Policy_(Policy) {}

  // A read of Width bytes at Address by Reader in its operand read. A store is forwarded
  // only when Forwarding allows, it covers exactly the bytes read, and it will reach them:
  // under the None policy a store that misses the cache is lost, and whether it misses
  // depends on every access before it, so there nothing is forwarded and a read waits for
  // every older store and for every older jump still to complete (a read on a path not
  // taken would fill the cache all the same).
  DataReadOrder ReadAt(const DecodedInstruction& Reader, int16_t Address, int16_t Width, bool Forwarding,
                       int16_t& Value) const;
  // An instruction that reaches data memory in its execute step waits until every older
  // store has been made.
  bool OlderStoreUnmade(const DecodedInstruction& D) const;

  // Whether the instruction reads or writes data memory in its execute step. Inline: the
  // execute step asks it of every instruction.
  static bool AccessesMemoryAtExecute(const DecodedInstruction& D) {
    switch (D.OpcodeIndex) {
      case Opcode::CPS:
      case Opcode::CVI:
      // A system call, or the end of the program, hands the process to the OS, which may
      // end it or move it to another CPU: its stores must all have reached memory by then.
      case Opcode::SWI:
      case Opcode::HLT:
        return true;
      case Opcode::OUT:
        return D.Opnd1.RegIndirect || D.Opnd1.MemIndirect || D.Opnd2.Value == 1;
      default:
        // A jump through "+@R" reads its distance from memory.
        return WritesMemoryAtExecute(D) || D.Opnd1.ModeKind() == OperandMode::RelativeRegisterIndirect;
    }
  }
  // Whether it writes data memory in its execute step.
  static bool WritesMemoryAtExecute(const DecodedInstruction& D) {
    switch (D.OpcodeIndex) {
      case Opcode::MVS:
      case Opcode::TAS:
      case Opcode::CVS:
        return true;
      case Opcode::IN:
        return D.Opnd2.Present && !D.Opnd2.IsRegister;
      default:
        return false;
    }
  }

 private:
  // A store an instruction makes at its write result: the bytes and the value. STBI and
  // STWI through "@cell" make two, the data and the pointer put back.
  struct Store {
    int16_t Address = 0;
    int16_t Width = 0;
    int16_t Value = 0;
  };
  int StoresOf(const DecodedInstruction& D, Store (&Out)[2]) const;

  const PipelineRegisters& Registers_;
  const OpcodeTableType& Opcodes_;
  WritePolicy Policy_;
};

}  // namespace pentavore
