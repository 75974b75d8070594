#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/simulator.h"
#include "compiler/back/code_entry.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/front/source_compiler.h"

// The code buffer while an optimiser pass walks it. The pass removes, shrinks and pads only
// at its position, and every change moves all the code behind it: so the entries behind
// the position wait at the buffer's end, and their addresses, like every jump target and
// code-address operand, learn how far they moved only when the pass reaches or reads
// them. A pass thus costs about as much as walking the buffer once, however much it
// changes, and leaves exactly the code that moving everything at once would.

namespace pentavore {

namespace {

int32_t StoredAddress(const CodeEntry& Entry) { return std::atoi(Entry.Address.c_str()); }

// A plain decimal number without a sign, as the emitter writes an absolute jump target.
bool PlainNumber(const std::string& Text) {
  if (Text.empty() || Text.size() > 9) return false;
  return std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Any number, the way a jump's target counts as one: a sign, then digits.
bool SignedNumber(std::string_view Text) {
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) Text.remove_prefix(1);
  return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

size_t CodeOptimiser::SlotOf(int Index) const {
  if (!Gap_ || Index < Front_) return static_cast<size_t>(Index);
  return static_cast<size_t>(Index) + C.S.CodeBuffer.size() - static_cast<size_t>(PassCount_);
}

int32_t CodeOptimiser::AddressAt(int Index) {
  const int32_t stored = StoredAddress(Entry(Index));
  return Gap_ && Index >= Front_ ? stored + BackShift_ : stored;
}

std::string CodeOptimiser::AddressTextAt(int Index) {
  if (Gap_ && Index >= Front_ && BackShift_ != 0) return std::to_string(AddressAt(Index));
  return Entry(Index).Address;
}

void CodeOptimiser::OpenGap() {
  Gap_ = true;
  Front_ = PassCount_;
  BackShift_ = 0;
  Corrections_.clear();
  Settled_.assign(C.S.CodeBuffer.size(), 0);
  SlotNode_.resize(C.S.CodeBuffer.size(), -1);
  Near_.clear();
  Far_.clear();
  FarShift_ = 0;
  TargetIndexed_ = true;
  IndexTargets(TargetsOf(0, PassCount_ - 1), 1);
}

void CodeOptimiser::CloseGap() {
  MoveGap(PassCount_);
  SettleAll();
  Gap_ = false;
}

void CodeOptimiser::MoveGap(int Front) {
  auto& buffer = C.S.CodeBuffer;
  const size_t back = buffer.size() - static_cast<size_t>(PassCount_);
  Front = std::clamp<int>(Front, 0, PassCount_);
  while (Front_ < Front) {
    const size_t from = static_cast<size_t>(Front_) + back, to = static_cast<size_t>(Front_);
    if (from != to) {
      buffer[to] = std::move(buffer[from]);
      Settled_[to] = Settled_[from];
      SlotNode_[to] = SlotNode_[from];
    }
    if (BackShift_ != 0) buffer[to].Address = std::to_string(StoredAddress(buffer[to]) + BackShift_);
    ++Front_;
  }
  while (Front_ > Front) {
    --Front_;
    const size_t from = static_cast<size_t>(Front_), to = static_cast<size_t>(Front_) + back;
    if (from != to) {
      buffer[to] = std::move(buffer[from]);
      Settled_[to] = Settled_[from];
      SlotNode_[to] = SlotNode_[from];
    }
    if (BackShift_ != 0) buffer[to].Address = std::to_string(StoredAddress(buffer[to]) - BackShift_);
  }
}

void CodeOptimiser::Settle(int Index) {
  const size_t slot = SlotOf(Index);
  uint32_t& settled = Settled_.at(slot);
  if (settled >= Corrections_.size()) return;
  ApplyCorrections(C.S.CodeBuffer[slot], std::span(Corrections_).subspan(settled));
  settled = static_cast<uint32_t>(Corrections_.size());
}

void CodeOptimiser::SettleAll() {
  for (int i = 0; i < PassCount_; ++i) Settle(i);
}

void CodeOptimiser::CorrectInPass(int32_t Threshold, int16_t Delta) {
  Corrections_.emplace_back(Threshold, Delta);
  TargetsChanged();
  if (!TargetIndexed_) return;
  // Far targets at or below the threshold stay where they are from now on.
  for (auto it = Far_.begin(); it != Far_.end() && it->first + FarShift_ <= Threshold; it = Far_.erase(it))
    Near_[it->first + FarShift_] += it->second;
  const auto above = Near_.upper_bound(Threshold);
  const std::vector<std::pair<int32_t, int>> moving(above, Near_.end());
  Near_.erase(above, Near_.end());
  FarShift_ += Delta;
  for (const auto& [address, count] : moving) Far_[address + Delta - FarShift_] += count;
  // A target moved below address 0 reads as a relative distance: the index cannot say.
  if ((!Near_.empty() && Near_.begin()->first < 0) || (!Far_.empty() && Far_.begin()->first + FarShift_ < 0))
    TargetIndexed_ = false;
}

std::vector<int32_t> CodeOptimiser::TargetsOf(int First, int Last) {
  std::vector<int32_t> targets;
  if (!TargetIndexed_) return targets;
  for (int i = std::max(First, 0); i <= Last && i < PassCount_; ++i) {
    const CodeEntry& e = Entry(i);
    const int16_t kind = OpcodeOf(e).JumpKind;
    if (kind < 1 || kind > 3 || !SignedNumber(e.Op1)) continue;
    const bool moves = e.Code.Count >= 4 && e.Code.Bytes[1] == 2 && C.Emitter.IsJumpOpcode(e.Code.Bytes[0]) &&
                       !e.HasCodeAddressOperand;
    if (!moves || !PlainNumber(e.Op1)) {
      TargetIndexed_ = false;
      return {};
    }
    targets.push_back(std::atoi(e.Op1.c_str()));
  }
  return targets;
}

void CodeOptimiser::IndexTargets(const std::vector<int32_t>& Targets, int Sign) {
  for (const int32_t target : Targets) {
    if (!TargetIndexed_) return;
    if (Sign > 0) {
      ++Near_[target];
      continue;
    }
    auto near = Near_.find(target);
    auto far = Far_.find(target - FarShift_);
    std::map<int32_t, int>& map = near != Near_.end() ? Near_ : Far_;
    const auto it = near != Near_.end() ? near : far;
    if (it == map.end()) {
      TargetIndexed_ = false;
      return;
    }
    if (--it->second == 0) map.erase(it);
  }
}

// Jump targets read as 16-bit numbers: an address above 32767 is never one.
bool CodeOptimiser::IndexedTarget(int32_t Address) const {
  if (Address < -32768 || Address > 32767) return false;
  return Near_.contains(Address) || Far_.contains(Address - FarShift_);
}

}  // namespace pentavore
