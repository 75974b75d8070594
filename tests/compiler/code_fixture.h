#pragma once
// The compiler half-way through code generation: a program scope open, registers free,
// and a few tokens to read. Variables are placed by hand where a case needs them, so that
// the emitted code can be compared register by register.

#include "compiler_fixture.h"

namespace pentavore::testing {

class CodeFixture : public CompilerFixture {
 protected:
  CodeFixture() {
    S.FastCompile = true;
    Window.DisplayOnlyFirstErrCheck.SetValue(0);
    S.RegisterTable.assign(static_cast<size_t>(Sim.RegisterCount) + 1, CompilerRegisterEntry{});
    S.GeneratingCode = true;
    Compiler.Variables.PushScope("P");
  }

  // The tokens of Text (and an END after them, so that look-aheads find a next token),
  // with the cursor before the first.
  void Read(const std::string& Text) {
    const std::string source = Text + " END\r\n";
    Window.CurrentSourceBox().SetText(source);
    Compiler.Lexer.Tokenize(source);
    S.TokenCursor = -1;
    S.CodeCount = 0;
    S.NextCodeAddress = 0;
  }

  VariableEntry& Var(int16_t index) { return S.VariableTable.at(static_cast<size_t>(index)); }

  // A declared variable in the lowest free register (Filler names take registers away).
  int16_t RegisterVariable(const std::string& Name, int16_t Type = VariableType::Integer) {
    const int16_t index = Compiler.Variables.FindOrDeclareVariable(Name, false, true);
    Var(index).Type = Type;
    return index;
  }
  // Takes the next Count registers, so that later variables and temporaries land higher.
  void SkipRegisters(int Count) {
    for (int i = 0; i < Count; ++i) RegisterVariable("FILLER" + std::to_string(++Fillers));
  }
  int Fillers = 0;

  // A declared variable in data memory at Address.
  int16_t MemoryVariable(const std::string& Name, int16_t Type, int16_t Address) {
    const int16_t index = Compiler.Variables.FindOrDeclareVariable(Name, false, true, true);
    Var(index).Type = Type;
    Var(index).Address = Address;
    return index;
  }
  int16_t StringVariable(const std::string& Name, int16_t Address, int16_t Length) {
    const int16_t index = MemoryVariable(Name, VariableType::String, Address);
    Var(index).Size = static_cast<int16_t>(Length + 2);
    return index;
  }
  int16_t ArrayVariable(const std::string& Name, int16_t ElementType, int16_t Address, int16_t Length) {
    const int16_t index = MemoryVariable(Name, ElementType, Address);
    Var(index).IsArray = true;
    Var(index).ElementType = ElementType;
    Var(index).ArrayLength = Length;
    return index;
  }

  // Object O of a class K whose public member M (of Type) has its slot at Address: the
  // variable O.M that the class's instantiation makes.
  int16_t ObjectWithMember(int16_t Type, int16_t Address, int16_t MemberStringSize = 0) {
    S.ClassTable.assign(1, ClassEntry{"K", -1, "P_CLASS_K", 0, {}, 0, false});
    S.ClassCount = 0;
    const int16_t object = MemoryVariable("O", VariableType::Object, 90);
    Var(object).ObjectClass = 0;
    const int16_t declared = MemoryVariable("M", Type, 30);
    Var(declared).OwnerClass = 0;
    Var(declared).Visibility = 1;
    const int16_t member = MemoryVariable("O.M", Type, Address);
    Var(member).OwnerClass = 0;
    Var(member).Visibility = 1;
    Var(member).MemberStringSize = MemberStringSize;
    return member;
  }
};

}  // namespace pentavore::testing
