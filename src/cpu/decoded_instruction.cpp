#include "cpu/decoded_instruction.h"

#include <cstdlib>
#include <string>

namespace pentavore {

void OperandFields::Reset() {
  Text.clear();
  Mode = 0;
  Val.clear();
  Present = false;
  IsRegister = false;
  RegNo = 0;
  Increment = 0;
  Sign = 0;
  LitVal = false;
  RegIndirect = false;
  MemIndirect = false;
  Value = 0;
  Number = 0;
  HasNumber = false;
  LoadedData = 0;
  HasLoadedData = false;
}

int16_t RegisterNumberOf(const OperandFields& Operand) {
  const auto mode = Operand.ModeKind();
  if (mode != OperandMode::RelativeRegister && mode != OperandMode::RelativeRegisterIndirect) return Operand.RegNo;
  const int magnitude = std::abs(static_cast<int>(Operand.RegNo));
  return static_cast<int16_t>(magnitude > INT16_MAX ? INT16_MAX : magnitude);
}

bool ReadOperandNumber(std::string_view Text, int16_t& Value) {
  size_t at = 0;
  bool negative = false;
  if (at < Text.size() && (Text[at] == '+' || Text[at] == '-')) negative = Text[at++] == '-';
  int32_t value = 0;
  for (; at < Text.size() && Text[at] >= '0' && Text[at] <= '9'; ++at) {
    value = value * 10 + (Text[at] - '0');
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value > INT16_MAX) return false;
  Value = static_cast<int16_t>(value);
  return true;
}

void SetOperandVal(OperandFields& Operand, std::string_view Val) {
  Operand.Val.assign(Val);
  Operand.HasNumber = ReadOperandNumber(Val, Operand.Number);
}

std::string ValText(const OperandFields& Operand) {
  return Operand.HasLoadedData ? std::to_string(Operand.LoadedData) : Operand.Val;
}

void DecodedInstruction::Reset() {
  Address = 0;
  ByteSize = 0;
  FetchRow = 0;
  FetchNumber = 0;
  OpCode.clear();
  OpcodeIndex = 0;
  Opnd1.Reset();
  Opnd2.Reset();
  Result = 0;
  JumpTarget = 0;
  JumpState = 0;
  StatusPending = 0;
  NewBaseAddress = 0;
  BaseAddressChanged = 0;
  IsRelative = false;
  PredictedTaken = false;
  StageNo = 0;
  SwapPending = false;
  HaltPending = false;
  PendingWriteSlot = -1;
  ClockCountdown = 0;
  MemoryWait = 0;
  ResultWritten = false;
  JumpPredicted = false;
  PredictedSlotAddress = 0;
  PredictedTarget = 0;
}

}  // namespace pentavore
