/*
 * Turns a mnemonic and its operand texts into an entry of the code buffer: an opcode byte, then
 * for each operand a mode byte and its value. EmitInstruction fills the slot at CodeCount and has
 * EncodeOperand add the bytes, operand by operand. Placeholder operands take a detour through
 * EmitPlaceholderAccess, which calls EmitInstruction again with work registers and plain addresses
 * in their place. The position in the buffer, CodeCount and NextCodeAddress, lives in the compiler
 * state shared with the other stages.
 */
#include "compiler/back/code_emitter.h"

#include <array>
#include <vector>

#include "app/simulator.h"
#include "compiler/back/instruction_explanations.h"
#include "compiler/back/operand_texts.h"
#include "compiler/front/source_compiler.h"
#include "cpu/instruction_decoder.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {

namespace {

// Instructions that read their destination before they write it: a placeholder there must
// be loaded first, or the instruction would work on whatever its work register held.
constexpr std::array<std::string_view, 12> kReadsDestination{"ADD", "SUB", "SUBU", "MUL", "DIV", "AND",
                                                              "OR",  "SHL", "SHR",  "CMP", "LOOP", "SWP"};

bool ReadsDestination(std::string_view Mnemonic) {
  for (const auto name : kReadsDestination)
    if (name == Mnemonic) return true;
  return false;
}

// The number tells what failed: 1 or 3 is a bad "@" operand, 2 or 4 a bad operand of another kind,
// the lower number meaning the first operand. 8 and 9 are bad "+" and "-" jumps, and 2 also
// reports an instruction with too many bytes.
SimError ProgramError(int Number) { return SimError(kProgramError, "Program Error " + std::to_string(Number)); }

bool AllDigits(std::string_view Text) {
  if (Text.empty()) return false;
  for (const char c : Text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The register number of the digits after an "R"; none for anything else. Numbers beyond
// one byte do not fit the instruction.
std::optional<uint8_t> RegisterNumberOf(std::string_view Digits) {
  if (!AllDigits(Digits)) return std::nullopt;
  int number = 0;
  for (const char c : Digits) {
    number = number * 10 + (c - '0');
    // Checked after each digit, so a long text cannot overflow the int. "01" and "1" both give 1,
    // while "256" throws instead of returning none.
    if (number > 255) throw OverflowFault();
  }
  return static_cast<uint8_t>(number);
}

std::optional<int16_t> NumberOf(std::string_view Text) {
  int16_t value = 0;
  if (!SupportModule::ParseNumber16(Text, value)) return std::nullopt;
  return value;
}

// The result is "@" or an empty view, so callers can strip it by its size or put it before another
// operand without asking whether it was there.
std::string_view PrefixOf(std::string_view Operand) {
  return !Operand.empty() && Operand.front() == '@' ? Operand.substr(0, 1) : std::string_view{};
}

void AppendByte(InstructionBytes& Code, uint8_t Byte) {
  if (Code.Count >= kMaxInstructionBytes) throw ProgramError(2);
  Code.Bytes[static_cast<size_t>(Code.Count++)] = Byte;
}

// A 16-bit value, high byte first, whatever its sign.
void AppendWord(InstructionBytes& Code, int32_t Value) {
  // 260 becomes the bytes 1 and 4.
  const int32_t word = SupportModule::LowWord(Value);
  AppendByte(Code, static_cast<uint8_t>(word >> 8));
  AppendByte(Code, static_cast<uint8_t>(word & 0xFF));
}

}  // namespace

std::optional<int16_t> CodeEmitter::PlaceholderOf(std::string_view Operand) const {
  Operand.remove_prefix(PrefixOf(Operand).size());
  // At most six characters means at most five digits, which std::stoi can always hold. "P12" and
  // "@P12" both give 12; "P" alone is no placeholder.
  if (Operand.size() < 2 || Operand.front() != 'P' || !AllDigits(Operand.substr(1)) || Operand.size() > 6)
    return std::nullopt;
  const int index = std::stoi(std::string(Operand.substr(1)));
  // An index outside the table is not an error here: the operand goes on to the ordinary encoding.
  if (index >= kVariableTableSize) return std::nullopt;
  return static_cast<int16_t>(index);
}

int16_t CodeEmitter::EmitInstruction(std::string_view Mnemonic, std::string_view Op1, std::string_view Op2,
                                     std::string_view Comment, std::optional<int16_t> SourceOffset,
                                     std::optional<int16_t> SourceLength, bool DoNotOptimise) {
  CompilerState& s = C.S;
  // Nothing is touched while emission is suppressed; even an unknown mnemonic passes unnoticed.
  if (s.EmissionSuppressed) return -1;
  const uint8_t opcode = C.Sim.OpcodeTable.OpcodeOf(Mnemonic);
  if (!C.Sim.OpcodeTable.IsOpcode(opcode)) throw SimError(kSubscriptFault, "Subscript out of range");
  const OpcodeEntry& definition = C.Sim.OpcodeTable[opcode];
  // The calls made from there carry no placeholders any more, so the recursion is one level deep.
  if (PlaceholderOf(Op1) || PlaceholderOf(Op2))
    return EmitPlaceholderAccess(Mnemonic, Op1, Op2, SourceOffset, SourceLength, definition);

  // The buffer takes one instruction more than its limit, with the error reported once;
  // after that nothing more fits.
  if (s.CodeCount > kCodeBufferLimit) return -1;
  if (s.CodeCount == kCodeBufferLimit)
    C.Reporter.ReportSyntaxError(kCodeSizeExceededError, "Compiler limitation: Code size exceeded maximum size");

  // The slot may still hold an instruction from an earlier emission, so each field is set again
  // below. A field added to CodeEntry needs its reset here too.
  const int16_t index = s.CodeCount;
  CodeEntry& entry = s.CodeBuffer[static_cast<size_t>(index)];
  entry.Code = {};
  AppendByte(entry.Code, opcode);
  // The cursor may lie outside the token table; the source position then falls back to 0 unless
  // the caller gave one.
  const bool atToken = s.TokenCursor >= 0 && s.TokenCursor < kTokenTableSize;
  const Token* token = atToken ? &s.TokenTable[static_cast<size_t>(s.TokenCursor)] : nullptr;
  entry.SourceOffset = SourceOffset.value_or(token ? token->Offset : 0);
  entry.SourceLength = SourceLength.value_or(token ? token->Length : 0);
  entry.DoNotOptimise = DoNotOptimise;
  entry.Kind = 0;
  entry.SubroutineIndex = 0;
  entry.Address = std::to_string(s.NextCodeAddress);
  entry.Mnemonic = Mnemonic;
  entry.Op1.clear();
  entry.Op2.clear();
  entry.Op1Scope.clear();
  entry.Op2Scope.clear();
  entry.Op1IsTemp = entry.Op2IsTemp = false;
  entry.HasCodeAddressOperand = false;
  entry.CodeAddressOperand = 0;
  entry.RawDependency = entry.WawDependency = entry.RawReference = entry.WawReference = 0;

  // Recorded in the syntax pass as well, so that a call compiled before its callee's body
  // already knows which registers the callee changes.
  if (!s.DeclarationsPass && definition.WritesRegister == 1 && s.CurrentSubroutine != -1)
    RecordUsedRegister(Op2.empty() ? Op1 : Op2);

  // The operands must be encoded in this order, because each appends its bytes behind those
  // already there. ADD R01 R02 gives the opcode, then 1 1 and 1 2: five bytes, so an instruction
  // at 100 is followed by one at 105.
  std::string description1, description2;
  if (!Op1.empty()) {
    entry.Op1 = Op1;
    EncodeOperand(Op1, true, entry, description1);
  }
  if (!Op2.empty()) {
    entry.Op2 = Op2;
    EncodeOperand(Op2, false, entry, description2);
  }
  // A call is named by its number, even when a variable lives at that data address.
  if (entry.Mnemonic == "SWI" && SupportModule::IsNumericOperand(Op1)) description1 = " " + std::string(Op1);
  entry.Comment = !Comment.empty() ? std::string(Comment)
                                   : ExplainInstruction(entry.Mnemonic, description1, description2);
  entry.Size = std::to_string(entry.Code.Count);
  // Only a complete instruction moves the buffer on.
  s.NextCodeAddress = static_cast<int16_t>(s.NextCodeAddress + entry.Code.Count);
  ++s.CodeCount;
  // The entry is stored in either case; -1 only tells the caller that there is no index to patch
  // later.
  return s.GeneratingCode ? index : -1;
}

// Only a plain register such as "R05" counts. "@R05" writes to memory through the register and
// leaves the register itself unchanged, and a destination that is an address changes no register.
void CodeEmitter::RecordUsedRegister(std::string_view Destination) {
  if (Destination.size() < 2 || Destination.front() != 'R') return;
  if (const auto number = RegisterNumberOf(Destination.substr(1)))
    C.Registers.AddUsedRegister(C.S.CurrentSubroutine, *number);
}

// A variable in data memory is reached through a work register: save the register in the
// variable's save cell, load the variable when the instruction reads it, run the
// instruction on the register, store the result back and restore the register.
int16_t CodeEmitter::EmitPlaceholderAccess(std::string_view Mnemonic, std::string_view Op1, std::string_view Op2,
                                           std::optional<int16_t> SourceOffset, std::optional<int16_t> SourceLength,
                                           const OpcodeEntry& Opcode) {
  const auto first = PlaceholderOf(Op1);
  const auto second = PlaceholderOf(Op2);
  const auto& variables = C.S.VariableTable;
  // The added instructions take the caller's source position, so they belong to the same piece of
  // source as the one they serve.
  auto emit = [&](std::string_view mnemonic, const std::string& a, const std::string& b, std::string_view comment) {
    return EmitInstruction(mnemonic, a, b, comment, SourceOffset, SourceLength);
  };
  auto address = [](int16_t value) { return std::to_string(value); };

  std::string operand1(Op1), operand2(Op2), work1, work2;
  if (first) {
    const VariableEntry& v = variables[static_cast<size_t>(*first)];
    // The first operand works in R01 or R02, the second in R03 or R04, so two placeholders never
    // share a register. The alternative is taken when the other operand is itself the preferred
    // register.
    work1 = Op2 == "R01" ? "R02" : "R01";
    emit("STW", work1, address(v.SaveAddress), "*1*");
    // The first of two operands is the source, always read; a single one is read unless the
    // instruction only writes it; an address in the variable is always needed.
    const bool reads = !PrefixOf(Op1).empty() || !Op2.empty() || Opcode.ReadsSourceRegister == 1;
    if (reads) emit("LNS", address(v.Address), work1, "*2*");
    operand1 = std::string(PrefixOf(Op1)) + work1;
  }
  if (second) {
    const VariableEntry& v = variables[static_cast<size_t>(*second)];
    work2 = Op1 == "R03" ? "R04" : "R03";
    emit("STW", work2, address(v.SaveAddress), "*3*");
    // A destination that is only written needs no load, as its old value is about to be replaced.
    // With "@" the variable holds an address, so it must be loaded.
    if (!PrefixOf(Op2).empty() || ReadsDestination(Mnemonic)) emit("LNS", address(v.Address), work2, "*4*");
    operand2 = std::string(PrefixOf(Op2)) + work2;
  }
  // ADD P3 P5 takes nine instructions in all: save and load R01, save and load R03, ADD R01 R03,
  // then store and restore for each register.
  int16_t last = emit(Mnemonic, operand1, operand2, operand2.empty() ? "*6*" : "*5*");
  if (first) {
    const VariableEntry& v = variables[static_cast<size_t>(*first)];
    // The store has to come before the restore, which overwrites the work register and with it the
    // result.
    if (Opcode.WritesRegister == 1) emit("STW", work1, address(v.Address), "*7*");
    last = emit("LNS", address(v.SaveAddress), work1, "*8*");
  }
  if (second) {
    const VariableEntry& v = variables[static_cast<size_t>(*second)];
    // Done for each second placeholder. With "@" the register still holds the address loaded from
    // the variable, so the same value goes back.
    emit("STW", work2, address(v.Address), "*9*");
    last = emit("LNS", address(v.SaveAddress), work2, "*10*");
  }
  return last;
}

// Operand must not be empty. The first character selects the form, and the mode byte records it: 0
// literal, 1 register, 2 address, 3 "@" register, 4 "@" address, 5 jump by a distance, 6 jump by a
// register. Modes 1, 3 and 5 are followed by one byte, the others by a word. Description receives
// the wording for the instruction's explanation.
void CodeEmitter::EncodeOperand(std::string_view Operand, bool First, CodeEntry& Entry, std::string& Description) {
  InstructionBytes& code = Entry.Code;
  std::string& scope = First ? Entry.Op1Scope : Entry.Op2Scope;
  const std::string_view rest = Operand.substr(1);
  const bool restIsRegister = !rest.empty() && rest.front() == 'R';
  switch (Operand.front()) {
    case '?':
      // Takes three bytes, as many as a direct address, so the addresses behind the jump still
      // hold once its target is known.
      AppendByte(code, 0);
      AppendWord(code, 0);
      Description = "?";
      return;
    case '#': {
      const auto value = NumberOf(rest);
      if (!value) throw ProgramError(First ? 2 : 4);
      AppendByte(code, 0);
      AppendWord(code, *value);
      Description = " " + std::to_string(SupportModule::LowWord(*value));
      return;
    }
    case '@':
      if (restIsRegister) {
        const auto number = RegisterNumberOf(rest.substr(1));
        if (!number) throw ProgramError(First ? 1 : 3);
        AppendByte(code, 3);
        AppendByte(code, *number);
        scope = C.Variables.CurrentScope();
        const std::string name = C.Variables.VariableNameAtLocation(std::string(rest));
        Description = " address in " + (name.empty() ? std::string(rest) : name);
        return;
      }
      if (const auto address = NumberOf(rest)) {
        AppendByte(code, 4);
        AppendWord(code, *address);
        Description = " address in " + VariableNameAtAddress(*address);
        return;
      }
      throw ProgramError(First ? 1 : 3);
    case '+':
    case '-': {
      const bool forward = Operand.front() == '+';
      if (const auto distance = NumberOf(rest)) {
        AppendByte(code, 5);
        // Both directions share mode 5; the sign of the distance carries the direction.
        AppendByte(code, SupportModule::Int16ToByte(static_cast<int16_t>(forward ? *distance : -*distance)));
        Description = (forward ? "Jump forward " : "Jump backward ") + std::to_string(*distance) + " bytes";
        return;
      }
      if (restIsRegister) {
        if (const auto number = RegisterNumberOf(rest.substr(1))) {
          AppendByte(code, 6);
          // The register number is written as a word because its sign gives the direction: +R02
          // stores 2, -R02 stores -2.
          AppendWord(code, forward ? *number : -*number);
          scope = C.Variables.CurrentScope();
          Description = forward ? "Jump forward by reg value bytes" : "Jump backward by reg value bytes";
          return;
        }
      }
      throw ProgramError(forward ? 8 : 9);
    }
    case 'R': {
      const auto number = RegisterNumberOf(rest);
      if (!number) throw ProgramError(First ? 2 : 4);
      AppendByte(code, 1);
      AppendByte(code, *number);
      scope = C.Variables.CurrentScope();
      const auto& registers = C.S.RegisterTable;
      // An operand may name a register up to 255, which can lie beyond the table; such a register
      // is encoded all the same, but counts as neither temporary nor named.
      const bool known = *number < registers.size();
      (First ? Entry.Op1IsTemp : Entry.Op2IsTemp) = known && registers[*number].IsTemp;
      const int16_t variable = known ? registers[*number].Variable : -1;
      const bool named = variable >= 0 && variable < kVariableTableSize &&
                         !C.S.VariableTable[static_cast<size_t>(variable)].Name.empty();
      Description = named ? C.S.VariableTable[static_cast<size_t>(variable)].Name : std::string(Operand);
      return;
    }
    default:
      break;
  }
  // A number with a leading "+" or "-" never gets here, since the switch has taken it as a
  // relative jump.
  if (const auto address = NumberOf(Operand)) {
    AppendByte(code, 2);
    AppendWord(code, *address);
    const std::string name = VariableNameAtAddress(*address);
    Description = name.empty() ? " " + std::to_string(*address) : name;
    return;
  }
  int16_t special = 0;
  if (SupportModule::SpecialRegisterNumber(Operand, &special)) {
    // Special registers share mode 1 with the R registers and differ only in their number.
    AppendByte(code, 1);
    AppendByte(code, static_cast<uint8_t>(special));
    Description = SpecialRegisterName(special);
    return;
  }
  throw ProgramError(First ? 2 : 4);
}

}  // namespace pentavore
