/*
 * Runs the rewrite rules over the code buffer while a gap separates the entries already visited
 * from those still waiting. OptimizeCodePass offers each position to OptimizeInstruction, whose
 * outcome decides whether to look again, step back or move on. After a change of size, code
 * addresses outside the buffer, operands inside it and the liveness data must all be brought into
 * line before the next rule runs. The address change owed to the entries behind the gap adds up in
 * BackShift_, so they need not be rewritten each time.
 */
#include "compiler/back/code_optimiser.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/simulator.h"
#include "compiler/back/code_entry.h"
#include "compiler/front/source_compiler.h"
#include "shell/number_text.h"

// The optimiser pass and the bookkeeping every rewrite of the buffer shares: addresses,
// jump targets, code-address operands and the entry indices other tables keep.

namespace pentavore {

namespace {


// At is the index of the high byte. The byte count is left alone, so the word must already be part
// of the instruction.
void SetWordAt(CodeEntry& Entry, int At, int32_t Value) {
  const int32_t word = SupportModule::LowWord(Value);
  Entry.Code.Bytes[static_cast<size_t>(At)] = static_cast<uint8_t>(word >> 8);
  Entry.Code.Bytes[static_cast<size_t>(At + 1)] = static_cast<uint8_t>(word & 0xFF);
}

// How many places a step of the flag scan may look ahead before it gives up (and counts
// the flags as read).
constexpr int kFlagScanLimit = 64;

}  // namespace

// Index is the position in the program; with a gap open the slot in the buffer can differ, so
// entries must be reached through here.
CodeEntry& CodeOptimiser::Entry(int Index) { return C.S.CodeBuffer.at(SlotOf(Index)); }

const OpcodeEntry& CodeOptimiser::OpcodeOf(const CodeEntry& Entry) const {
  // An entry without bytes is treated as a NOP.
  return C.Sim.OpcodeTable[Entry.Code.Count > 0 ? Entry.Code.Bytes[0] : C.Sim.OpcodeTable.OpcodeOf("NOP")];
}

OperandSummary CodeOptimiser::Summary(int Index, int16_t Address) {
  OperandSummary summary;
  // Rules may ask for the instruction before the first one; they get an empty summary.
  if (Index < 0) return summary;
  const CodeEntry& e = Entry(Index);
  DecodeInstructionOperands(summary, Address, e.Mnemonic, e.Op1, e.Op1.empty() ? std::string_view{} : e.Op2);
  return summary;
}

// Rebuilds the bytes and size from the texts, in a local first, so the entry stays whole if
// encoding throws. Address is not touched: when the size changes, the caller has to move what
// follows.
void CodeOptimiser::Reencode(CodeEntry& Entry) {
  InstructionBytes code;
  code.Bytes[0] = C.Sim.OpcodeTable.OpcodeOf(Entry.Mnemonic);
  code.Count = 1;
  if (!Entry.Op1.empty()) EncodeOperandText(Entry.Op1, code);
  if (!Entry.Op1.empty() && !Entry.Op2.empty()) EncodeOperandText(Entry.Op2, code);
  Entry.Code = code;
  Entry.Size = std::to_string(code.Count);
}

void CodeOptimiser::ApplyCorrections(CodeEntry& Entry, std::span<const Correction> Corrections) const {
  // Corrections apply in order, each to the value the previous one left. With threshold 100 and
  // delta -3, 100 stays and 105 becomes 102; a next threshold of 103 then no longer applies to it.
  const auto corrected = [Corrections](int32_t& value) {
    bool moved = false;
    for (const auto& [threshold, delta] : Corrections) {
      if (value <= threshold) continue;
      value += delta;
      moved = true;
    }
    return moved;
  };
  if (Entry.HasCodeAddressOperand) {
    const bool first = Entry.CodeAddressOperand != 2;
    std::string& text = first ? Entry.Op1 : Entry.Op2;
    // The second operand's mode byte follows the first operand: at 3 after a register (mode and
    // one byte), at 4 after a word. Two word operands make 7 bytes, which tells the cases apart.
    const int modeAt = first ? 1 : (Entry.Code.Count >= 7 ? 4 : 3);
    const bool literal = Entry.Code.Bytes[static_cast<size_t>(modeAt)] == 0;
    // A literal carries "#" before its digits, which std::atoi would read as 0.
    int32_t value = std::atoi(text.c_str() + (literal && !text.empty() && text.front() == '#' ? 1 : 0));
    if (!corrected(value)) return;
    text = (literal ? "#" : "") + std::to_string(value);
    if (Entry.Code.Count >= modeAt + 3) SetWordAt(Entry, modeAt + 1, value);
    return;
  }
  // Of the remaining entries only jumps to a direct address, mode 2, hold a code address.
  if (Entry.Code.Count < 4 || Entry.Code.Bytes[1] != 2 || !C.Emitter.IsJumpOpcode(Entry.Code.Bytes[0])) return;
  int32_t target = std::atoi(Entry.Op1.c_str());
  if (!corrected(target)) return;
  Entry.Op1 = std::to_string(target);
  SetWordAt(Entry, 2, target);
}

void CodeOptimiser::CorrectCodeAddresses(int16_t Count, int32_t Threshold, int16_t Delta) {
  const Correction correction{Threshold, Delta};
  for (int i = 0; i < Count; ++i) ApplyCorrections(Entry(i), std::span(&correction, 1));
  TargetsChanged();
}

void CodeOptimiser::RemapCodeIndices(const std::function<int16_t(int16_t)>& Map) {
  CompilerState& s = C.S;
  const auto count = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(s.GuardBlockCount, 0)),
                                      s.GuardBlockTable.size());
  for (size_t g = 0; g < count; ++g) {
    GuardBlock& block = s.GuardBlockTable[g];
    block.StoreIndex = Map(block.StoreIndex);
    // -1 means that no restore exists yet and must survive the mapping.
    if (block.RestoreIndex != -1) block.RestoreIndex = Map(block.RestoreIndex);
  }
  for (auto* list : {&s.BreakList, &s.ContinueList})
    for (PendingJump& jump : *list)
      if (jump.Active) jump.CodeIndex = Map(jump.CodeIndex);
}

