#include "compiler/back/code_selection.h"
#include "compiler/back/variable_access.h"
#include "compiler/front/source_compiler.h"

// STRING = STRING: the two strings are compared from their first characters (one byte
// after their type tags) up to the first pair of different bytes or their common NUL.

namespace pentavore {

// A plain STRING's characters start one byte after its address; a member's slot and a
// register hold the string's address.
void CodeSelector::LoadCharacterAddress(int16_t StringVar, const std::string& Register) {
  const VariableEntry& v = C.Variables.Variable(StringVar);
  const std::string address = std::to_string(v.Address);
  if (!v.InMemory) {
    Emit("MOV", v.Location, Register);
    Emit("ADD", "#1", Register);
  } else if (IsObjectMember(v)) {
    Emit("LDW", address, Register);
    Emit("ADD", "#1", Register);
  } else {
    Emit("MOV", "#" + std::to_string(v.Address + 1), Register);
  }
}

void CodeSelector::CompileStringOperation(int16_t FirstString, int16_t SecondString) {
  VariableScopes& variables = C.Variables;
  if (!HoldsString(variables.Variable(FirstString)) || !HoldsString(variables.Variable(SecondString))) return;
  const Temporary second = C.Registers.NewTemporary();      // T1 walks the second string,
  const Temporary secondByte = C.Registers.NewTemporary();  // T2 holds its byte,
  const Temporary first = C.Registers.NewTemporary();       // T3 walks the first string,
  const Temporary firstByte = C.Registers.NewTemporary();   // T4 holds its byte.
  LoadCharacterAddress(FirstString, first.Text);
  LoadCharacterAddress(SecondString, second.Text);
  if (C.S.CompilerOptions[CompilerOption::StringCompareInstructions]) {
    Emit("CPS", "@" + first.Text, "@" + second.Text);
  } else {
    const std::string top = std::to_string(C.S.NextCodeAddress);
    if (C.S.CompilerOptions[CompilerOption::AutoIncrementLoadStore]) {
      Emit("LDBI", "@" + second.Text, secondByte.Text);
      Emit("LDBI", "@" + first.Text, firstByte.Text);
    } else {
      Emit("LDB", "@" + second.Text, secondByte.Text);
      Emit("ADD", "#1", second.Text);
      Emit("LDB", "@" + first.Text, firstByte.Text);
      Emit("ADD", "#1", first.Text);
    }
    Emit("CMP", secondByte.Text, firstByte.Text);
    const int16_t different = C.Emitter.EmitInstruction("JNE", "?");
    Emit("CMP", "#0", secondByte.Text);
    const int16_t ended = C.Emitter.EmitInstruction("JEQ", "?");
    Emit("JMP", top);
    C.Emitter.BackpatchJump(different, C.S.NextCodeAddress);
    C.Emitter.BackpatchJump(ended, C.S.NextCodeAddress);
  }
  for (const Temporary& t : {second, secondByte, first, firstByte}) variables.FreeVariable(t.Var);
}

}  // namespace pentavore
