/*
 * Emits the instructions that bring an operand into a fresh register and, for an assignment, on
 * into its destination. SelectOperandCode settles the destination's type, takes the register, has
 * LoadOperand fill it and StoreResult empty it; STRING to STRING assignments end in CopyString,
 * because there the register holds only an address. The steps share the variable table, where they
 * also record types and values known while compiling, and they emit in program order, so the copy
 * loop can take its jump target from the next code address.
 */
#include "compiler/back/code_selection.h"

#include <algorithm>

#include "compiler/back/variable_access.h"
#include "compiler/front/source_compiler.h"

namespace pentavore {

namespace {

// Caps both the known length of a source and the capacity of a destination, so no copy moves more
// characters than this.
inline constexpr int16_t kMaxStringCharacters = 64;

int16_t ElementType(const VariableEntry& V) { return V.IsArray ? V.ElementType : V.Type; }
std::string Address(int16_t Value) { return std::to_string(Value); }

}  // namespace

void CodeSelector::Emit(const std::string& Mnemonic, const std::string& Op1, const std::string& Op2) {
  C.Emitter.EmitInstruction(Mnemonic, Op1, Op2);
}

std::string CodeSelector::SelectOperandCode(int16_t Kind, int16_t Type, int16_t OperandVar,
                                            const std::string& IndexText, std::optional<int16_t> DestVar,
                                            const std::string& DestIndexText) {
  VariableScopes& variables = C.Variables;
  const bool isVariable = Kind != OperandKind::Immediate;
  if (DestVar) {
    VariableEntry& d = variables.Variable(*DestVar);
    // An untyped destination takes its type from this value. This comes before the Object test, so
    // a destination that has just become an Object also gets its class and visibility.
    if (d.Type == VariableType::Any) d.Type = Type;
    if (d.Type == VariableType::Object && isVariable) {
      const VariableEntry& source = variables.Variable(OperandVar);
      d.ObjectClass = source.ObjectClass;
      d.Visibility = source.Visibility;
    }
  }

  Temporary result = C.Registers.NewTemporary();
  // The new temporary can turn out to be the operand's own variable, and loading into it would
  // overwrite the operand. The second is taken while the first is still held, and only then is the
  // first released.
  if (isVariable && result.Var == OperandVar) {
    const Temporary first = result;
    result = C.Registers.NewTemporary();
    variables.FreeVariable(first.Var);
  }

  const bool knownKind = Kind >= OperandKind::Immediate && Kind <= OperandKind::MemoryIndirect;
  if (!knownKind) {
    C.Reporter.ReportSyntaxError(kExpressionProgramError, "Program error in compiling expression!", false);
    if (DestVar) variables.FreeVariable(result.Var);
    return {};
  }
  LoadOperand(Kind, Type, OperandVar, IndexText, result.Text);

  VariableEntry& r = variables.Variable(result.Var);
  if (isVariable) {
    r.Type = variables.Variable(OperandVar).Type;
  } else {
    // For an immediate, OperandVar is the number itself, so it is recorded as the known value and
    // not looked up as a variable.
    r.Type = VariableType::Integer;
    r.HasKnownValue = true;
    r.KnownValue = OperandVar;
  }

  if (DestVar) {
    StoreResult(Kind, Type, OperandVar, result.Text, *DestVar, DestIndexText);
    // With a destination, the text returned below names a register that is already released.
    variables.FreeVariable(result.Var);
  }
  return result.Text;
}

void CodeSelector::LoadOperand(int16_t Kind, int16_t Type, int16_t OperandVar, const std::string& IndexText,
                               const std::string& R) {
  // Must come before the table lookup, since a literal's OperandVar is no variable index.
  if (Kind == OperandKind::Immediate) {
    Emit("MOV", "#" + std::to_string(OperandVar), R);
    return;
  }
  const VariableEntry& v = C.Variables.Variable(OperandVar);
  const std::string a = Address(v.Address);
  const bool string = Type == VariableType::String || HoldsString(v);
  const int16_t width = ElementType(v);
  if (v.HoldsCallResult && !v.InMemory) {
    Emit("MOV", v.Location, R);
    return;
  }
  if (!IndexText.empty()) {
    // An element: the array's header (a member's slot) holds the address of element 0.
    const Temporary scratch = C.Registers.NewTemporary();
    // IndexText goes in as the index and comes out as the element's address, which the load then
    // goes through. The caller's index value is gone afterwards.
    C.Operations.ElementAddress(a, width, IndexText, scratch.Text);
    C.Variables.FreeVariable(scratch.Var);
    Emit(LoadMnemonic(width), "@" + IndexText, R);
    return;
  }
  if (string) {
    // A STRING stands for its address: a plain one's own, a member's from its slot, one
    // held in a register from the register.
    const bool slot = IsObjectMember(v) || Kind == OperandKind::MemoryIndirect;
    // A plain STRING at address 200 gives MOV #200, while a slot at 200 gives LDW 200, which
    // fetches the address kept there.
    if (Kind == OperandKind::Register || Kind == OperandKind::RegisterIndirect)
      Emit("MOV", v.Location, R);
    else
      Emit(slot ? "LDW" : "MOV", (slot ? "" : "#") + a, R);
    return;
  }
  switch (Kind) {
    case OperandKind::Register:
      Emit("MOV", v.Location, R);
      return;
    case OperandKind::RegisterIndirect:  // the register holds the value's address
      Emit(LoadMnemonic(width), "@" + v.Location, R);
      return;
    default:
      Emit(LoadMnemonic(width), CellOperand(v), R);
      return;
  }
}

void CodeSelector::StoreResult(int16_t Kind, int16_t Type, int16_t OperandVar, const std::string& R,
                               int16_t DestVar, const std::string& DestIndexText) {
  VariableEntry& d = C.Variables.Variable(DestVar);
  const bool constant = Kind == OperandKind::Immediate;
  // The constant test comes first so that a literal's value is not used as a variable index.
  const bool sourceString =
      !constant && (Type == VariableType::String || HoldsString(C.Variables.Variable(OperandVar)));
  if (d.ByReference && !d.InMemory && DestIndexText.empty()) {
    Emit("STW", R, "@" + d.Location);  // a BYREF parameter holds its variable's address
  } else if (!d.InMemory) {
    Emit("MOV", R, d.Location);
  } else if (HoldsString(d) && sourceString) {
    CopyString(R, OperandVar, DestVar);
  } else if (!DestIndexText.empty()) {
    const Temporary scratch = C.Registers.NewTemporary();
    C.Operations.ElementAddress(Address(d.Address), ElementType(d), DestIndexText, scratch.Text);
    C.Variables.FreeVariable(scratch.Var);
    Emit(StoreMnemonic(ElementType(d)), R, "@" + DestIndexText);
  } else {
    C.Operations.Store(R, DestVar);
  }
  // Only a constant stored into the variable itself is a value known while compiling.
  VariableEntry& stored = C.Variables.Variable(DestVar);
  // Any other store clears the flag, so a constant from an earlier assignment does not outlive it.
  stored.HasKnownValue = constant && DestIndexText.empty();
  if (stored.HasKnownValue) stored.KnownValue = OperandVar;
}

bool CodeSelector::IsStringLiteral(int16_t Var) const {
  const CompilerState& s = C.S;
  for (int16_t i = 0; i < s.StringLiteralCount; ++i)
    if (s.StringLiteralPool[static_cast<size_t>(i)].Variable == Var) return true;
  return false;
}

// The bound comes from the declared size, not the content: two bytes go to the tag and the NUL, so
// size 12 gives 10 and size 100 is capped at 64.
std::optional<int16_t> CodeSelector::KnownLength(int16_t SourceVar) const {
  const VariableEntry& v = C.Variables.Variable(SourceVar);
  if (!v.InMemory || IsObjectMember(v) || v.Type != VariableType::String) return std::nullopt;
  return static_cast<int16_t>(std::min<int>(v.Size - 2, kMaxStringCharacters));
}

// The copy moves the type tag, the characters and the closing NUL. A source that is known
// to fit is copied up to its NUL (with option 8 by the string move instruction); any other
// is copied at most up to the destination's size, which then gets its NUL.
void CodeSelector::CopyString(const std::string& Source, int16_t SourceVar, int16_t Destination) {
  const VariableEntry& d = C.Variables.Variable(Destination);
  const bool member = IsObjectMember(d);
  const int16_t capacity =
      static_cast<int16_t>(std::clamp<int>((member ? d.MemberStringSize : d.Size) - 2, 0, kMaxStringCharacters));
  const std::optional<int16_t> length = KnownLength(SourceVar);
  // Only a literal is reported as too long; a longer variable is cut to the capacity by the
  // counted loop.
  if (length && *length > capacity && IsStringLiteral(SourceVar)) {
    C.Reporter.ReportSyntaxError(kLiteralTooLongError,
                                 "String literal is longer than " + d.Name + " can hold (" +
                                     std::to_string(capacity) + " characters)",
                                 false);
  }
  const bool fits = length && *length <= capacity;
  const auto& options = C.S.CompilerOptions;
  // A member is left out because its Address is the slot that holds the STRING's address, not the
  // STRING.
  if (fits && !member && options[CompilerOption::StringMoveInstructions]) {
    Emit("MVS", "@" + Source, Address(d.Address));
    return;
  }
  const Temporary from = C.Registers.NewTemporary();
  const Temporary byte = C.Registers.NewTemporary();
  const Temporary to = C.Registers.NewTemporary();
  if (member)
    Emit("LDW", Address(d.Address), to.Text);
  else
    Emit("MOV", "#" + Address(d.Address), to.Text);
  Emit("MOV", Source, from.Text);
  Temporary count;
  if (!fits) {
    count = C.Registers.NewTemporary();
    Emit("MOV", "#" + std::to_string(capacity + 1), count.Text);  // the tag and the characters
  }
  // Taken after the set-up instructions, so that a repeat does not reload the pointers or the
  // count.
  const std::string top = std::to_string(C.S.NextCodeAddress);
  if (options[CompilerOption::AutoIncrementLoadStore]) {
    Emit("LDBI", "@" + from.Text, byte.Text);
    Emit("STBI", byte.Text, "@" + to.Text);
  } else {
    Emit("LDB", "@" + from.Text, byte.Text);
    Emit("ADD", "#1", from.Text);
    Emit("STB", byte.Text, "@" + to.Text);
    Emit("ADD", "#1", to.Text);
  }
  // Compared after the pointers have moved on, so the jump depends on the byte just copied. The
  // tag passes through the same test, so the loop relies on it not being zero.
  Emit("CMP", "#0", byte.Text);
  if (fits) {
    Emit("JNE", top);
  } else {
    // A copied NUL ends the loop early and skips the closing store; the target is filled in once
    // the end is known.
    const int16_t done = C.Emitter.EmitInstruction("JEQ", "?");
    Emit("SUB", "#1", count.Text);
    Emit("JNE", top);
    // With size 12 the count starts at 11: the tag and 10 characters are copied, and the pointer
    // then stands on the twelfth byte, which takes the NUL.
    Emit("STB", "#0", "@" + to.Text);
    C.Emitter.BackpatchJump(done, C.S.NextCodeAddress);
  }
  for (const Temporary& t : {from, byte, to, count}) C.Variables.FreeVariable(t.Var);
}

}  // namespace pentavore
