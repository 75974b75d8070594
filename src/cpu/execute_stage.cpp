#include "cpu/execute_stage.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/data_access.h"
#include "cpu/interrupt_vectors_form.h"
#include "cpu/os_calls.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

using Outcome = ExecuteStage::Outcome;

constexpr int16_t kLibraryCall = 16;
constexpr int16_t kLibraryReturn = 17;
constexpr uint8_t kCarriageReturn = 13;

// Stores Value as the Result when it fits, else reports the overflow.
Outcome Produce(DecodedInstruction& D, int32_t Value) {
  if (!FitsInt16(Value)) return Outcome::Overflow;
  D.Result = static_cast<int16_t>(Value);
  return Outcome::Done;
}

int32_t Op1(const DecodedInstruction& D) { return D.Opnd1.Value; }
int32_t Op2(const DecodedInstruction& D) { return D.Opnd2.Value; }

// A string position advances through the page and on into the next one.
void Advance(DataLocation& At) {
  if (++At.Offset % kDataPageSize == 0) {
    At.Offset = 0;
    ++At.PageNo;
  }
}

}  // namespace

bool FitsInt16(int32_t Value) { return Value >= INT16_MIN && Value <= INT16_MAX; }

int16_t HalveToEven(int16_t Value) {
  if (Value % 2 == 0) return static_cast<int16_t>(Value / 2);
  const int lower = Value >> 1;  // the integer below the half
  return static_cast<int16_t>(lower % 2 == 0 ? lower : lower + 1);
}

