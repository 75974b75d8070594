#include <cstdlib>

#include "app/simulator.h"
#include "compiler/back/instruction_explanations.h"
#include "compiler/back/peephole_window.h"
#include "compiler/front/source_compiler.h"

// The peephole rules: each compares the current instruction with the one or two before it
// and, where the pair does needless work, removes or merges it. A rule never changes what
// the program computes; where the status flags a removed instruction would set could still
// be read, the rule leaves it alone.

namespace pentavore {

namespace {

int32_t SizeOf(const CodeEntry* Entry) { return std::atoi(Entry->Size.c_str()); }

bool MnemonicIn(std::string_view Mnemonic, std::initializer_list<std::string_view> Names) {
  for (const auto name : Names)
    if (name == Mnemonic) return true;
  return false;
}

bool SameRegister(bool A, int16_t RegisterA, bool B, int16_t RegisterB) { return A && B && RegisterA == RegisterB; }

// A plain decimal data address, as the compiler writes one.
bool PlainAddress(const std::string& Text) {
  if (Text.empty()) return false;
  for (const char c : Text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

int16_t CodeOptimiser::OptimizeInstruction(int16_t Count, std::string& Mnemonic, std::string_view Operand1,
                                           std::string_view Operand2, std::string* Comment, int16_t& Delta,
                                           int16_t& Removed) {
  CompilerState& s = C.S;
  Delta = 0;
  Removed = 0;
  ChangedInPlace_ = false;
  if (!InPass_) WrittenKnown_ = false;
  const int i = s.CodeCount;
  if (i < 0 || i >= Count) return 0;
  CodeEntry& current = Entry(i);
  if (current.DoNotOptimise || IsKeptIndex(i)) return 0;
  Window w;
  w.Count = Count;
  w.I = i;
  w.Cur = &current;
  w.co = &OpcodeOf(current);
  DecodeInstructionOperands(w.c, s.NextCodeAddress, Mnemonic, Operand1, Operand2);
  if (i >= 1 && !IsKeptIndex(i - 1)) {
    w.Prev = &Entry(i - 1);
    w.po = &OpcodeOf(*w.Prev);
    w.p = Summary(i - 1, static_cast<int16_t>(std::atoi(w.Prev->Address.c_str())));
  }
  if (w.Prev && i >= 2 && !IsKeptIndex(i - 2)) {
    w.Before = &Entry(i - 2);
    w.qo = &OpcodeOf(*w.Before);
    w.q = Summary(i - 2, static_cast<int16_t>(std::atoi(w.Before->Address.c_str())));
  }
  const auto& options = s.CompilerOptions;
  bool applied = options[CompilerOption::RemoveRedundantCode] && RedundantCode(w);
  if (!applied && options[CompilerOption::StrengthReduction]) applied = StrengthReduction(w);
  if (!applied) return 0;
  TargetsChanged();
  ChangedInPlace_ = w.Result == 0;
  Delta = w.Delta;
  Removed = static_cast<int16_t>(i - s.CodeCount);
  if (s.CodeCount >= 0) {
    CodeEntry& changed = Entry(s.CodeCount);
    Mnemonic = changed.Mnemonic;
    if (Comment) *Comment = changed.Comment = ExplainEntry(C, changed);
  } else {
    Mnemonic.clear();
  }
  return w.Result;
}

bool CodeOptimiser::IsKeptIndex(int Index) const {
  const CompilerState& s = C.S;
  for (int g = 0; g < s.GuardBlockCount && g < static_cast<int>(s.GuardBlockTable.size()); ++g) {
    const GuardBlock& block = s.GuardBlockTable[static_cast<size_t>(g)];
    if (block.StoreIndex == Index || block.RestoreIndex == Index) return true;
  }
  return false;
}

bool CodeOptimiser::NotTarget(const Window& W, int Index) { return !IsJumpTarget(W.Count, static_cast<int16_t>(Index)); }

bool CodeOptimiser::FlagsFree(const Window& W) { return !FlagsLiveAfter(W.I, W.Count); }

bool CodeOptimiser::RegisterFree(const Window& W, int Register) { return !RegisterLiveAfter(W.I, W.Count, Register); }

// ---- What a rule does to the buffer ----

void CodeOptimiser::RemoveCurrent(Window& W) {
  W.Delta = static_cast<int16_t>(W.Delta - SizeOf(W.Cur));
  --C.S.CodeCount;
  W.Result = -1;
}

void CodeOptimiser::RemoveCurrentAndPrevious(Window& W) {
  W.Delta = static_cast<int16_t>(W.Delta - SizeOf(W.Cur) - SizeOf(W.Prev));
  C.S.CodeCount = static_cast<int16_t>(C.S.CodeCount - 2);
  W.Result = -1;
}

// The predecessor, its texts already changed, takes the current entry's work.
void CodeOptimiser::PreviousAbsorbsCurrent(Window& W) {
  const int32_t before = SizeOf(W.Prev);
  Reencode(*W.Prev);
  W.Delta = static_cast<int16_t>(SizeOf(W.Prev) - before - SizeOf(W.Cur));
  --C.S.CodeCount;
  W.Result = -1;
}

// The current entry, its texts possibly changed, takes the predecessor's slot and address.
void CodeOptimiser::CurrentReplacesPrevious(Window& W) {
  const int32_t before = SizeOf(W.Cur);
  Reencode(*W.Cur);
  W.Delta = static_cast<int16_t>(SizeOf(W.Cur) - before - SizeOf(W.Prev));
  const std::string address = W.Prev->Address;
  *W.Prev = *W.Cur;
  W.Prev->Address = address;
  --C.S.CodeCount;
  W.Result = -1;
}

// The current entry's texts changed; it keeps its size or becomes one byte shorter.
bool CodeOptimiser::ChangeInPlace(Window& W, const CodeEntry& Original) {
  Reencode(*W.Cur);
  const int32_t change = SizeOf(W.Cur) - SizeOf(&Original);
  if (change != 0 && change != -1) {
    *W.Cur = Original;
    return false;
  }
  W.Delta = static_cast<int16_t>(change);
  W.Result = static_cast<int16_t>(-change);
  return true;
}

// ---- Redundant code ----

bool CodeOptimiser::RedundantCode(Window& W) {
  const OperandSummary &c = W.c, &p = W.p, &q = W.q;
  CodeEntry *cur = W.Cur, *prev = W.Prev;
  const int i = W.I;
  if (UnwrittenTemporary(W)) return true;
  if (!prev) return JumpToNext(W) || RemovedNeutral(W);
  // 2. Load over load: the first load's value is never seen.
  if (W.po->IsLoad == 1 && W.co->IsLoad == 1 && MnemonicIn(prev->Mnemonic, {"MOV", "LDB", "LDW", "LNS"}) &&
      SameRegister(p.SecondIsRegister, p.SecondRegister, c.SecondIsRegister, c.SecondRegister) &&
      !(c.FirstAnyRegister && c.FirstRegister == p.SecondRegister) && NotTarget(W, i) &&
      (W.co->UpdatesStatusFlags == 1 || W.po->UpdatesStatusFlags == 0 || FlagsFree(W))) {
    CurrentReplacesPrevious(W);
    return true;
  }
  // 3. Swap back: MOV Ra, Rb then MOV Rb, Ra.
  if (W.Is(prev, "MOV") && W.Is(cur, "MOV") && p.FirstIsRegister && p.SecondIsRegister && c.FirstIsRegister &&
      c.SecondIsRegister && p.FirstRegister == c.SecondRegister && p.SecondRegister == c.FirstRegister &&
      NotTarget(W, i)) {
    if (!cur->Op1IsTemp) {
      RemoveCurrent(W);
      return true;
    }
    if (FlagsFree(W) && RegisterFree(W, p.SecondRegister)) {
      RemoveCurrentAndPrevious(W);
      return true;
    }
  }
  const bool movedTemporary = W.Is(prev, "MOV") && cur->Op1IsTemp &&
                              SameRegister(p.SecondIsRegister, p.SecondRegister, c.FirstIsRegister, c.FirstRegister);
  // 4. CMP of a temporary just moved: compare the moved value itself.
  if (movedTemporary && W.Is(cur, "CMP") && !(c.SecondAnyRegister && c.SecondRegister == c.FirstRegister) &&
      NotTarget(W, i) && RegisterFree(W, p.SecondRegister)) {
    prev->Mnemonic = "CMP";
    prev->Op2 = cur->Op2;
    prev->Op2Scope = cur->Op2Scope;
    prev->Op2IsTemp = cur->Op2IsTemp;
    PreviousAbsorbsCurrent(W);
    return true;
  }
  // 5. CMP against a temporary just moved from a register: compare that register.
  if (W.Is(prev, "MOV") && p.FirstIsRegister && p.SecondIsRegister && W.Is(cur, "CMP") && cur->Op2IsTemp &&
      SameRegister(c.SecondIsRegister, c.SecondRegister, true, p.SecondRegister) &&
      !(c.FirstAnyRegister && c.FirstRegister == p.SecondRegister) && NotTarget(W, i) &&
      RegisterFree(W, p.SecondRegister)) {
    cur->Op2 = prev->Op1;
    cur->Op2Scope = prev->Op1Scope;
    cur->Op2IsTemp = prev->Op1IsTemp;
    CurrentReplacesPrevious(W);
    return true;
  }
  // 6. The same instruction twice.
  if (cur->Mnemonic == prev->Mnemonic && MnemonicIn(cur->Mnemonic, {"MOV", "STW", "STB", "LDW", "LDB", "LNS"}) &&
      cur->Op1 == prev->Op1 && (cur->Op1.empty() || cur->Op2 == prev->Op2) &&
      !(c.FirstAnyRegister && p.SecondAnyRegister && c.FirstRegister == p.SecondRegister &&
        !MnemonicIn(cur->Mnemonic, {"STW", "STB"})) &&
      NotTarget(W, i)) {
    RemoveCurrent(W);
    return true;
  }
  // 7. Storing back the word just loaded from the same place.
  if (MnemonicIn(prev->Mnemonic, {"LDW", "LNS"}) && W.Is(cur, "STW") &&
      SameRegister(p.SecondIsRegister, p.SecondRegister, c.FirstIsRegister, c.FirstRegister) &&
      PlainAddress(prev->Op1) && prev->Op1 == cur->Op2 && NotTarget(W, i)) {
    RemoveCurrent(W);
    return true;
  }
  // 8 and 9. Loading the word just stored: take it from where it came from.
  if (W.Is(prev, "STW") && MnemonicIn(cur->Mnemonic, {"LDW", "LNS"}) && PlainAddress(prev->Op2) &&
      prev->Op2 == cur->Op1 && NotTarget(W, i)) {
    const bool setsFlags = W.co->UpdatesStatusFlags == 1;
    if (p.FirstIsRegister && p.FirstRegister == c.SecondRegister) {
      if (!setsFlags || FlagsFree(W)) {
        RemoveCurrent(W);
        return true;
      }
    } else if ((p.FirstIsRegister || p.FirstIsLiteral) && (setsFlags || FlagsFree(W))) {
      const CodeEntry original = *cur;
      cur->Mnemonic = "MOV";
      cur->Op1 = prev->Op1;
      cur->Op1Scope = prev->Op1Scope;
      cur->Op1IsTemp = prev->Op1IsTemp;
      if (ChangeInPlace(W, original)) return true;
    }
  }
  // 10. A value moved through a temporary: move it straight to its destination.
  if (movedTemporary && W.Is(cur, "MOV") && NotTarget(W, i) &&
      (c.SecondRegister == p.SecondRegister || RegisterFree(W, p.SecondRegister))) {
    prev->Op2 = cur->Op2;
    prev->Op2Scope = cur->Op2Scope;
    prev->Op2IsTemp = cur->Op2IsTemp;
    PreviousAbsorbsCurrent(W);
    return true;
  }
  // 11. Pushing a temporary just moved: push the moved value.
  if (movedTemporary && W.Is(cur, "PSH") && (p.FirstIsLiteral || p.FirstIsRegister) && NotTarget(W, i) &&
      FlagsFree(W) && RegisterFree(W, p.SecondRegister)) {
    prev->Mnemonic = "PSH";
    prev->Op2.clear();
    prev->Op2Scope.clear();
    prev->Op2IsTemp = false;
    PreviousAbsorbsCurrent(W);
    return true;
  }
  if (C.S.CompilerOptions[CompilerOption::ConstantFolding] && ConstantFolding(W)) return true;
  // 14. MOV Ra, Rt; op x, Rt; MOV Rt, Ra: work on Ra itself.
  if (W.Before && W.Is(W.Before, "MOV") && W.Is(cur, "MOV") && C.Emitter.IsArithmeticOpcode(prev->Code.Bytes[0]) &&
      q.FirstIsRegister && q.SecondIsRegister && p.SecondIsRegister && p.SecondRegister == q.SecondRegister &&
      c.FirstIsRegister && c.FirstRegister == q.SecondRegister && cur->Op1IsTemp && c.SecondIsRegister &&
      c.SecondRegister == q.FirstRegister &&
      (p.FirstIsLiteral || (p.FirstIsRegister && p.FirstRegister != q.SecondRegister)) && NotTarget(W, i - 1) &&
      NotTarget(W, i) && RegisterFree(W, q.SecondRegister)) {
    CodeEntry& merged = *W.Before;
    const int32_t before = SizeOf(&merged);
    merged.Op2 = merged.Op1;
    merged.Op2Scope = merged.Op1Scope;
    merged.Op2IsTemp = merged.Op1IsTemp;
    merged.Mnemonic = prev->Mnemonic;
    merged.Op1 = prev->Op1;
    merged.Op1Scope = prev->Op1Scope;
    merged.Op1IsTemp = prev->Op1IsTemp;
    Reencode(merged);
    W.Delta = static_cast<int16_t>(SizeOf(&merged) - before - SizeOf(prev) - SizeOf(cur));
    C.S.CodeCount = static_cast<int16_t>(C.S.CodeCount - 2);
    W.Result = -1;
    return true;
  }
  // 15. Storing a temporary just moved: store the moved value.
  if (movedTemporary && MnemonicIn(cur->Mnemonic, {"STW", "STB"}) && PlainAddress(cur->Op2) &&
      (p.FirstIsLiteral || p.FirstIsRegister) && NotTarget(W, i) && FlagsFree(W) &&
      RegisterFree(W, p.SecondRegister)) {
    prev->Mnemonic = cur->Mnemonic;
    prev->Op2 = cur->Op2;
    prev->Op2Scope = cur->Op2Scope;
    prev->Op2IsTemp = cur->Op2IsTemp;
    PreviousAbsorbsCurrent(W);
    return true;
  }
  // 16. Moving a temporary just loaded: load straight into the destination.
  if (MnemonicIn(prev->Mnemonic, {"LNS", "LDW", "LDB"}) && W.Is(cur, "MOV") && cur->Op1IsTemp &&
      SameRegister(p.SecondIsRegister, p.SecondRegister, c.FirstIsRegister, c.FirstRegister) && c.SecondIsRegister &&
      NotTarget(W, i) && (prev->Mnemonic != "LNS" || FlagsFree(W)) &&
      (c.SecondRegister == p.SecondRegister || RegisterFree(W, p.SecondRegister))) {
    prev->Op2 = cur->Op2;
    prev->Op2Scope = cur->Op2Scope;
    prev->Op2IsTemp = cur->Op2IsTemp;
    PreviousAbsorbsCurrent(W);
    return true;
  }
  return JumpToNext(W) || PendingJumpToNext(W) || RemovedNeutral(W);
}

// 1. A register-to-register instruction whose temporary source no instruction ever writes
// reads nothing worth keeping.
bool CodeOptimiser::UnwrittenTemporary(Window& W) {
  const OperandSummary& c = W.c;
  if (!c.FirstIsRegister || !c.SecondIsRegister || !W.Cur->Op1IsTemp) return false;
  if (!WrittenKnown_) {
    Written_.fill(false);
    for (int j = 0; j < W.Count; ++j) {
      const CodeEntry& e = Entry(j);
      const OpcodeEntry& op = OpcodeOf(e);
      if (op.WritesRegister != 1 && op.IndirectIncrement == 0 && e.Mnemonic != "SWP") continue;
      const OperandSummary s = Summary(j, 0);
      const bool both = e.Mnemonic == "SWP" || op.IndirectIncrement != 0;
      if (s.SecondAnyRegister) Written_[static_cast<size_t>(s.SecondRegister & 0xFF)] = true;
      if (s.FirstAnyRegister && (both || !s.SecondAnyRegister)) Written_[static_cast<size_t>(s.FirstRegister & 0xFF)] = true;
    }
    WrittenKnown_ = true;
  }
  if (Written_[static_cast<size_t>(c.FirstRegister & 0xFF)] || !NotTarget(W, W.I)) return false;
  if (W.co->UpdatesStatusFlags == 1 && !FlagsFree(W)) return false;
  if (W.co->WritesRegister == 1 && !RegisterFree(W, c.SecondRegister)) return false;
  RemoveCurrent(W);
  return true;
}

// 17. A jump to the very next instruction does nothing (LOOP counts and CAL pushes, so
// they stay).
bool CodeOptimiser::JumpToNext(Window& W) {
  const CodeEntry* cur = W.Cur;
  if (!C.Emitter.IsJumpOpcode(cur->Code.Bytes[0]) || (W.co->JumpKind != 1 && W.co->JumpKind != 2) ||
      cur->Mnemonic == "LOOP" || !W.c.FirstIsAddress)
    return false;
  if (W.c.FirstValue != C.S.NextCodeAddress + SizeOf(cur) || !NotTarget(W, W.I)) return false;
  RemoveCurrent(W);
  return true;
}

// 18. A BREAK or CONTINUE jump that no loop took stays a jump to the next instruction: it
// goes, and the instruction after it keeps its work.
bool CodeOptimiser::PendingJumpToNext(Window& W) {
  CompilerState& s = C.S;
  CodeEntry* prev = W.Prev;
  if (!prev || !C.Emitter.IsJumpOpcode(prev->Code.Bytes[0])) return false;
  bool found = false;
  for (auto [list, count] : {std::pair{&s.BreakList, s.BreakListCount}, std::pair{&s.ContinueList, s.ContinueListCount}}) {
    for (int16_t k = 0; k < count && static_cast<size_t>(k) < list->size() && !found; ++k) {
      PendingJump& jump = (*list)[static_cast<size_t>(k)];
      if (!jump.Active || jump.CodeIndex != W.I - 1 || jump.InLoop) continue;
      jump.Active = false;
      found = true;
    }
    if (found) break;
  }
  if (!found || (W.po->JumpKind != 1 && W.po->JumpKind != 2) || prev->Mnemonic == "LOOP" || !W.p.FirstIsAddress ||
      W.p.FirstValue != s.NextCodeAddress || !NotTarget(W, W.I))
    return false;
  CurrentReplacesPrevious(W);
  return true;
}

// 19 and 21. MOV Rx, Rx, and arithmetic with a neutral literal, do nothing but set flags.
bool CodeOptimiser::RemovedNeutral(Window& W) {
  const OperandSummary& c = W.c;
  CodeEntry* cur = W.Cur;
  const bool toItself = W.Is(cur, "MOV") && c.FirstIsRegister && c.SecondIsRegister && c.FirstRegister == c.SecondRegister;
  if (W.Prev && PushThenPop(W)) return true;
  if (!toItself && !(c.FirstIsLiteral && c.SecondIsRegister)) return false;
  if (!toItself && cur->Mnemonic == "MUL" && c.FirstValue == 0) {
    const CodeEntry original = *cur;
    cur->Mnemonic = "MOV";
    return ChangeInPlace(W, original);
  }
  const bool neutral = toItself || ((cur->Mnemonic == "MUL" || cur->Mnemonic == "DIV") && c.FirstValue == 1) ||
                       ((cur->Mnemonic == "ADD" || cur->Mnemonic == "SUB") && c.FirstValue == 0);
  if (!neutral || !FlagsFree(W)) return false;
  RemoveCurrent(W);
  return true;
}

// 20. PSH Rx then POP Rx, or POP Rx then PSH Rx, of a temporary.
bool CodeOptimiser::PushThenPop(Window& W) {
  const bool pair = (W.Is(W.Prev, "PSH") && W.Is(W.Cur, "POP")) || (W.Is(W.Prev, "POP") && W.Is(W.Cur, "PSH"));
  if (!pair || !W.Cur->Op1IsTemp || !SameRegister(W.p.FirstIsRegister, W.p.FirstRegister, W.c.FirstIsRegister,
                                                  W.c.FirstRegister))
    return false;
  if (!NotTarget(W, W.I - 1) || !NotTarget(W, W.I) || !FlagsFree(W)) return false;
  // A pop then a push leaves the popped value in the register: it goes only when unread.
  if (W.Is(W.Prev, "POP") && !RegisterFree(W, W.c.FirstRegister)) return false;
  RemoveCurrentAndPrevious(W);
  return true;
}

}  // namespace pentavore
