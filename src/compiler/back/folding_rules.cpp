#include "compiler/back/peephole_window.h"
#include "compiler/front/source_compiler.h"

// Constant folding and strength reduction. This CPU raises exception 2 when a result
// leaves -32768 to 32767, so two operations fold into one only when the one overflows
// exactly when the two would have, and never into a value that leaves that range.

namespace pentavore {

namespace {

bool Fits(int32_t Value) { return Value >= -32768 && Value <= 32767; }

// Division truncated toward zero, as the CPU divides.
int32_t Quotient(int32_t A, int32_t B) { return A / B; }

// The literal P becomes when P and C (both with literals, a and b, on one register) are
// one operation; none when they may not be folded.
std::optional<std::pair<std::string, int32_t>> Folded(std::string_view P, int32_t A, std::string_view C, int32_t B) {
  const bool pAdds = P == "ADD" || P == "SUB", cAdds = C == "ADD" || C == "SUB";
  if (pAdds && cAdds) {
    // The two steps go the same way, so the first overflows only when the sum does.
    const int32_t first = P == "ADD" ? A : -A, second = C == "ADD" ? B : -B;
    if ((first < 0 && second > 0) || (first > 0 && second < 0)) return std::nullopt;
    const int32_t value = P == C ? A + B : A - B;
    if (!Fits(value)) return std::nullopt;
    return std::pair{std::string(P), value};
  }
  if (P == "MUL" && C == "MUL") {
    // |R*a| <= |R*a*b| for |b| >= 1; b = -1 could turn an overflowing 32768 into -32768.
    if (A == 0 || B == 0 || B == -1 || !Fits(A * B)) return std::nullopt;
    return std::pair{std::string("MUL"), A * B};
  }
  if (P == "MUL" && C == "DIV") {
    // Exact only when b divides a, and safe only when R*a cannot overflow on its own.
    if (B == 0 || A % B != 0 || A < -1 || A > 1) return std::nullopt;
    return std::pair{std::string("MUL"), Quotient(A, B)};
  }
  if (P == "DIV" && C == "DIV") {
    // Truncating twice is truncating once by the product; -32768 / -1 overflows.
    if (A == 0 || B == 0 || A == -1 || B == -1 || !Fits(A * B)) return std::nullopt;
    return std::pair{std::string("DIV"), A * B};
  }
  return std::nullopt;
}

}  // namespace

bool CodeOptimiser::ConstantFolding(Window& W) {
  CodeEntry *cur = W.Cur, *prev = W.Prev;
  const OperandSummary &c = W.c, &p = W.p;
  if (!prev || !p.SecondIsRegister || !c.SecondIsRegister || p.SecondRegister != c.SecondRegister ||
      !p.FirstIsLiteral || !c.FirstIsLiteral || prev->HasCodeAddressOperand || cur->HasCodeAddressOperand)
    return false;
  const int32_t a = p.FirstValue, b = c.FirstValue;
  std::optional<std::pair<std::string, int32_t>> folded;
  // 12. A literal moved into a register, then an operation with a literal on it.
  if (W.Is(prev, "MOV") && (W.Is(cur, "ADD") || W.Is(cur, "SUB") || W.Is(cur, "MUL") || W.Is(cur, "DIV"))) {
    int32_t value = 0;
    if (cur->Mnemonic == "ADD") value = a + b;
    if (cur->Mnemonic == "SUB") value = a - b;
    if (cur->Mnemonic == "MUL") value = a * b;
    if (cur->Mnemonic == "DIV") {
      if (b == 0) return false;
      value = Quotient(a, b);
    }
    if (Fits(value)) folded = std::pair{std::string("MOV"), value};
  } else if (C.Emitter.IsArithmeticOpcode(prev->Code.Bytes[0])) {
    // 13. Two operations with literals on one register.
    folded = Folded(prev->Mnemonic, a, cur->Mnemonic, b);
  }
  if (!folded || !NotTarget(W, W.I)) return false;
  prev->Mnemonic = folded->first;
  prev->Op1 = "#" + std::to_string(folded->second);
  Reencode(*prev);
  RemoveCurrent(W);
  return true;
}

bool CodeOptimiser::StrengthReduction(Window& W) {
  CodeEntry* cur = W.Cur;
  const OperandSummary& c = W.c;
  if (cur->Mnemonic != "MUL" || !c.FirstIsLiteral || !c.SecondIsRegister) return false;
  const CodeEntry original = *cur;
  int16_t exponent = 0;
  if (c.FirstValue == 0) {
    // 22. Times zero is zero.
    cur->Mnemonic = "MOV";
  } else if (IsPowerOfTwo(c.FirstValue, exponent)) {
    // 23. Times 2 to the k is a shift by k (both overflow alike). A division is never a
    // shift: SHR rounds halves to even where DIV truncates.
    cur->Mnemonic = "SHL";
    cur->Op1 = "#" + std::to_string(exponent);
  } else {
    return false;
  }
  return ChangeInPlace(W, original);
}

}  // namespace pentavore