// True means the flags must be kept, and doubt counts as true. The read tests come first, so an
// instruction that both reads and updates the flags counts as a reader.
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
  // Reaching the end of the code without a reader means the flags are dead: Index 10 of 50 entries
  // gives false. In 200 entries the scan stops at its limit and gives true.
  return Index + kFlagScanLimit >= Count ? false : true;
}

// ---- Jump targets ----

bool CodeOptimiser::IsJumpTarget(int16_t Count, int16_t Index) {
  if (Index < 0 || Index >= Count) return false;
  const CodeEntry& entry = Entry(Index);
  if (Index + 1 < Count && C.Emitter.IsJumpOpcode(entry.Code.Bytes[0]) && entry.Op1 == AddressTextAt(Index + 1))
    return false;
  if (Gap_ && TargetIndexed_ && Count == PassCount_) return IndexedTarget(AddressAt(Index));
  if (TargetsStale_ || TargetsCount_ != Count) {
    // Entries behind the gap still wait for their address change, and the index is built from
    // addresses, so they are settled first.
    if (Gap_) SettleAll();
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
      // A relative target counts from the jump's own address: "+12" at 100 leads to 112.
      ++Targets_[relative ? AddressAt(i) + number : number];
    }
    TargetsStale_ = false;
    TargetsCount_ = Count;
  }
  return Targets_.contains(AddressAt(Index));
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
    // Targets are compared as text, so only direct addresses match. The new target takes the same
    // two bytes, so no instruction changes size.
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
  // The length of the program during the pass. s.CodeCount cannot serve, because it is set to the
  // current position before each rule.
  PassCount_ = s.CodeCount;
  InPass_ = true;
  WrittenKnown_ = false;
  LivenessKnown_ = false;
  TargetsChanged();
  OpenGap();
  bool changed = false;
  try {
    int16_t position = 0;
    while (position < PassCount_ && Entry(position).Mnemonic != "HLT") {
      // The window the rules look at, up to date, with everything behind it waiting.
      MoveGap(position + 1);
      const int first = std::max(position - 2, 0);
      for (int i = first; i <= position; ++i) Settle(i);
      // A rule may rewrite up to three entries, for position 5 those from 3 to 5. Their jump
      // targets are noted now, while the old operands exist, then taken out of the index and
      // replaced by the new ones.
      const std::vector<int32_t> targetsBefore = TargetsOf(first, position);
      s.CodeCount = position;
      CodeEntry& current = Entry(position);
      s.NextCodeAddress = static_cast<int16_t>(AddressAt(position));
      // Copies, because the rule may overwrite the entry these texts come from.
      std::string mnemonic = current.Mnemonic, comment = current.Comment;
      const std::string op1 = current.Op1, op2 = current.Op1.empty() ? std::string() : current.Op2;
      int16_t delta = 0, removed = 0;
      LivenessBeforeRule(position);
      const int16_t outcome = OptimizeInstruction(PassCount_, mnemonic, op1, op2, &comment, delta, removed);
      IndexTargets(targetsBefore, -1);
      IndexTargets(TargetsOf(first, outcome == -1 ? s.CodeCount : position), 1);
      if (outcome == 1) {
        // The end is measured with the new size. If an entry at 100 shrinks from 7 bytes to 5, it
        // ends at 105, and a jump to the old next address 107 lies above that and becomes 105.
        const int32_t end = AddressAt(position) + SizeOf(Entry(position));
        C.Emitter.ShiftCodeAddresses(static_cast<int16_t>(end + 1), delta);
        BackShift_ += delta;
        CorrectInPass(end, delta);
        LivenessAfterRule(position, true);
        changed = true;
        // The position stays, so the rewritten instruction is offered to the rules again.
        continue;
      }
      if (outcome == -1) {
        const int survivor = s.CodeCount;  // -1 when the first entries went
        const int old = position;
        int32_t threshold = 0;
        if (survivor >= 0) {
          threshold = AddressAt(survivor) + SizeOf(Entry(survivor));
          C.Emitter.ShiftCodeAddresses(static_cast<int16_t>(AddressAt(survivor)), delta);
        } else {
          C.Emitter.ShiftCodeAddresses(0, delta);
        }
        // The removed entries were the last before the gap: it simply grows.
        Front_ = survivor + 1;
        PassCount_ = static_cast<int16_t>(PassCount_ - removed);
        BackShift_ += delta;
        // With survivor 4, old position 6 and two entries removed, index 3 stays, 5 and 6 become
        // 4, and 9 becomes 7.
        RemapCodeIndices([survivor, old, removed](int16_t index) {
          if (index <= survivor) return index;
          if (index <= old) return static_cast<int16_t>(std::max(survivor, 0));
          return static_cast<int16_t>(index - removed);
        });
        CorrectInPass(threshold, delta);
        LivenessAfterRule(old, false);
        // Back to the survivor, since its new neighbour may complete a pattern.
        position = static_cast<int16_t>(std::max(survivor, 0));
        changed = true;
        continue;
      }
      // The size is unchanged here, so no address moves and the pass goes on to the next entry.
      if (ChangedInPlace_) {
        LivenessAfterRule(position, true);
        changed = true;
      }
      if (NopFlag) {
        const int32_t padded = AddressAt(position);
        const int16_t nops = InsertPipelineNops(TargetCPU);
        if (nops > 0) {
          // The number of NOPs serves as the byte delta, because an instruction without operands
          // is a single byte.
          C.Emitter.ShiftCodeAddresses(static_cast<int16_t>(padded), nops);
          CorrectInPass(padded, nops);
          position = s.CodeCount;
          changed = true;
          continue;
        }
      }
      ++position;
    }
  } catch (...) {
    // The gap must be closed before the exception leaves, or other users of the buffer would find
    // the entries in the wrong slots.
    CloseGap();
    InPass_ = false;
    throw;
  }
  CloseGap();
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
