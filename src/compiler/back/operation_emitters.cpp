#include "compiler/back/operation_emitters.h"

#include "compiler/back/operand_texts.h"
#include "compiler/back/variable_access.h"
#include "compiler/front/source_compiler.h"

namespace pentavore {

void OperationEmitters::Emit(const std::string& Mnemonic, const std::string& Op1, const std::string& Op2) {
  C.Emitter.EmitInstruction(Mnemonic, Op1, Op2);
}

void OperationEmitters::Release(const Temporary& Temp) { C.Variables.FreeVariable(Temp.Var); }

// A plain variable is read at its address; a member through its slot, which holds the
// address of the member's storage. Each is read as wide as its own type.
void OperationEmitters::Load(int16_t Variable, const std::string& Register) {
  const VariableEntry& v = C.Variables.Variable(Variable);
  Emit(LoadMnemonic(v.Type), CellOperand(v), Register);
}

void OperationEmitters::Store(const std::string& Source, int16_t Variable) {
  const VariableEntry& v = C.Variables.Variable(Variable);
  Emit(StoreMnemonic(v.Type), Source, CellOperand(v));
}

std::string OperationEmitters::SourceText(int16_t SourceVariable, Temporary& Loaded) {
  const VariableEntry& s = C.Variables.Variable(SourceVariable);
  if (!s.InMemory) return s.Location;
  Loaded = C.Registers.NewTemporary();
  Load(SourceVariable, Loaded.Text);
  return Loaded.Text;
}

void OperationEmitters::EmitOperationOnVariable(const std::string& Op, const std::string& Source,
                                                int16_t Destination) {
  const VariableEntry& d = C.Variables.Variable(Destination);
  if (!d.InMemory) {
    Emit(Op, Source, d.Location);
  } else if (Op == "MOV") {
    Store(Source, Destination);
  } else {
    const Temporary work = C.Registers.NewTemporary();
    Load(Destination, work.Text);
    Emit(Op, Source, work.Text);
    Store(work.Text, Destination);
    Release(work);
  }
}

void OperationEmitters::EmitMoveImmediateToVariable(const std::string& Source, int16_t Destination) {
  EmitOperationOnVariable("MOV", Source, Destination);
}

void OperationEmitters::EmitOperationWithImmediate(const std::string& Op, const std::string& Source,
                                                   int16_t Destination) {
  EmitOperationOnVariable(Op, Source, Destination);
}

void OperationEmitters::EmitOperationWithSourceVariable(const std::string& Op, int16_t SourceVariable,
                                                        int16_t Destination) {
  Temporary loaded;
  const std::string source = SourceText(SourceVariable, loaded);
  EmitOperationOnVariable(Op, source, Destination);
  Release(loaded);
}

void OperationEmitters::EmitMoveBetweenVariables(int16_t SourceVariable, int16_t Destination) {
  EmitOperationWithSourceVariable("MOV", SourceVariable, Destination);
}

void OperationEmitters::EmitOperationBetweenVariables(const std::string& Op, int16_t SourceVariable,
                                                      int16_t Destination, bool ReuseSourceTemporary) {
  if (!ReuseSourceTemporary || !C.Variables.Variable(Destination).InMemory) {
    EmitOperationWithSourceVariable(Op, SourceVariable, Destination);
    return;
  }
  Temporary loaded;
  const std::string work = SourceText(SourceVariable, loaded);
  Emit(Op, work, work);
  Store(work, Destination);
  Release(loaded);
}

void OperationEmitters::EmitWithSourceOperand(const std::string& Op, const std::string& Source, int16_t SourceType,
                                              const std::string& SourceIndex, int16_t Destination) {
  if (SupportModule::IsImmediateOperand(Source)) {
    EmitOperationOnVariable(Op, Source, Destination);
    return;
  }
  if (SupportModule::IsRegisterOperand(Source)) {
    const int16_t variable = C.Variables.VariableOfOperand(Source);
    if (variable == -1)
      EmitOperationOnVariable(Op, Source, Destination);
    else
      EmitOperationWithSourceVariable(Op, variable, Destination);
    return;
  }
  // A STRING held in a register stands for the address the register holds.
  const bool registerString = Source.size() > 1 && Source[1] == 'R' && SourceType == VariableType::String;
  if (registerString) {
    EmitWithSourceOperand(Op, Source.substr(1), SourceType, {}, Destination);
    return;
  }
  if (!SupportModule::IsNumericOperand(Source) && (Source.empty() || Source.front() != '@')) return;
  const Temporary work = C.Registers.NewTemporary();
  LoadOperand(Source, SourceType, SourceIndex, work.Text);
  EmitOperationOnVariable(Op, work.Text, Destination);
  Release(work);
}

// A direct address is a variable's cell, or with an index an element of the array whose
// header word at that address holds the address of element 0 (word elements are 3 bytes
// apart). "@Rnn" is read through the register, "@n" through the member slot at n; a STRING
// stands for its address, which a member's slot holds.
void OperationEmitters::LoadOperand(const std::string& Source, int16_t SourceType, const std::string& SourceIndex,
                                    const std::string& Register) {
  const char* width = LoadMnemonic(SourceType);
  if (Source.front() == '@' && !SourceIndex.empty()) {
    LoadOperand(Source.substr(1), SourceType, SourceIndex, Register);  // an array member: its slot
    return;
  }
  if (Source.front() == '@') {
    if (SourceType == VariableType::String)
      Emit("LDW", Source.substr(1), Register);
    else
      Emit(width, Source, Register);
    return;
  }
  if (SourceIndex.empty()) {
    if (SourceType == VariableType::String)
      Emit("MOV", "#" + Source, Register);
    else
      Emit(width, Source, Register);
    return;
  }
  ElementAddress(Source, SourceType, SourceIndex, Register);
  Emit(width, "@" + SourceIndex, Register);
}

void OperationEmitters::ElementAddress(const std::string& Address, int16_t ElementType, const std::string& Index,
                                       const std::string& Scratch) {
  if (ElementType != VariableType::Byte) Emit("MUL", "#3", Index);
  Emit("LDW", Address, Scratch);
  Emit("ADD", Scratch, Index);
}

}  // namespace pentavore