bool LeadingNumber(std::string_view Text, int16_t& Value) {
  std::string digits;
  for (const char c : Text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') digits += c;
  size_t end = 0;
  if (end < digits.size() && (digits[end] == '+' || digits[end] == '-')) ++end;
  const size_t firstDigit = end;
  while (end < digits.size() && std::isdigit(static_cast<unsigned char>(digits[end]))) ++end;
  if (end < digits.size() && digits[end] == '.') {
    ++end;
    while (end < digits.size() && std::isdigit(static_cast<unsigned char>(digits[end]))) ++end;
  }
  if (end == firstDigit || (end == firstDigit + 1 && digits[firstDigit] == '.')) {
    Value = 0;
    return true;
  }
  if (end < digits.size() && (digits[end] == 'E' || digits[end] == 'e')) {
    size_t exponent = end + 1;
    if (exponent < digits.size() && (digits[exponent] == '+' || digits[exponent] == '-')) ++exponent;
    const size_t exponentDigits = exponent;
    while (exponent < digits.size() && std::isdigit(static_cast<unsigned char>(digits[exponent]))) ++exponent;
    if (exponent > exponentDigits) end = exponent;
  }
  const double number = std::nearbyint(std::strtod(digits.substr(0, end).c_str(), nullptr));
  if (!(number >= INT16_MIN && number <= INT16_MAX)) return false;
  Value = static_cast<int16_t>(number);
  return true;
}

// Every instruction that executes, by mnemonic. TABI and TABE are entries of a jump
// table, read by JSEL's walk; executing one is an illegal op code.
const std::array<ExecuteStage::OperationRow, kInstructionCount - 2> ExecuteStage::kOperations{{
    {"MOV", &ExecuteStage::Move},
    {"MVS", &ExecuteStage::MoveString},
    {"CVS", &ExecuteStage::ConvertToString},
    {"CVI", &ExecuteStage::ConvertToInteger},
    {"LDB", &ExecuteStage::Load},
    {"LDW", &ExecuteStage::Load},
    {"LNS", &ExecuteStage::Load},
    {"LDBI", &ExecuteStage::Load},
    {"LDWI", &ExecuteStage::Load},
    {"TAS", &ExecuteStage::TestAndSet},
    {"STB", &ExecuteStage::Store},
    {"STW", &ExecuteStage::Store},
    {"STBI", &ExecuteStage::Store},
    {"STWI", &ExecuteStage::Store},
    {"PSH", &ExecuteStage::Push},
    {"POP", &ExecuteStage::Pop},
    {"SWP", &ExecuteStage::Swap},
    {"ADD", &ExecuteStage::Add},
    {"SUB", &ExecuteStage::Subtract},
    {"SUBU", &ExecuteStage::SubtractUnsigned},
    {"MUL", &ExecuteStage::Multiply},
    {"DIV", &ExecuteStage::Divide},
    {"INC", &ExecuteStage::Increment},
    {"DEC", &ExecuteStage::Decrement},
    {"AND", &ExecuteStage::And},
    {"OR", &ExecuteStage::Or},
    {"NOT", &ExecuteStage::Not},
    {"SHL", &ExecuteStage::ShiftLeft},
    {"SHR", &ExecuteStage::ShiftRight},
    {"JMP", &ExecuteStage::Jump},
    {"JEQ", &ExecuteStage::JumpIf},
    {"JNE", &ExecuteStage::JumpIf},
    {"JGT", &ExecuteStage::JumpIf},
    {"JGE", &ExecuteStage::JumpIf},
    {"JLT", &ExecuteStage::JumpIf},
    {"JLE", &ExecuteStage::JumpIf},
    {"JNZ", &ExecuteStage::JumpIf},
    {"JZR", &ExecuteStage::JumpIf},
    {"CAL", &ExecuteStage::Call},
    {"LOOP", &ExecuteStage::Loop},
    {"JSEL", &ExecuteStage::JumpSelect},
    {"MSF", &ExecuteStage::MarkStackFrame},
    {"RET", &ExecuteStage::Return},
    {"IRET", &ExecuteStage::ReturnFromInterrupt},
    {"SWI", &ExecuteStage::SoftwareInterrupt},
    {"HLT", &ExecuteStage::Halt},
    {"CMP", &ExecuteStage::Compare},
    {"CPS", &ExecuteStage::CompareStrings},
    {"IN", &ExecuteStage::Input},
    {"OUT", &ExecuteStage::Output},
    {"NOP", &ExecuteStage::NoOperation},
}};

// When each conditional jump is taken.
const std::array<ExecuteStage::ConditionRow, 8> ExecuteStage::kConditions{{
    {"JEQ", Condition::Zero},
    {"JZR", Condition::Zero},
    {"JNE", Condition::NotZero},
    {"JNZ", Condition::NotZero},
    {"JGT", Condition::Greater},
    {"JGE", Condition::NotNegative},
    {"JLT", Condition::Negative},
    {"JLE", Condition::NegativeOrZero},
}};

ExecuteStage::ExecuteStage(SimForm& Cpu) : Cpu_(Cpu) {
  // The opcode of an instruction is its position in the instruction set.
  for (size_t opcode = 0; opcode < InstructionSetDefinitions.size(); ++opcode) {
    const std::string_view mnemonic = InstructionSetDefinitions[opcode].Mnemonic;
    for (const OperationRow& row : kOperations)
      if (row.Mnemonic == mnemonic) ByOpcode_[opcode] = row.Run;
    for (const ConditionRow& row : kConditions)
      if (row.Mnemonic == mnemonic) Conditions_[opcode] = row.When;
  }
}

void ExecuteStage::InstExecute(int16_t PipelineNo) {
  DecodedInstruction& D = Cpu_.CurrentDecoded();
  Outcome outcome = Outcome::Done;
  try {
    const Operation run =
        D.OpcodeIndex >= 0 && D.OpcodeIndex < OpcodeTableType::kCapacity ? ByOpcode_[D.OpcodeIndex] : nullptr;
    if (!run) throw SimError(kUnexecutableOpCodeError, "Illegal op code " + D.OpCode.str());
    outcome = (this->*run)(D, PipelineNo);
  } catch (const SimError& error) {
    switch (error.Number) {
      case kOverflowFault:
        outcome = Outcome::Overflow;
        break;
      case kDivisionByZeroFault:
        outcome = Outcome::DivideByZero;
        break;
      case kOutOfMemoryFault:
        Cpu_.IntVectorsFrm->TriggerInt3(ExceptionNumbers::NoMemory);
        return;
      default:
        HandleError(error.Number, error.Description);
        return;
    }
  }
  if (outcome != Outcome::Done) {
    HandleFault(outcome);
    return;
  }
  if (D.HaltPending) return;
  if (D.StatusPending == 1) {
    Cpu_.ForwardedNFlag = D.Result < 0;
    Cpu_.ForwardedZFlag = D.Result == 0;
  }
}

// The result is not produced; the exception goes to the program's handler.
void ExecuteStage::HandleFault(Outcome Fault) {
  if (Fault == Outcome::Overflow) {
    Cpu_.Registers.Flags.SetStatusFlags(std::nullopt, std::nullopt, true);
    Cpu_.StatusFlagsChanged();
    Cpu_.IntVectorsFrm->TriggerInt3(ExceptionNumbers::Overflow);
  } else {
    Cpu_.IntVectorsFrm->TriggerInt3(ExceptionNumbers::DivideByZero);
  }
}

void ExecuteStage::HandleError(int16_t Number, const std::string& Description) {
  Cpu_.Simulation().ReportProgramError(Number, Description,
                                       "CPU " + std::to_string(Cpu_.MyProcessorNo) + ": Runtime Error");
  if (Cpu_.ReportsToAnOS()) Cpu_.DrivingOS().EndOfRunNotification(Cpu_.MyProcessorNo, true);
  Cpu_.StopRun = true;
}

// ---------------------------------------------------------------------------
// Jumps

void ExecuteStage::AdvanceJumpDecision(DecodedInstruction& D, int16_t PipelineNo) {
  switch (D.JumpState) {
    case 0:
      D.JumpState = 1;
      ComputeJumpTarget();
      break;
    case 1:
      D.JumpState = 2;
      break;
    case 3:
      ComputeJumpTarget();
      break;
    default:
      break;
  }
  if (InstPipelineForm* pipeline = Cpu_.Pipelines[PipelineNo].Window.get())
    pipeline->JumpDecisionPending = D.JumpState == 1;
}

// The read stage has made relative targets absolute. A jump through a register (@R01)
// goes to the address the register holds, as it does when forwarding takes it early.
void ExecuteStage::ComputeJumpTarget() {
  DecodedInstruction& D = Cpu_.CurrentDecoded();
  switch (D.Opnd1.ModeKind()) {
    case OperandMode::Register:
    case OperandMode::DirectAddress:
    case OperandMode::RegisterIndirect:
    case OperandMode::MemoryIndirect:
    case OperandMode::Relative:
    case OperandMode::RelativeRegister:
      D.JumpTarget = D.Opnd1.Value;
      break;
    case OperandMode::RelativeRegisterIndirect: {
      const int32_t target = D.Opnd1.Sign * static_cast<int32_t>(Cpu_.Data.ReadWord(D.Opnd1.Value)) + D.Address;
      if (!FitsInt16(target)) throw OverflowFault();
      D.JumpTarget = static_cast<int16_t>(target);
      break;
    }
    default:
      break;
  }
}

// With operand forwarding the jump need not wait for the flags to be written: it tests
// those of the last flag-setting instruction executed.
bool ExecuteStage::ConditionHolds(const DecodedInstruction& D) const {
  const bool forwarded = Cpu_.InstPipelineFrm && Cpu_.InstPipelineFrm->OpndFwdCheck.Ticked();
  const bool n = forwarded ? Cpu_.ForwardedNFlag : Cpu_.Registers.Flags.IsSet(StatusFlag::N);
  const bool z = forwarded ? Cpu_.ForwardedZFlag : Cpu_.Registers.Flags.IsSet(StatusFlag::Z);
  switch (Conditions_[D.OpcodeIndex]) {
    case Condition::Zero:
      return z;
    case Condition::NotZero:
      return !z;
    case Condition::Greater:
      return !n && !z;
    case Condition::NotNegative:
      return !n;
    case Condition::Negative:
      return n;
    case Condition::NegativeOrZero:
      return n || z;
  }
  return false;
}

Outcome ExecuteStage::Jump(DecodedInstruction& D, int16_t PipelineNo) {
  AdvanceJumpDecision(D, PipelineNo);
  return Outcome::Done;
}

Outcome ExecuteStage::JumpIf(DecodedInstruction& D, int16_t PipelineNo) {
  if (ConditionHolds(D))
    AdvanceJumpDecision(D, PipelineNo);
  else
    D.JumpState = 0;  // a predicted jump loses its prediction
  return Outcome::Done;
}

Outcome ExecuteStage::Loop(DecodedInstruction& D, int16_t PipelineNo) {
  const Outcome counted = Produce(D, Op2(D) - 1);
  if (counted != Outcome::Done) return counted;
  if (D.Result != 0)
    AdvanceJumpDecision(D, PipelineNo);
  else
    D.JumpState = 0;
  return Outcome::Done;
}

// The read stage put the return address into JumpTarget.
Outcome ExecuteStage::Call(DecodedInstruction& D, int16_t PipelineNo) {
  Cpu_.Stack.SaveContextOnStack(D.JumpTarget);
  AdvanceJumpDecision(D, PipelineNo);
  return Outcome::Done;
}

Outcome ExecuteStage::Return(DecodedInstruction& D, int16_t) {
  D.JumpTarget = Cpu_.Stack.RestoreContextOnStack();
  D.JumpState = 1;
  Cpu_.Registers.SetAccessWord(kProgramCounterRegister, 1);
  return Outcome::Done;
}

Outcome ExecuteStage::ReturnFromInterrupt(DecodedInstruction& D, int16_t) {
  D.JumpTarget = Cpu_.Stack.RestoreContextOnStack();
  D.JumpState = 1;
  for (int16_t r = static_cast<int16_t>(Cpu_.Registers.RegisterCount() - 1); r >= 0; --r)
    Cpu_.Registers.SetRegisterValue(r, Cpu_.Stack.PopFromStack());
  Cpu_.InterruptInProgress = false;
  return Outcome::Done;
}

Outcome ExecuteStage::MarkStackFrame(DecodedInstruction&, int16_t) {
  ProgramStack& stack = Cpu_.Stack;
  stack.PushToStack(stack.StackFrameReg);
  stack.StackFrameReg = static_cast<int16_t>(stack.Count() - 1);
  stack.PushToStack(0);
  return Outcome::Done;
}

// A table is a run of TABI entries (a target and a key) closed by a TABE entry with the
// default target. The walk starts at the table's address.
Outcome ExecuteStage::JumpSelect(DecodedInstruction& D, int16_t) {
  int32_t start = Op1(D);
  if (D.Opnd1.ModeKind() != OperandMode::DirectAddress) start += D.Address - D.ByteSize;
  if (!FitsInt16(start)) return Outcome::Overflow;
  const int16_t key = D.Opnd2.Value;
  const int16_t target = FindJumpSelectTarget(key, static_cast<int16_t>(start));
  // The walk left the table's last entry in the CPU's record; the decision goes there.
  DecodedInstruction& entry = Cpu_.CurrentDecoded();
  entry.JumpTarget = target;
  entry.JumpState = 1;
  return Outcome::Done;
}

int16_t ExecuteStage::FindJumpSelectTarget(int16_t Key, int16_t StartAddress) {
  int16_t& pc = Cpu_.Registers.PCRegisterVirtual;
  pc = StartAddress;
  Cpu_.ShowInstAtPCAddress(true);
  for (;;) {
    const int16_t entryAddress = pc;
    // A walk that goes past the last row has run out of table just the same.
    int row = -1;
    bool pastTheEnd = false;
    if (!Cpu_.Code.FindInstAtPCAddress(row, pastTheEnd) && pastTheEnd)
      throw SimError(kJumpTableError, "Jump table has no TABE entry at address " + std::to_string(entryAddress));
    DecodedInstruction& entry = Cpu_.FetchAndDecodeAtPC();
    Cpu_.ShowMemoryAddress(static_cast<int16_t>(Cpu_.BaseAddress + pc));
    // A table that runs into HLT, or into a row that holds no instruction, has no end:
    // the walk stops there rather than going round for ever.
    if (entry.OpcodeIndex == Opcode::HLT || entry.ByteSize < 1)
      throw SimError(kJumpTableError, "Jump table has no TABE entry at address " + std::to_string(entryAddress));
    pc = static_cast<int16_t>(pc + entry.ByteSize);
    Cpu_.ShowInstAtPCAddress(false);
    const bool matches = entry.OpcodeIndex == Opcode::TABI && std::atoi(entry.Opnd2.Val.c_str()) == Key;
    if (!matches && entry.OpcodeIndex != Opcode::TABE) continue;
    const int16_t written = static_cast<int16_t>(std::atoi(entry.Opnd1.Val.c_str()));
    if (entry.Opnd1.ModeKind() == OperandMode::DirectAddress) return written;
    const int32_t target = written + pc - entry.ByteSize;  // a distance from the entry itself
    if (!FitsInt16(target)) throw OverflowFault();
    return static_cast<int16_t>(target);
  }
}

// ---------------------------------------------------------------------------
// Data transfer

Outcome ExecuteStage::Move(DecodedInstruction& D, int16_t) {
  D.Result = D.Opnd1.Value;
  return Outcome::Done;
}

Outcome ExecuteStage::Pop(DecodedInstruction& D, int16_t) {
  D.Result = Cpu_.Stack.PopFromStack();
  return Outcome::Done;
}

Outcome ExecuteStage::Push(DecodedInstruction& D, int16_t) {
  Cpu_.Stack.PushToStack(D.Opnd1.Value);
  return Outcome::Done;
}

// The read stage read the data; Value keeps its address.
Outcome ExecuteStage::Load(DecodedInstruction& D, int16_t) {
  D.Result = D.Opnd1.HasLoadedData ? D.Opnd1.LoadedData : static_cast<int16_t>(std::atoi(D.Opnd1.Val.c_str()));
  return Outcome::Done;
}

Outcome ExecuteStage::Store(DecodedInstruction& D, int16_t) {
  D.Result = D.Opnd1.Value;
  return Outcome::Done;
}

Outcome ExecuteStage::TestAndSet(DecodedInstruction& D, int16_t) {
  D.Result = Cpu_.Data.ReadWord(D.Opnd1.Value);
  Cpu_.Data.WriteWord(D.Opnd1.Value, 1);
  return Outcome::Done;
}

Outcome ExecuteStage::Swap(DecodedInstruction& D, int16_t) {
  D.SwapPending = true;
  D.Result = D.Opnd1.Value;
  return Outcome::Done;
}

// The bytes up to the source's first 0 are copied raw, then one 0 ends the copy.
Outcome ExecuteStage::MoveString(DecodedInstruction& D, int16_t) {
  DataAccess& data = Cpu_.Data;
  DataLocation from = data.Translate(D.Opnd1.Value);
  DataLocation to = data.Translate(D.Opnd2.Value);
  for (;;) {
    const uint8_t byte = data.FetchByte(from);
    Advance(from);
    if (byte == 0) break;
    Cpu_.StopRun = data.StoreByte(to, byte) || Cpu_.StopRun;
    Advance(to);
  }
  // The ending 0 goes the same road as the bytes before it: through the cache of the CPU
  // the data memory is bound to, which may be another than this one for a thread whose
  // family runs on both.
  Cpu_.StopRun = data.StoreByte(to, 0) || Cpu_.StopRun;
  return Outcome::Done;
}

// A blank stands in the sign's place before a value of 0 or more.
Outcome ExecuteStage::ConvertToString(DecodedInstruction& D, int16_t) {
  const int16_t value = D.Opnd1.Value;
  Cpu_.Data.WriteString(D.Opnd2.Value, (value >= 0 ? " " : "") + std::to_string(value));
  return Outcome::Done;
}

Outcome ExecuteStage::ConvertToInteger(DecodedInstruction& D, int16_t) {
  int16_t value = 0;
  if (!LeadingNumber(Cpu_.Data.ReadString(D.Opnd1.Value), value)) return Outcome::Overflow;
  D.Result = value;
  return Outcome::Done;
}

// ---------------------------------------------------------------------------
// Arithmetic and logic: operand 2 op operand 1

Outcome ExecuteStage::Add(DecodedInstruction& D, int16_t) { return Produce(D, Op2(D) + Op1(D)); }
Outcome ExecuteStage::Subtract(DecodedInstruction& D, int16_t) { return Produce(D, Op2(D) - Op1(D)); }
Outcome ExecuteStage::Compare(DecodedInstruction& D, int16_t) { return Produce(D, Op2(D) - Op1(D)); }
Outcome ExecuteStage::Multiply(DecodedInstruction& D, int16_t) { return Produce(D, Op2(D) * Op1(D)); }
Outcome ExecuteStage::Increment(DecodedInstruction& D, int16_t) { return Produce(D, Op1(D) + 1); }
Outcome ExecuteStage::Decrement(DecodedInstruction& D, int16_t) { return Produce(D, Op1(D) - 1); }
Outcome ExecuteStage::And(DecodedInstruction& D, int16_t) { return Produce(D, Op2(D) & Op1(D)); }
Outcome ExecuteStage::Or(DecodedInstruction& D, int16_t) { return Produce(D, Op2(D) | Op1(D)); }
Outcome ExecuteStage::Not(DecodedInstruction& D, int16_t) { return Produce(D, ~Op1(D)); }

Outcome ExecuteStage::SubtractUnsigned(DecodedInstruction& D, int16_t) {
  const int32_t difference = Op2(D) - Op1(D);
  if (difference == INT16_MIN) return Outcome::Overflow;
  return Produce(D, std::abs(difference));
}

// Truncated toward zero: 7 divided by -2 gives -3.
Outcome ExecuteStage::Divide(DecodedInstruction& D, int16_t) {
  if (Op1(D) == 0) return Outcome::DivideByZero;
  return Produce(D, Op2(D) / Op1(D));
}

Outcome ExecuteStage::ShiftLeft(DecodedInstruction& D, int16_t) {
  int32_t value = Op2(D);
  for (int32_t count = Op1(D); count > 0 && value != 0; --count) {
    value *= 2;
    if (!FitsInt16(value)) return Outcome::Overflow;
  }
  return Produce(D, value);
}

Outcome ExecuteStage::ShiftRight(DecodedInstruction& D, int16_t) {
  int16_t value = D.Opnd2.Value;
  for (int32_t count = Op1(D); count > 0 && value != 0; --count) value = HalveToEven(value);
  return Produce(D, value);
}

// Bytes are compared one by one: the result is operand 2's byte minus operand 1's at the
// first difference, 0 for equal strings.
Outcome ExecuteStage::CompareStrings(DecodedInstruction& D, int16_t) {
  DataAccess& data = Cpu_.Data;
  DataLocation first = data.Translate(D.Opnd1.Value);
  DataLocation second = data.Translate(D.Opnd2.Value);
  for (;;) {
    const uint8_t a = data.FetchByte(first);
    const uint8_t b = data.FetchByte(second);
    D.Result = static_cast<int16_t>(b - a);
    if (D.Result != 0 || a == 0) break;
    Advance(first);
    Advance(second);
  }
  return Outcome::Done;
}

// ---------------------------------------------------------------------------
// Calls into the OS, the console and the rest

// SWI n pushes n and raises software interrupt 4, which an OS serves as system call n.
// The library call and return also move the program to the library's code and back, once
// an OS has linked it: with no OS to serve the call (a run of the CPU's own) nothing on the
// stack is a base or an address, and the program goes on behind the SWI.
Outcome ExecuteStage::SoftwareInterrupt(DecodedInstruction& D, int16_t) {
  const int16_t call = D.Opnd1.Value;
  ProgramStack& stack = Cpu_.Stack;
  if (call == kLibraryCall) stack.SaveContextOnStack(static_cast<int16_t>(D.Address + D.ByteSize));
  stack.PushToStack(call);
  bool served = false;
  const int16_t answer = Cpu_.IntVectorsFrm->TriggerInt4(&served);
  if ((call != kLibraryCall && call != kLibraryReturn) || !served || answer == 0) return Outcome::Done;
  D.NewBaseAddress = stack.PopFromStack();
  D.BaseAddressChanged = 1;
  D.JumpTarget = call == kLibraryCall ? stack.PopFromStack() : stack.RestoreContextOnStack();
  D.JumpState = 1;
  return Outcome::Done;
}

Outcome ExecuteStage::Input(DecodedInstruction& D, int16_t) {
  const int16_t port = D.Opnd1.Value;
  if (port != 0 && port != 1) throw SimError(kUnexecutableOpCodeError, "Illegal op code " + D.OpCode.str());
  ConsoleInput& console = Cpu_.Console();
  console.SetBlockingIO(port == 1);
  const int16_t cpu = Cpu_.MyProcessorNo;
  if (port == 0) {
    if (console.InputDataValid()) D.Result = Cpu_.OwnOS().IOServiceRequest(cpu, 0, 0, 0);
    return Outcome::Done;
  }
  if (!console.InputDataValid()) {
    if (Cpu_.ReportsToAnOS()) Cpu_.DrivingOS().InputDataRequestNotification(cpu);
    return Outcome::Done;
  }
  if (D.Opnd2.IsRegister) {
    const int16_t byte = Cpu_.OwnOS().IOServiceRequest(cpu, 0, 0, 0);
    if (byte < 0 || byte > 255) return Outcome::Overflow;
    D.Result = byte;
    return Outcome::Done;
  }
  TakeStringInput(D, port);
  return Outcome::Done;
}

// One character per execution goes to the next place of the string; a carriage return
// ends the string with a 0.
void ExecuteStage::TakeStringInput(DecodedInstruction& D, int16_t) {
  if (Cpu_.StringInputAddress == -1) Cpu_.StringInputAddress = D.Opnd2.Value;
  const DataLocation at = Cpu_.Data.Translate(Cpu_.StringInputAddress);
  const int16_t answer = Cpu_.OwnOS().IOServiceRequest(Cpu_.MyProcessorNo, at.PageNo, 0, 1);
  if (answer < 0 || answer > 255) throw OverflowFault();
  const auto character = static_cast<uint8_t>(answer);
  if (character == kCarriageReturn) {
    Cpu_.Data.StoreByte(at, 0);
    Cpu_.StringInputAddress = -1;
  } else {
    Cpu_.Data.StoreByte(at, character);
    ++Cpu_.StringInputAddress;
    if (Cpu_.ReportsToAnOS()) Cpu_.DrivingOS().InputDataRequestNotification(Cpu_.MyProcessorNo);
  }
  if (!Cpu_.Data.DataWriteThrough()) D.MemoryWait = 3;
}

Outcome ExecuteStage::Output(DecodedInstruction& D, int16_t) {
  const int16_t port = D.Opnd2.Value;
  const int16_t cpu = Cpu_.MyProcessorNo;
  const OperandFields& source = D.Opnd1;
  const bool stringAtOperand = port == 1 || source.RegIndirect || source.MemIndirect;
  if (port != 0 && port != 1) return Outcome::Done;
  if (port == 1 && (source.RegIndirect || source.MemIndirect)) {
    // The string at the operand's address goes out a character at a time, up to its end:
    // its address is no character to show.
    for (const char character : Cpu_.Data.ReadString(source.Value))
      Cpu_.OwnOS().IOServiceRequest(cpu, 0, 0, 2, 0, static_cast<uint8_t>(character), false, false);
    return Outcome::Done;
  }
  if (stringAtOperand) {
    const DataLocation at = Cpu_.Data.Translate(source.Value);
    Cpu_.OwnOS().IOServiceRequest(cpu, at.PageNo, 0, 2, 0, at.Offset, port == 0, false);
  } else {
    Cpu_.OwnOS().IOServiceRequest(cpu, 0, 0, 2, 0, source.Value, true, source.LitVal || source.IsRegister);
  }
  return Outcome::Done;
}

Outcome ExecuteStage::NoOperation(DecodedInstruction&, int16_t) { return Outcome::Done; }

Outcome ExecuteStage::Halt(DecodedInstruction& D, int16_t) {
  D.HaltPending = true;
  return Outcome::Done;
}

}  // namespace pentavore
