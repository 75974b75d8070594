#include "compiler/back/code_optimiser.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "compiler/back/code_entry.h"
#include "compiler/front/source_compiler.h"
#include "shell/number_text.h"
#include "shell/simulator.h"

// The optimiser pass and the bookkeeping every rewrite of the buffer shares: addresses,
// jump targets, code-address operands and the entry indices other tables keep.

namespace pentavore {

namespace {

int32_t AddressOf(const CodeEntry& Entry) { return std::atoi(Entry.Address.c_str()); }
int32_t SizeOf(const CodeEntry& Entry) { return std::atoi(Entry.Size.c_str()); }

void SetWordAt(CodeEntry& Entry, int At, int32_t Value) {
  const int32_t word = SupportModule::LowWord(Value);
  Entry.Code.Bytes[static_cast<size_t>(At)] = static_cast<uint8_t>(word >> 8);
  Entry.Code.Bytes[static_cast<size_t>(At + 1)] = static_cast<uint8_t>(word & 0xFF);
}

// How many places a step of the flag scan may look ahead before it gives up (and counts
// the flags as read).
constexpr int kFlagScanLimit = 64;

}  // namespace

CodeEntry& CodeOptimiser::Entry(int Index) { return C.S.CodeBuffer.at(static_cast<size_t>(Index)); }

const OpcodeEntry& CodeOptimiser::OpcodeOf(const CodeEntry& Entry) const {
  return C.Sim.OpcodeTable[Entry.Code.Count > 0 ? Entry.Code.Bytes[0] : C.Sim.OpcodeTable.OpcodeOf("NOP")];
}

OperandSummary CodeOptimiser::Summary(int Index, int16_t Address) {
  OperandSummary summary;
  if (Index < 0) return summary;
  const CodeEntry& e = Entry(Index);
  DecodeInstructionOperands(summary, Address, e.Mnemonic, e.Op1, e.Op1.empty() ? std::string_view{} : e.Op2);
  return summary;
}

void CodeOptimiser::Reencode(CodeEntry& Entry) {
  InstructionBytes code;
  code.Bytes[0] = C.Sim.OpcodeTable.OpcodeOf(Entry.Mnemonic);
  code.Count = 1;
  if (!Entry.Op1.empty()) EncodeOperandText(Entry.Op1, code);
  if (!Entry.Op1.empty() && !Entry.Op2.empty()) EncodeOperandText(Entry.Op2, code);
  Entry.Code = code;
  Entry.Size = std::to_string(code.Count);
}

void CodeOptimiser::CorrectCodeAddresses(int16_t Count, int32_t Threshold, int16_t Delta) {
  const CodeEmitter& emitter = C.Emitter;
  for (int i = 0; i < Count; ++i) {
    CodeEntry& e = Entry(i);
    if (e.HasCodeAddressOperand) {
      const bool first = e.CodeAddressOperand != 2;
      std::string& text = first ? e.Op1 : e.Op2;
      const int modeAt = first ? 1 : (e.Code.Count >= 7 ? 4 : 3);
      const bool literal = e.Code.Bytes[static_cast<size_t>(modeAt)] == 0;
      const int32_t value = std::atoi(text.c_str() + (literal && !text.empty() && text.front() == '#' ? 1 : 0));
      if (value <= Threshold) continue;
      const int32_t moved = value + Delta;
      text = (literal ? "#" : "") + std::to_string(moved);
      if (e.Code.Count >= modeAt + 3) SetWordAt(e, modeAt + 1, moved);
      continue;
    }
    if (e.Code.Count < 4 || e.Code.Bytes[1] != 2 || !emitter.IsJumpOpcode(e.Code.Bytes[0])) continue;
    const int32_t target = std::atoi(e.Op1.c_str());
    if (target <= Threshold) continue;
    e.Op1 = std::to_string(target + Delta);
    SetWordAt(e, 2, target + Delta);
  }
  TargetsChanged();
}

void CodeOptimiser::RemapCodeIndices(const std::function<int16_t(int16_t)>& Map) {
  CompilerState& s = C.S;
  const auto count = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(s.GuardBlockCount, 0)),
                                      s.GuardBlockTable.size());
  for (size_t g = 0; g < count; ++g) {
    GuardBlock& block = s.GuardBlockTable[g];
    block.StoreIndex = Map(block.StoreIndex);
    if (block.RestoreIndex != -1) block.RestoreIndex = Map(block.RestoreIndex);
  }
  for (auto* list : {&s.BreakList, &s.ContinueList})
    for (PendingJump& jump : *list)
      if (jump.Active) jump.CodeIndex = Map(jump.CodeIndex);
}

bool CodeOptimiser::FlagsLiveAfter(int Index, int Count) {
  for (int j = Index + 1; j < Count && j <= Index + kFlagScanLimit; ++j) {
    const CodeEntry& e = Entry(j);
    const OpcodeEntry& op = OpcodeOf(e);
    const bool conditional = op.JumpKind == 1 && e.Mnemonic != "LOOP";
    if (conditional || e.Op1.starts_with("SR") || e.Op2.starts_with("SR")) return true;
    if (e.Mnemonic == "HLT") return false;
    // Where control goes elsewhere the flags may be read there.
    if (op.TransfersControl == 1) return true;
    if (op.UpdatesStatusFlags == 1) return false;
  }
  return Index + kFlagScanLimit >= Count ? false : true;
}

// ---- Jump targets ----

