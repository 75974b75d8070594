#pragma once
// The write-result stage: the last stage of an instruction. It writes the result to its
// register or to data memory, moves an auto-incremented address on, swaps registers for
// SWP, ends the program at HLT, sets the status flags, applies a new base address, moves
// the program counter and frees what the earlier stages reserved. While a register it
// must write still waits to be read by an earlier instruction, it asks to be called again.

#include <cstdint>

namespace pentavore {

class SimForm;
struct DecodedInstruction;
struct OpcodeEntry;

class WriteResultStage {
 public:
  explicit WriteResultStage(SimForm& Cpu) : Cpu_(Cpu) {}

  // True when finished; false when it must be repeated on a later clock.
  bool InstWriteResult(int16_t PipelineNo);

  // The instruction this stage last finished: its opcode number (-1 none since the last
  // ForgetFinished) and where it sent the program counter. The run step forgets it before
  // each clock, so after a clock that completed an instruction it names that instruction,
  // whichever stage the clock visited last.
  struct Finished {
    int16_t OpcodeIndex = -1;
    int16_t JumpedTo = 0;
  };
  const Finished& LastFinished() const { return Finished_; }
  void ForgetFinished() { Finished_ = {}; }

 private:
  bool SwapRegisters(DecodedInstruction& D);
  bool WriteRegisterResult(DecodedInstruction& D, const OpcodeEntry& Entry);
  void WriteMemoryResult(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo);
  bool IncrementAddress(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo);
  void WritePointerBack(DecodedInstruction& D, int16_t Cell, int16_t Pointer, int16_t PipelineNo);
  void Halt();
  void SetFlags(const DecodedInstruction& D);
  void MoveProgramCounter(DecodedInstruction& D, int16_t PipelineNo);

  SimForm& Cpu_;
  Finished Finished_;
};

}  // namespace pentavore
