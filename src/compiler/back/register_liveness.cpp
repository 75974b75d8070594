#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/simulator.h"
#include "compiler/back/code_entry.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/front/source_compiler.h"

// Whether a register's value is still wanted: the optimiser may drop the instruction that
// set it only when no path from there reads the register before writing it again. The
// walk follows fall-through, jumps, calls and the entries of a jump table; a return ends a
// path (the caller saved what it keeps), and where control goes somewhere the code does
// not say, the value counts as wanted.

namespace pentavore {

namespace {

// How many entries one question may visit before it gives up and counts the value as read.
constexpr int kLivenessVisitLimit = 4096;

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

enum class Use { None, Read, Written };

}  // namespace

bool CodeOptimiser::RegisterLiveAfter(int Index, int Count, int Register) {
  // Entry positions by address, for the jump targets met on the way.
  std::unordered_map<int32_t, int> positions;
  const auto positionOf = [&](int32_t Address) {
    if (positions.empty())
      for (int j = 0; j < Count; ++j) positions.emplace(AddressAt(j), j);
    const auto it = positions.find(Address);
    return it == positions.end() ? -1 : it->second;
  };
  const auto useOf = [&](const CodeEntry& E, const OpcodeEntry& Op) {
    const std::string_view op1 = E.Op1, op2 = E.Op1.empty() ? std::string_view{} : std::string_view(E.Op2);
    const bool one = RegisterNamed(op1) == Register, two = RegisterNamed(op2) == Register;
    if (!one && !two) return Use::None;
    // Only a load into a plain register, or a pop, sets it without reading it first.
    if (one && E.Mnemonic == "POP" && PlainRegister(op1)) return Use::Written;
    if (!one && Op.IsLoad == 1 && PlainRegister(op2)) return Use::Written;
    return Use::Read;
  };
  std::vector<char> seen(static_cast<size_t>(Count), 0);
  std::vector<int> pending;
  int visits = 0;
  const auto follow = [&](int From) {
    // The successors of entry From; false where they are not known.
    if (Gap_) Settle(From);
    const CodeEntry& e = Entry(From);
    const OpcodeEntry& op = OpcodeOf(e);
    const auto kind = static_cast<JumpKindType>(op.JumpKind);
    if (e.Mnemonic == "HLT") return true;
    if (kind == JumpKindType::Return) return e.Mnemonic == "RET" && Register != 0;
    const bool jumps = kind == JumpKindType::Conditional || kind == JumpKindType::Unconditional ||
                       kind == JumpKindType::Call;
    if (jumps) {
      if (RegisterNamed(e.Op1) >= 0 && e.Op1.front() == '+') {
        // A jump table: the plain jumps that follow it are where it may land.
        for (int k = From + 1; k < Count && Entry(k).Mnemonic == "JMP" && RegisterNamed(Entry(k).Op1) < 0; ++k)
          pending.push_back(k);
        return true;
      }
      const OperandSummary s = Summary(From, static_cast<int16_t>(AddressAt(From)));
      if (!s.FirstIsAddress) return false;
      const int target = positionOf(s.FirstValue);
      if (target < 0) return false;
      pending.push_back(target);
      if (kind == JumpKindType::Unconditional) return true;
    }
    if (From + 1 < Count) pending.push_back(From + 1);
    return true;
  };
  if (!follow(Index)) return true;
  while (!pending.empty()) {
    const int j = pending.back();
    pending.pop_back();
    if (seen[static_cast<size_t>(j)]) continue;
    seen[static_cast<size_t>(j)] = 1;
    if (++visits > kLivenessVisitLimit) return true;
    if (Gap_) Settle(j);
    const CodeEntry& e = Entry(j);
    const Use use = useOf(e, OpcodeOf(e));
    if (use == Use::Read) return true;
    if (use == Use::Written) continue;
    if (!follow(j)) return true;
  }
  return false;
}

}  // namespace pentavore
