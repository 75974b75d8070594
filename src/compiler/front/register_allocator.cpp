#include "compiler/front/register_allocator.h"

#include <algorithm>

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "shell/number_text.h"

namespace pentavore {

namespace {
inline constexpr int16_t kLastTempNumber = 10000;

bool Listed(const SubroutineEntry& Sub, int16_t Register) {
  const auto end = Sub.UsedRegisters.begin() + std::clamp<int16_t>(Sub.UsedRegisterCount, 0, kMaxUsedRegisters);
  return std::find(Sub.UsedRegisters.begin(), end, Register) != end;
}

// A routine of a library that the OS links while the program runs was compiled apart from
// this program, perhaps long before it: which registers it writes cannot be known here, so
// it may write any of them. A routine of a static library has its code copied into this
// program when code is generated, and from then on its writes are recorded like those of
// the program's own code; before that (in the syntax pass, or at a call written above its
// declaration) they are not known either.
bool WritesUnknownRegisters(const SubroutineEntry& Sub) {
  return Sub.IsLibrary && (!Sub.IsStaticLibrary || Sub.StartAddress == -1);
}

bool MayWrite(const SubroutineEntry& Sub, int16_t Register) {
  return WritesUnknownRegisters(Sub) || Listed(Sub, Register);
}
}  // namespace

int16_t RegisterAllocator::FirstUsableRegister() const { return C.Sim.RegisterRange.First; }
int16_t RegisterAllocator::LastUsableRegister() const { return C.Sim.RegisterRange.Last; }

int16_t RegisterAllocator::FindFreeRegister() const {
  const auto& registers = C.S.RegisterTable;
  for (int16_t r = FirstUsableRegister(); r <= LastUsableRegister(); ++r)
    if (r >= 0 && static_cast<size_t>(r) < registers.size() && !registers[static_cast<size_t>(r)].InUse) return r;
  return -1;
}

void RegisterAllocator::BindRegister(int16_t Register, int16_t VarIndex) {
  VariableEntry& variable = C.S.VariableTable[static_cast<size_t>(VarIndex)];
  CompilerRegisterEntry& entry = C.S.RegisterTable[static_cast<size_t>(Register)];
  entry.InUse = true;
  entry.Variable = VarIndex;
  entry.CallSaveOrder = 0;
  entry.IsTemp = variable.IsTemp;
  variable.Register = Register;
  variable.Location = "R" + SupportModule::PaddedNumber(Register, 2);
}

// Temporaries are named "_$TempReg" with a number and "$"; after 10000 the numbers start
// again at 0.
std::string RegisterAllocator::NewTempRegisterName() {
  int16_t& counter = C.S.TempNameCounter;
  counter = counter >= kLastTempNumber ? int16_t{0} : static_cast<int16_t>(counter + 1);
  return "_$TempReg" + std::to_string(counter) + "$";
}

std::string RegisterAllocator::AllocateRegister(int16_t VarIndex, int16_t, int16_t) const {
  if (VarIndex < 0 || VarIndex >= kVariableTableSize) return {};
  return C.S.VariableTable[static_cast<size_t>(VarIndex)].Location;
}

Temporary RegisterAllocator::NewTemporary() {
  const int16_t var = C.Variables.FindOrDeclareVariable(NewTempRegisterName(), true);
  return {var, AllocateRegister(var)};
}

// Code generation starts with exactly the registers of the variables still alive.
void RegisterAllocator::ReleaseUnboundRegisters() {
  CompilerState& s = C.S;
  const size_t count = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(C.Sim.RegisterCount, 0)),
                                        s.RegisterTable.size());
  for (size_t r = 0; r < count; ++r) s.RegisterTable[r].Marked = true;
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = s.VariableTable[static_cast<size_t>(i)];
    if (v.InUse && v.Register >= 0 && static_cast<size_t>(v.Register) < s.RegisterTable.size())
      s.RegisterTable[static_cast<size_t>(v.Register)].Marked = false;
  }
  for (size_t r = 0; r < count; ++r) {
    if (!s.RegisterTable[r].Marked) continue;
    s.RegisterTable[r].InUse = false;
    s.RegisterTable[r].Marked = false;
  }
}

