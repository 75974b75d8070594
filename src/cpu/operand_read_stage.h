#pragma once
// The operand-read stage: resolves each operand's value, reads data memory for loads,
// reserves the destination of memory writes and the registers the instruction will
// write, and makes the instruction wait while something it needs is not ready: a
// register or memory word still to be written (a data hazard), the stack in use by an
// earlier instruction, or the status flags of an older flag-setting instruction (a
// control hazard). With operand forwarding on it takes results that are computed but not
// yet written, and it takes jumps early.

#include <array>
#include <cstdint>
#include <string>

#include "cpu/decoded_instruction.h"

namespace pentavore {

class SimForm;
struct DecodedInstruction;
struct OperandFields;
struct OpcodeEntry;

// What the stage answers the pipeline.
namespace ReadResult {
inline constexpr int16_t Read = 0;
inline constexpr int16_t ControlHazard = 1;
inline constexpr int16_t DataHazard = 2;
}  // namespace ReadResult

class OperandReadStage {
 public:
  explicit OperandReadStage(SimForm& Cpu) : Cpu_(Cpu) {}

  // 0 the operands are read, 1 or 2 wait (shown as a control or a data hazard bubble).
  // PipelineNo names the pipeline whose pending memory writes are consulted. A waiting
  // instruction starts over on a later clock.
  int16_t InstReadOperands(int16_t StageNo, int16_t PipelineNo);

 private:
  int16_t StackInterlock(const OpcodeEntry& Entry);
  int16_t FlagInterlock(const DecodedInstruction& D);
  int16_t ReadFirst(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo);
  int16_t ReadSecond(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo);
  void DecideJump(DecodedInstruction& D, const OpcodeEntry& Entry);
  // A register operand's value into its Value (negated for "-R03"), with the register of an
  // auto-incrementing "@R" reserved; false to wait. Special: PC, SR or SP, whose value is all
  // there is to read; Negative: the "-R03" form.
  bool ReadRegisterOperand(OperandFields& Operand, const OpcodeEntry& Entry, bool& Special, bool& Negative);
  // Procedure R: a general register, forwarded when its write is still pending.
  bool ReadRegister(int16_t RegNo, int16_t& Value);
  int16_t SpecialRegisterValue(int16_t RegNo);
  // An older store still to be made to the Width bytes at Address supplies Value, when
  // forwarding allows it now. Found: it does; the answer is false when the instruction
  // must wait for older data accesses.
  bool TakePendingWrite(int16_t Address, int16_t Width, int16_t& Value, bool& Found, int16_t PipelineNo);
  // An older instruction is still to move SP.
  bool StackPointerPending() const;
  // Procedure M: the data of operand 1 at Address, by the instruction's access width.
  void ReadData(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t Address);
  // Reading a load's data: from a pending write, or from memory.
  bool LoadData(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t Address, int16_t PipelineNo);
  bool ReadPointer(DecodedInstruction& D, OperandFields& Operand, int16_t MissWait, int16_t PipelineNo);
  void ReservePointerUpdates(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo);
  void MarkPendingWrite(int16_t RegNo);
  void ReserveMemoryWrite(DecodedInstruction& D, const OpcodeEntry& Entry, int16_t PipelineNo);

  SimForm& Cpu_;
  // What a read that succeeds reserves: registers to be written, and the stack.
  std::array<int16_t, 3> Marks_{};
  int MarkCount_ = 0;
  bool TakeStack_ = false;
};

// The number an operand's text holds ("12", "+6", "-3"); a number outside 16 bits is an
// overflow fault.
int16_t OperandNumber(const std::string& Text);
// The same for an operand's Val, taken as decoded when the decoder read it.
inline int16_t OperandNumber(const OperandFields& Operand) {
  return Operand.HasNumber ? Operand.Number : OperandNumber(Operand.Val);
}

}  // namespace pentavore