bool CodeOptimiser::IsJumpTarget(int16_t Count, int16_t Index) {
  if (Index < 0 || Index >= Count) return false;
  const CodeEntry& entry = Entry(Index);
  if (Index + 1 < Count && C.Emitter.IsJumpOpcode(entry.Code.Bytes[0]) && entry.Op1 == Entry(Index + 1).Address)
    return false;
  if (TargetsStale_ || TargetsCount_ != Count) {
    Targets_.clear();
    for (int i = 0; i < Count; ++i) {
      const CodeEntry& e = Entry(i);
      const int16_t kind = OpcodeOf(e).JumpKind;
      if (kind < 1 || kind > 3 || e.Op1.empty()) continue;
      int16_t number = 0;
      bool numeric = false;
      try {
        numeric = SupportModule::ReadWholeNumber16(e.Op1, number);
      } catch (const SimError&) {
      }
      if (!numeric) continue;
      const bool relative = e.Op1.front() == '+' || e.Op1.front() == '-';
      ++Targets_[relative ? AddressOf(e) + number : number];
    }
    TargetsStale_ = false;
    TargetsCount_ = Count;
  }
  return Targets_.contains(AddressOf(entry));
}

int16_t CodeOptimiser::RetargetJumps(int16_t Count, int16_t Index, int16_t NewAddress) {
  const CodeEntry& entry = Entry(Index);
  if (Index + 1 < Count && C.Emitter.IsJumpOpcode(entry.Code.Bytes[0]) && entry.Op1 == Entry(Index + 1).Address)
    return 0;
  const std::string address = entry.Address;
  int16_t changed = 0;
  for (int i = 0; i < Count; ++i) {
    CodeEntry& e = Entry(i);
    const int16_t kind = OpcodeOf(e).JumpKind;
    if (kind < 1 || kind > 3 || e.Op1 != address || e.Code.Count < 4) continue;
    e.Op1 = std::to_string(NewAddress);
    SetWordAt(e, 2, NewAddress);
    ++changed;
  }
  if (changed > 0) TargetsChanged();
  return changed;
}

// ---- The pass ----

bool CodeOptimiser::OptimizeCodePass(bool NopFlag, int16_t TargetCPU) {
  CompilerState& s = C.S;
  PassCount_ = s.CodeCount;
  InPass_ = true;
  WrittenKnown_ = false;
  TargetsChanged();
  bool changed = false;
  int16_t position = 0;
  while (position < PassCount_ && Entry(position).Mnemonic != "HLT") {
    s.CodeCount = position;
    CodeEntry& current = Entry(position);
    s.NextCodeAddress = static_cast<int16_t>(AddressOf(current));
    std::string mnemonic = current.Mnemonic, comment = current.Comment;
    const std::string op1 = current.Op1, op2 = current.Op1.empty() ? std::string() : current.Op2;
    int16_t delta = 0, removed = 0;
    const int16_t outcome = OptimizeInstruction(PassCount_, mnemonic, op1, op2, &comment, delta, removed);
    if (outcome == 1) {
      const CodeEntry& shrunk = Entry(position);
      const int32_t end = AddressOf(shrunk) + SizeOf(shrunk);
      C.Emitter.ShiftCodeAddresses(static_cast<int16_t>(end + 1), delta);
      for (int i = position + 1; i < PassCount_; ++i)
        Entry(i).Address = std::to_string(AddressOf(Entry(i)) + delta);
      CorrectCodeAddresses(PassCount_, end, delta);
      changed = true;
      continue;
    }
    if (outcome == -1) {
      const int survivor = s.CodeCount;  // -1 when the first entries went
      const int old = position;
      int32_t threshold = 0;
      if (survivor >= 0) {
        const CodeEntry& kept = Entry(survivor);
        threshold = AddressOf(kept) + SizeOf(kept);
        C.Emitter.ShiftCodeAddresses(static_cast<int16_t>(AddressOf(kept)), delta);
      } else {
        C.Emitter.ShiftCodeAddresses(0, delta);
      }
      auto& buffer = s.CodeBuffer;
      std::move(buffer.begin() + old + 1, buffer.begin() + PassCount_, buffer.begin() + survivor + 1);
      PassCount_ = static_cast<int16_t>(PassCount_ - removed);
      for (int i = survivor + 1; i < PassCount_; ++i) Entry(i).Address = std::to_string(AddressOf(Entry(i)) + delta);
      RemapCodeIndices([survivor, old, removed](int16_t index) {
        if (index <= survivor) return index;
        if (index <= old) return static_cast<int16_t>(std::max(survivor, 0));
        return static_cast<int16_t>(index - removed);
      });
      CorrectCodeAddresses(PassCount_, threshold, delta);
      position = static_cast<int16_t>(std::max(survivor, 0));
      changed = true;
      continue;
    }
    if (ChangedInPlace_) changed = true;
    if (NopFlag) {
      const int32_t padded = AddressOf(Entry(position));
      const int16_t nops = InsertPipelineNops(TargetCPU);
      if (nops > 0) {
        C.Emitter.ShiftCodeAddresses(static_cast<int16_t>(padded), nops);
        CorrectCodeAddresses(PassCount_, padded, nops);
        position = s.CodeCount;
        changed = true;
        continue;
      }
    }
    ++position;
  }
  s.CodeCount = PassCount_;
  // Emission may go on behind the code, as after any emission.
  if (PassCount_ > 0) {
    const CodeEntry& last = Entry(PassCount_ - 1);
    s.NextCodeAddress = static_cast<int16_t>(AddressOf(last) + SizeOf(last));
  }
  InPass_ = false;
  return changed;
}

}  // namespace pentavore
