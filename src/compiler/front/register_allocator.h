#pragma once
// Register allocation: which registers the compiler may give out (R01 up, never R00), how a
// register is bound to a variable and released, the names of temporaries, the registers
// kept at the start of code generation, and saving registers around subroutine calls.

#include <cstdint>
#include <string>

namespace pentavore {

class SourceCompiler;

inline constexpr int16_t kTooManyUsedRegistersError = 1298;

// A compiler temporary: its variable and the operand text code uses for it ("Rnn", or a
// "P<i>" placeholder when no register was free).
struct Temporary {
  int16_t Var = -1;
  std::string Text;
};

class RegisterAllocator {
 public:
  explicit RegisterAllocator(SourceCompiler& compiler) : C(compiler) {}

  int16_t FirstUsableRegister() const;
  int16_t LastUsableRegister() const;
  // The lowest usable register no variable holds; -1 when all are taken.
  int16_t FindFreeRegister() const;
  // Binds a free register to a variable: its operand text becomes "Rnn".
  void BindRegister(int16_t Register, int16_t VarIndex);

  std::string NewTempRegisterName();
  std::string AllocateRegister(int16_t VarIndex, int16_t Unused1 = -1, int16_t Unused2 = -1) const;
  // Declares a fresh temporary in the current scope and binds it.
  Temporary NewTemporary();
  void ReleaseUnboundRegisters();
  void AddUsedRegister(int16_t SubroutineIndex, int16_t RegisterNumber);
  // What a callee writes, its caller writes too: a call to the caller must save those
  // registers as well.
  void AddCalleeRegisters(int16_t CallerIndex, int16_t CalleeIndex);
  int16_t SaveRegistersForCall(int16_t CalleeIndex);
  void RestoreRegistersAfterCall(int16_t Count);

 private:
  void AddEveryUsableRegister(int16_t SubroutineIndex);
  // Pushes a register for a call and marks it with its place among the pushes.
  void SaveRegister(int16_t Register, const std::string& Operand, int16_t& Count);
  SourceCompiler& C;
};

}  // namespace pentavore