void RegisterAllocator::AddUsedRegister(int16_t SubroutineIndex, int16_t RegisterNumber) {
  if (SubroutineIndex < 0 || SubroutineIndex >= kSubroutineTableSize) return;
  SubroutineEntry& sub = C.S.SubroutineTable[static_cast<size_t>(SubroutineIndex)];
  if (Listed(sub, RegisterNumber)) return;
  if (sub.UsedRegisterCount >= kMaxUsedRegisters) {
    C.Reporter.ReportSyntaxError(kTooManyUsedRegistersError,
                                 "Compiler limitation: More than 64 registers used in one subroutine", false);
    return;
  }
  sub.UsedRegisters[static_cast<size_t>(sub.UsedRegisterCount++)] = RegisterNumber;
}

void RegisterAllocator::AddCalleeRegisters(int16_t CallerIndex, int16_t CalleeIndex) {
  if (CalleeIndex < 0 || CalleeIndex >= kSubroutineTableSize) return;
  const SubroutineEntry& callee = C.S.SubroutineTable[static_cast<size_t>(CalleeIndex)];
  if (WritesUnknownRegisters(callee)) {
    AddEveryUsableRegister(CallerIndex);
    return;
  }
  for (int16_t k = 0; k < callee.UsedRegisterCount && k < kMaxUsedRegisters; ++k)
    AddUsedRegister(CallerIndex, callee.UsedRegisters[static_cast<size_t>(k)]);
}

void RegisterAllocator::AddEveryUsableRegister(int16_t SubroutineIndex) {
  for (int16_t r = std::max<int16_t>(FirstUsableRegister(), 0); r <= LastUsableRegister(); ++r)
    AddUsedRegister(SubroutineIndex, r);
}

void RegisterAllocator::SaveRegister(int16_t Register, const std::string& Operand, int16_t& Count) {
  C.Emitter.EmitInstruction("PSH", Operand);
  C.S.RegisterTable[static_cast<size_t>(Register)].CallSaveOrder = static_cast<int16_t>(-(Count + 1));
  ++Count;
}

// The caller saves the registers that the callee may write and that hold live variables.
int16_t RegisterAllocator::SaveRegistersForCall(int16_t CalleeIndex) {
  CompilerState& s = C.S;
  if (CalleeIndex < 0 || CalleeIndex >= kSubroutineTableSize) return 0;
  const SubroutineEntry& callee = s.SubroutineTable[static_cast<size_t>(CalleeIndex)];
  int16_t count = 0;
  auto known = [&s](int16_t r) { return r >= 0 && static_cast<size_t>(r) < s.RegisterTable.size(); };
  if (s.CurrentSubroutine == -1) {
    for (int i = 0; i <= kLastVariableEntry; ++i) {
      const VariableEntry& v = s.VariableTable[static_cast<size_t>(i)];
      if (!v.InUse || !known(v.Register)) continue;
      if (s.RegisterTable[static_cast<size_t>(v.Register)].Variable == i && MayWrite(callee, v.Register))
        SaveRegister(v.Register, v.Location, count);
    }
    return count;
  }
  if (s.CurrentSubroutine < 0 || s.CurrentSubroutine >= kSubroutineTableSize) return 0;
  const SubroutineEntry& caller = s.SubroutineTable[static_cast<size_t>(s.CurrentSubroutine)];
  for (int16_t k = 0; k < caller.UsedRegisterCount && k < kMaxUsedRegisters; ++k) {
    const int16_t r = caller.UsedRegisters[static_cast<size_t>(k)];
    if (known(r) && s.RegisterTable[static_cast<size_t>(r)].InUse && MayWrite(callee, r))
      SaveRegister(r, "R" + SupportModule::PaddedNumber(r, 2), count);
  }
  return count;
}

// The register pushed last is popped first.
void RegisterAllocator::RestoreRegistersAfterCall(int16_t Count) {
  CompilerState& s = C.S;
  for (int16_t i = 0; i < Count; ++i) {
    for (int v = std::max<int>(FirstUsableRegister(), 0); v <= kLastVariableEntry; ++v) {
      const VariableEntry& variable = s.VariableTable[static_cast<size_t>(v)];
      const int16_t r = variable.Register;
      if (r < 0 || static_cast<size_t>(r) >= s.RegisterTable.size()) continue;
      if (s.RegisterTable[static_cast<size_t>(r)].CallSaveOrder != i - Count) continue;
      C.Emitter.EmitInstruction("POP", variable.Location);
      s.RegisterTable[static_cast<size_t>(r)].CallSaveOrder = 0;
      break;
    }
  }
}

}  // namespace pentavore
