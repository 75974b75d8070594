#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "app/simulator.h"
#include "compiler/back/code_entry.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/front/source_compiler.h"
#include "cpu/instruction_decoder.h"

// Re-scheduling: an instruction whose result the very next one needs stalls the pipeline,
// so an independent MOV or arithmetic instruction from before it is moved into the gap
// behind it (or, failing that, one from further on is moved up). A move never crosses a
// jump, a return, a system call or a place other code jumps or points to, and never
// changes which value any instruction reads.

namespace pentavore {

namespace {


bool IsReturn(const CodeEntry& Entry) { return Entry.Mnemonic == "RET" || Entry.Mnemonic == "IRET"; }

}  // namespace

bool CodeOptimiser::IsReschedulable(uint8_t Opcode) const {
  const auto& table = C.Sim.OpcodeTable;
  return Opcode == table.OpcodeOf("MOV") || (Opcode >= table.OpcodeOf("ADD") && Opcode <= table.OpcodeOf("DIV"));
}

// Control leaves or may leave the straight line here.
bool CodeOptimiser::IsBarrier(int Index) {
  const CodeEntry& e = Entry(Index);
  return OpcodeOf(e).TransfersControl == 1 || e.Mnemonic == "HLT" || e.Mnemonic == "SWI";
}

std::unordered_set<int32_t> CodeOptimiser::AnchoredAddresses() {
  const CompilerState& s = C.S;
  std::unordered_set<int32_t> anchored{s.ProgramStartAddress};
  for (int i = 0; i < s.SubroutineCount && i < kSubroutineTableSize; ++i)
    anchored.insert(s.SubroutineTable[static_cast<size_t>(i)].StartAddress);
  for (int g = 0; g < s.GuardBlockCount && g < static_cast<int>(s.GuardBlockTable.size()); ++g) {
    anchored.insert(s.GuardBlockTable[static_cast<size_t>(g)].StartAddress);
    anchored.insert(s.GuardBlockTable[static_cast<size_t>(g)].HandlerAddress);
  }
  for (const int16_t vector : s.CompiledVectorTable) anchored.insert(vector);
  for (int i = 0; i < s.CodeCount; ++i) {
    const CodeEntry& e = Entry(i);
    if (!e.HasCodeAddressOperand) continue;
    const std::string& text = e.CodeAddressOperand == 2 ? e.Op2 : e.Op1;
    anchored.insert(std::atoi(text.c_str() + (!text.empty() && text.front() == '#' ? 1 : 0)));
  }
  return anchored;
}

// Whether entry Moving may cross entries From to To (in either direction) without any
// instruction seeing another value: Moving uses only literals and plain registers, none of
// which a crossed instruction names, and the status flags it sets are read by no one
// before they are set again behind SpanEnd.
bool CodeOptimiser::CanMove(int Moving, int From, int To, int SpanEnd) {
  const CodeEntry& m = Entry(Moving);
  const OperandSummary ms = Summary(Moving, 0);
  const bool plain1 = m.Op1.empty() || ms.FirstIsLiteral || ms.FirstIsRegister;
  const bool plain2 = m.Op2.empty() || ms.SecondIsLiteral || ms.SecondIsRegister;
  if (!plain1 || !plain2 || m.DoNotOptimise || IsKeptIndex(Moving)) return false;
  bool crossesFlagSetter = false;
  for (int x = From; x <= To; ++x) {
    const CodeEntry& e = Entry(x);
    if (IsBarrier(x)) return false;
    const OperandSummary xs = Summary(x, 0);
    for (const std::string* text : {&e.Op1, &e.Op2}) {
      int16_t special = 0;
      if (!text->empty() && SupportModule::SpecialRegisterNumber(*text, &special)) return false;
    }
    for (const auto& [named, number] : {std::pair{xs.FirstAnyRegister, xs.FirstRegister},
                                        std::pair{xs.SecondAnyRegister, xs.SecondRegister}}) {
      if (!named) continue;
      if ((ms.FirstIsRegister && ms.FirstRegister == number) || (ms.SecondIsRegister && ms.SecondRegister == number))
        return false;
    }
    crossesFlagSetter = crossesFlagSetter || OpcodeOf(e).UpdatesStatusFlags == 1;
  }
  return !(crossesFlagSetter && OpcodeOf(m).UpdatesStatusFlags == 1 && FlagsLiveAfter(SpanEnd, C.S.CodeCount));
}

// Entry From goes to position To; the entries between close up behind or make room.
void CodeOptimiser::MoveEntry(int From, int To) {
  auto& buffer = C.S.CodeBuffer;
  const int low = std::min(From, To), high = std::max(From, To);
  int32_t address = AddressOf(Entry(low));
  if (From < To)
    std::rotate(buffer.begin() + From, buffer.begin() + From + 1, buffer.begin() + To + 1);
  else
    std::rotate(buffer.begin() + To, buffer.begin() + From, buffer.begin() + From + 1);
  for (int i = low; i <= high; ++i) {
    Entry(i).Address = std::to_string(address);
    address += SizeOf(Entry(i));
  }
  RemapCodeIndices([From, To](int16_t index) {
    if (index == From) return static_cast<int16_t>(To);
    if (From < To && index > From && index <= To) return static_cast<int16_t>(index - 1);
    if (From > To && index >= To && index < From) return static_cast<int16_t>(index + 1);
    return index;
  });
  TargetsChanged();
}

int16_t CodeOptimiser::RescheduleCode(int16_t StartPosition, int16_t& Moved) {
  Moved = 0;
  const int16_t count = C.S.CodeCount;
  TargetsChanged();
  const std::unordered_set<int32_t> anchored = AnchoredAddresses();
  const auto target = [&](int i) { return IsJumpTarget(count, static_cast<int16_t>(i)); };
  const auto anyTarget = [&](int from, int to) {
    for (int i = from; i <= to; ++i)
      if (target(i)) return true;
    return false;
  };
  const auto anyAnchored = [&](int from, int to) {
    for (int i = from; i <= to; ++i)
      if (anchored.contains(AddressOf(Entry(i)))) return true;
    return false;
  };
  const auto movable = [&](int i) { return IsReschedulable(Entry(i).Code.Bytes[0]); };
  const auto stalled = [&](int i) {
    const CodeEntry& e = Entry(i);
    return movable(i) && (e.RawDependency == 1 || e.WawDependency == 1);
  };

  // Backward: an independent instruction before the stalled one moves behind it.
  for (int s = std::max<int>(StartPosition, 0); s < count; ++s) {
    if (!stalled(s)) continue;
    if (target(s)) break;
    bool ended = false;
    for (int g = s - 1; g >= 0; --g) {
      const CodeEntry& e = Entry(g);
      if (IsReturn(e) || target(g)) {
        ended = true;
        break;
      }
      if (IsBarrier(g)) break;
      if (!movable(g) || e.RawDependency != 0 || e.WawDependency != 0) continue;
      if (anyTarget(g, s)) {
        ended = true;
        break;
      }
      if (anyAnchored(g + 1, s) || !CanMove(g, g + 1, s, s)) continue;
      MoveEntry(g, s);
      Moved = 1;
      return static_cast<int16_t>(s + 2);
    }
    if (ended) break;
  }
  // Forward: a later instruction that needs nothing in between moves up behind it.
  for (int s = std::max<int>(StartPosition, 0); s < count; ++s) {
    if (!stalled(s)) continue;
    if (target(s)) break;
    bool ended = false;
    for (int t = s + 1; t < count; ++t) {
      const CodeEntry& e = Entry(t);
      if (IsReturn(e) || target(t)) {
        ended = true;
        break;
      }
      if (IsBarrier(t)) break;
      if (!movable(t)) continue;
      const int distance = t - s;
      if ((e.RawReference != 0 || e.WawReference != 0) && (distance >= e.RawReference || distance >= e.WawReference))
        continue;
      if (anyTarget(s, t)) {
        ended = true;
        break;
      }
      if (anyAnchored(s + 1, t) || !CanMove(t, s + 1, t - 1, t)) continue;
      MoveEntry(t, s + 1);
      Moved = 1;
      return static_cast<int16_t>(t + 1);
    }
    if (ended) break;
  }
  return 0;
}

}  // namespace pentavore
