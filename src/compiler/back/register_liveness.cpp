#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/simulator.h"
#include "compiler/back/code_entry.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/front/source_compiler.h"

// Whether a register's value is still wanted: the optimiser may drop the instruction that
// set it only when no path from there reads the register before writing it again. Control
// goes on by fall-through, jumps, calls and the entries of a jump table; a return ends a
// path (the caller saved what it keeps) except for R00, which carries a function's value
// back; where control goes somewhere the code does not say, every register counts as
// read. The answers come from a table of the registers live after each entry, solved
// backward over the whole code as compilers do.

namespace pentavore {

namespace {

// A CPU has at most 64 registers; one bit each.
constexpr int kTrackedRegisters = 64;
constexpr uint64_t kEveryRegister = ~uint64_t{0};

uint64_t Bit(int Register) { return uint64_t{1} << Register; }

// The register an operand text names, plain or behind "@", "+" or "-"; -1 for none.
int RegisterNamed(std::string_view Text) {
  if (!Text.empty() && (Text.front() == '@' || Text.front() == '+' || Text.front() == '-')) Text.remove_prefix(1);
  if (Text.size() < 2 || Text.size() > 4 || Text.front() != 'R') return -1;
  int number = 0;
  for (const char c : Text.substr(1)) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool PlainRegister(std::string_view Text) { return !Text.empty() && Text.front() == 'R'; }

// A run of entries that control passes straight through, as one: the registers it reads
// before writing them, and those it writes.
struct Effect {
  uint64_t Read = 0, Written = 0;
  // This run followed by Later.
  Effect Then(const Effect& Later) const { return {Read | (Later.Read & ~Written), Written | Later.Written}; }
  // The registers whose liveness before the run may be smaller with Other in its place:
  // read here but not there, or passed through here but written there.
  uint64_t LostIn(const Effect& Other) const {
    return (Read & ~Other.Read) | (~Read & ~Written & Other.Written & ~Other.Read);
  }
};

}  // namespace

int32_t CodeOptimiser::Resolve(int32_t Node) {
  int32_t standing = Node;
  while (standing >= 0 && Nodes_[static_cast<size_t>(standing)].Removed)
    standing = Nodes_[static_cast<size_t>(standing)].Forward;
  // Runs of removed entries forward to one another: later lookups go straight there.
  while (Node >= 0 && Node != standing && Nodes_[static_cast<size_t>(Node)].Removed) {
    const int32_t next = Nodes_[static_cast<size_t>(Node)].Forward;
    Nodes_[static_cast<size_t>(Node)].Forward = standing;
    Node = next;
  }
  return standing;
}

void CodeOptimiser::DescribeUse(int Index, LiveNode& Node) {
  const CodeEntry& e = Entry(Index);
  const OpcodeEntry& op = OpcodeOf(e);
  const std::string_view op1 = e.Op1, op2 = e.Op1.empty() ? std::string_view{} : std::string_view(e.Op2);
  const int first = RegisterNamed(op1), second = RegisterNamed(op2);
  Node.Read = Node.Written = 0;
  // Only a load into a plain register, or a pop, sets it without reading it first.
  const auto count = [&](int Register) {
    if (Register < 0 || Register >= kTrackedRegisters) return;
    const bool one = Register == first;
    const bool written =
        one ? e.Mnemonic == "POP" && PlainRegister(op1) : op.IsLoad == 1 && PlainRegister(op2);
    (written ? Node.Written : Node.Read) |= Bit(Register);
  };
  count(first);
  if (second != first) count(second);
}

bool CodeOptimiser::FallsThroughTo(const LiveNode& Node, int32_t Next) {
  if (Next < 0 || Node.Always != 0 || Node.TableEnd != Node.TableFirst) return false;
  const int32_t next = Resolve(Node.Next), target = Resolve(Node.Target);
  if (next < 0 && target < 0) return false;
  return (next < 0 || next == Next) && (target < 0 || target == Next);
}

void CodeOptimiser::ComputeLiveness(int Count) {
  Nodes_.assign(static_cast<size_t>(Count), LiveNode{});
  SlotNode_.assign(C.S.CodeBuffer.size(), -1);
  TableLandings_.clear();
  StaleRegisters_ = 0;
  StrayTargets_ = false;
  std::vector<int32_t> addresses(static_cast<size_t>(Count));
  for (int j = 0; j < Count; ++j) {
    if (Gap_) Settle(j);
    addresses[static_cast<size_t>(j)] = AddressAt(j);
    SlotNode_[SlotOf(j)] = j;
  }
  // Entries lie in address order; the first of several at one address is where a jump lands.
  const bool ordered = std::is_sorted(addresses.begin(), addresses.end());
  std::unordered_map<int32_t, int> unordered;
  if (!ordered)
    for (int j = 0; j < Count; ++j) unordered.emplace(addresses[static_cast<size_t>(j)], j);
  const auto positionOf = [&](int32_t Address) {
    if (!ordered) {
      const auto it = unordered.find(Address);
      return it == unordered.end() ? -1 : it->second;
    }
    const auto it = std::lower_bound(addresses.begin(), addresses.end(), Address);
    return it == addresses.end() || *it != Address ? -1 : static_cast<int>(it - addresses.begin());
  };
  const int32_t codeStart = Count > 0 ? addresses.front() : 0;
  const int32_t codeEnd = Count > 0 ? addresses.back() + std::atoi(Entry(Count - 1).Size.c_str()) : 0;

  for (int j = 0; j < Count; ++j) {
    LiveNode& node = Nodes_[static_cast<size_t>(j)];
    DescribeUse(j, node);
    const CodeEntry& e = Entry(j);
    const OpcodeEntry& op = OpcodeOf(e);
    const auto kind = static_cast<JumpKindType>(op.JumpKind);
    const int32_t next = j + 1 < Count ? j + 1 : -1;
    if (e.Mnemonic == "HLT") continue;
    if (kind == JumpKindType::Return) {
      node.Always = e.Mnemonic == "RET" ? Bit(0) : kEveryRegister;
      continue;
    }
    if (kind != JumpKindType::Conditional && kind != JumpKindType::Unconditional && kind != JumpKindType::Call) {
      node.Next = next;
      continue;
    }
    if (RegisterNamed(e.Op1) >= 0 && e.Op1.front() == '+') {
      // A jump table: the plain jumps that follow it are where it may land.
      node.NearTable = true;
      node.TableFirst = static_cast<int32_t>(TableLandings_.size());
      int k = j + 1;
      for (; k < Count && Entry(k).Mnemonic == "JMP" && RegisterNamed(Entry(k).Op1) < 0; ++k) {
        TableLandings_.push_back(k);
        Nodes_[static_cast<size_t>(k)].NearTable = Nodes_[static_cast<size_t>(k)].Entered = true;
      }
      if (k < Count) Nodes_[static_cast<size_t>(k)].NearTable = true;
      node.TableEnd = static_cast<int32_t>(TableLandings_.size());
      continue;
    }
    const OperandSummary s = Summary(j, static_cast<int16_t>(AddressAt(j)));
    const int target = s.FirstIsAddress ? positionOf(s.FirstValue) : -1;
    if (target < 0) {
      node.Always = kEveryRegister;
      if (s.FirstIsAddress && s.FirstValue >= codeStart && s.FirstValue < codeEnd) StrayTargets_ = true;
      continue;
    }
    node.Target = target;
    Nodes_[static_cast<size_t>(target)].Entered = true;
    if (kind != JumpKindType::Unconditional) node.Next = next;
  }
  LivenessKnown_ = true;
  SolveLiveness(Count);
  // Made while a rule looks at the code: the nodes around it are their positions.
  for (size_t k = 0; k < Captured_.size(); ++k) {
    const int at = CapturedFrom_ + static_cast<int>(k);
    Captured_[k] = at >= 0 && at < Count ? at : -1;
  }
}

// From nothing live, the registers live before and after each entry grow until they hold
// what the code reads: the smallest sets the entries allow, so every answer is exact.
void CodeOptimiser::SolveLiveness(int Count) {
  const int count = Count;
  std::vector<int32_t> order(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    order[static_cast<size_t>(j)] = NodeAt(j);
    LiveNode& node = Nodes_[static_cast<size_t>(order[static_cast<size_t>(j)])];
    node.In = node.Out = 0;
  }
  const auto liveIn = [&](int32_t Node) {
    const int32_t resolved = Resolve(Node);
    return resolved < 0 ? uint64_t{0} : Nodes_[static_cast<size_t>(resolved)].In;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (int j = count - 1; j >= 0; --j) {
      LiveNode& node = Nodes_[static_cast<size_t>(order[static_cast<size_t>(j)])];
      uint64_t out = node.Always | liveIn(node.Next) | liveIn(node.Target);
      for (int32_t t = node.TableFirst; t < node.TableEnd; ++t) out |= liveIn(TableLandings_[static_cast<size_t>(t)]);
      const uint64_t in = node.Read | (out & ~node.Written);
      if (in == node.In && out == node.Out) continue;
      node.In = in;
      node.Out = out;
      changed = true;
    }
  }
  StaleRegisters_ = 0;
}

bool CodeOptimiser::RegisterLiveAfter(int Index, int Count, int Register) {
  if (Register < 0 || Register >= kTrackedRegisters || Index < 0 || Index >= Count) return true;
  if (!InPass_ || !LivenessKnown_)
    ComputeLiveness(Count);
  else if ((StaleRegisters_ & Bit(Register)) != 0)
    SolveLiveness(Count);
  if (!InPass_) LivenessKnown_ = false;
  return (Nodes_[static_cast<size_t>(NodeAt(Index))].Out & Bit(Register)) != 0;
}

void CodeOptimiser::LivenessBeforeRule(int Position) {
  CapturedFrom_ = Position - 3;
  if (!LivenessKnown_) return;
  for (size_t k = 0; k < Captured_.size(); ++k) {
    const int at = CapturedFrom_ + static_cast<int>(k);
    Captured_[k] = at >= 0 && at < PassCount_ ? NodeAt(at) : -1;
  }
}

// The rule replaced the entries from the survivor S to Position by the one at S (or
// changed the one at Position in place). Control passed straight through them before and
// after, and nothing else led into them but to S (or into one that went): then only the
// registers this run treats differently can have another liveness anywhere, and those
// are solved again when asked about. Anything else is solved again in full.
void CodeOptimiser::LivenessAfterRule(int Position, bool InPlace) {
  if (!LivenessKnown_) return;
  const int survivor = InPlace ? Position : C.S.CodeCount;
  const auto captured = [&](int At) {
    const int k = At - CapturedFrom_;
    return k >= 0 && k < static_cast<int>(Captured_.size()) ? Captured_[static_cast<size_t>(k)] : -1;
  };
  bool known = !StrayTargets_ && survivor >= 0 && survivor >= Position - 2;
  for (int at = CapturedFrom_; known && at <= Position + 1; ++at)
    if (captured(at) >= 0 && Nodes_[static_cast<size_t>(captured(at))].NearTable) known = false;
  const int32_t after = captured(Position + 1);
  for (int at = survivor; known && at <= Position; ++at)
    known = captured(at) >= 0 && FallsThroughTo(Nodes_[static_cast<size_t>(captured(at))], captured(at + 1));
  LiveNode changed;
  if (known) {
    DescribeUse(survivor, changed);
    const OpcodeEntry& op = OpcodeOf(Entry(survivor));
    known = Entry(survivor).Mnemonic != "HLT" && op.JumpKind == 0 && survivor + 1 < PassCount_ &&
            NodeAt(survivor + 1) == after;
  }
  if (!known) {
    LivenessKnown_ = false;
    return;
  }
  // What the run did before, and from each entry that went to its end.
  std::vector<Effect> tails(static_cast<size_t>(Position - survivor + 1));
  Effect run;
  for (int at = Position; at >= survivor; --at) {
    const LiveNode& node = Nodes_[static_cast<size_t>(captured(at))];
    run = Effect{node.Read, node.Written}.Then(run);
    tails[static_cast<size_t>(at - survivor)] = run;
  }
  const Effect now{changed.Read, changed.Written};
  LiveNode& entry = Nodes_[static_cast<size_t>(captured(survivor))];
  const uint64_t out = Nodes_[static_cast<size_t>(after)].In;
  const uint64_t in = now.Read | (out & ~now.Written);
  uint64_t stale = run.LostIn(now) | (in ^ entry.In);
  entry.Read = now.Read;
  entry.Written = now.Written;
  entry.Always = 0;
  entry.Next = after;
  entry.Target = -1;
  entry.In = in;
  entry.Out = out;
  // A jump to an entry that went now lands on the one after the run, which passes on
  // what the run's end does.
  for (int at = survivor + 1; at <= Position; ++at) {
    LiveNode& gone = Nodes_[static_cast<size_t>(captured(at))];
    if (gone.Entered) {
      stale |= tails[static_cast<size_t>(at - survivor)].LostIn(Effect{}) | (gone.In ^ out);
      Nodes_[static_cast<size_t>(after)].Entered = true;
    }
    gone.Removed = true;
    gone.Forward = after;
  }
  StaleRegisters_ |= stale;
}

void CodeOptimiser::LivenessAfterNops(int At, int Count) {
  if (!LivenessKnown_) return;
  const int end = At + Count;
  const int32_t next = end < PassCount_ ? NodeAt(end) : -1;
  const uint64_t live = next >= 0 ? Nodes_[static_cast<size_t>(next)].In : 0;
  int32_t following = next;
  for (int k = Count - 1; k >= 0; --k) {
    LiveNode nop;
    nop.Next = following;
    nop.In = nop.Out = live;
    following = static_cast<int32_t>(Nodes_.size());
    SlotNode_[SlotOf(At + k)] = following;
    Nodes_.push_back(nop);
  }
  // The entry before falls into the NOPs now.
  if (At > 0 && next >= 0) {
    LiveNode& before = Nodes_[static_cast<size_t>(NodeAt(At - 1))];
    if (Resolve(before.Next) == next) before.Next = following;
  }
}

}  // namespace pentavore
