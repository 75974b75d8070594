#pragma once
// The execute stage: carries out the decoded instruction once its operands are read. It
// computes the Result that the write-result stage stores, decides jumps and their targets,
// and does at once what cannot wait: stack, string, memory, call, interrupt and console
// operations. Integer arithmetic is 16-bit signed and never wraps: an overflow, a division
// by zero and a lack of memory become exceptions of the simulated CPU (interrupt 3).

#include <array>
#include <cstdint>

#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"

namespace pentavore {

class SimForm;

inline constexpr int16_t kUnexecutableOpCodeError = 2005;
inline constexpr int16_t kJumpTableError = 2070;

// Run-time faults that the simulated CPU handles itself.
namespace ExceptionNumbers {
inline constexpr int16_t DivideByZero = 1;
inline constexpr int16_t Overflow = 2;
inline constexpr int16_t NoMemory = 3;
}  // namespace ExceptionNumbers

// The faults of the run time behind the three exceptions.
inline constexpr int16_t kOutOfMemoryFault = 7;
inline constexpr int16_t kDivisionByZeroFault = 11;

class ExecuteStage {
 public:
  explicit ExecuteStage(SimForm& Cpu);

  // Executes the CPU's current instruction; PipelineNo receives the jump decision.
  // Every failure is handled here: nothing is raised to the caller.
  void InstExecute(int16_t PipelineNo);
  // Sets JumpTarget from operand 1; the write-result stage also calls it.
  void ComputeJumpTarget();

  // How one operation ended: arithmetic faults are answered without raising them.
  enum class Outcome { Done, Overflow, DivideByZero };

 private:
  using Operation = Outcome (ExecuteStage::*)(DecodedInstruction&, int16_t);
  struct OperationRow {
    std::string_view Mnemonic;
    Operation Run;
  };
  static const std::array<OperationRow, kInstructionCount - 2> kOperations;
  enum class Condition : uint8_t { Zero, NotZero, Greater, NotNegative, Negative, NegativeOrZero };
  struct ConditionRow {
    std::string_view Mnemonic;
    Condition When;
  };
  static const std::array<ConditionRow, 8> kConditions;

  void HandleFault(Outcome Fault);
  void HandleError(int16_t Number, const std::string& Description);
  void AdvanceJumpDecision(DecodedInstruction& D, int16_t PipelineNo);
  int16_t FindJumpSelectTarget(int16_t Key, int16_t StartAddress);

  // ---- The operations, one per instruction ----
  Outcome Move(DecodedInstruction& D, int16_t);
  Outcome Pop(DecodedInstruction& D, int16_t);
  Outcome Push(DecodedInstruction& D, int16_t);
  Outcome Load(DecodedInstruction& D, int16_t);
  Outcome Store(DecodedInstruction& D, int16_t);
  Outcome TestAndSet(DecodedInstruction& D, int16_t);
  Outcome Swap(DecodedInstruction& D, int16_t);
  Outcome MoveString(DecodedInstruction& D, int16_t);
  Outcome ConvertToString(DecodedInstruction& D, int16_t);
  Outcome ConvertToInteger(DecodedInstruction& D, int16_t);
  Outcome Add(DecodedInstruction& D, int16_t);
  Outcome Subtract(DecodedInstruction& D, int16_t);
  Outcome SubtractUnsigned(DecodedInstruction& D, int16_t);
  Outcome Multiply(DecodedInstruction& D, int16_t);
  Outcome Divide(DecodedInstruction& D, int16_t);
  Outcome Increment(DecodedInstruction& D, int16_t);
  Outcome Decrement(DecodedInstruction& D, int16_t);
  Outcome And(DecodedInstruction& D, int16_t);
  Outcome Or(DecodedInstruction& D, int16_t);
  Outcome Not(DecodedInstruction& D, int16_t);
  Outcome ShiftLeft(DecodedInstruction& D, int16_t);
  Outcome ShiftRight(DecodedInstruction& D, int16_t);
  Outcome Compare(DecodedInstruction& D, int16_t);
  Outcome CompareStrings(DecodedInstruction& D, int16_t);
  Outcome Jump(DecodedInstruction& D, int16_t PipelineNo);
  Outcome JumpIf(DecodedInstruction& D, int16_t PipelineNo);
  Outcome Loop(DecodedInstruction& D, int16_t PipelineNo);
  Outcome Call(DecodedInstruction& D, int16_t PipelineNo);
  Outcome Return(DecodedInstruction& D, int16_t);
  Outcome ReturnFromInterrupt(DecodedInstruction& D, int16_t);
  Outcome MarkStackFrame(DecodedInstruction& D, int16_t);
  Outcome JumpSelect(DecodedInstruction& D, int16_t);
  Outcome SoftwareInterrupt(DecodedInstruction& D, int16_t);
  Outcome Input(DecodedInstruction& D, int16_t);
  Outcome Output(DecodedInstruction& D, int16_t);
  Outcome NoOperation(DecodedInstruction& D, int16_t);
  Outcome Halt(DecodedInstruction& D, int16_t);

  bool ConditionHolds(const DecodedInstruction& D) const;
  void TakeStringInput(DecodedInstruction& D, int16_t Port);

  SimForm& Cpu_;
  std::array<Operation, OpcodeTableType::kCapacity> ByOpcode_{};
  std::array<Condition, OpcodeTableType::kCapacity> Conditions_{};
};

// Checked 16-bit arithmetic: false when the exact result does not fit.
bool FitsInt16(int32_t Value);
// The halving of SHR: the nearest integer to Value / 2, a half going to the even one.
int16_t HalveToEven(int16_t Value);
// The number a string starts with, as the CVI instruction reads it: blanks are ignored, a
// fraction goes to the nearest integer (a half to the even one); no number gives 0. False
// when the number does not fit in 16 bits.
bool LeadingNumber(std::string_view Text, int16_t& Value);

}  // namespace pentavore
