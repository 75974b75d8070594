#pragma once
// The passes that rewrite the finished code buffer: the peephole optimiser, pipeline
// padding, relative jumps and the re-scheduling of dependent instructions. Every rewrite
// keeps what the program does: the same instructions run on the same values, only fewer,
// shorter or in a better order.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/back/operand_summary.h"

namespace pentavore {

class SourceCompiler;
struct CodeEntry;
struct OpcodeEntry;

class CodeOptimiser {
 public:
  explicit CodeOptimiser(SourceCompiler& compiler) : C(compiler) {}

  // ---- The pass ----
  // One pass over the buffer up to its first HLT; true when anything changed. NopFlag pads
  // the code for the pipeline of CPU TargetCPU.
  bool OptimizeCodePass(bool NopFlag, int16_t TargetCPU);

  // ---- The peephole rules ----
  // Examines the entry at CodeCount (its address in NextCodeAddress) against the one or
  // two before it and applies the first rule that fits. Count is the number of entries.
  // Returns 0 (nothing removed; the entry may have changed in place), 1 (the entry became
  // one byte shorter) or -1 (entries went; CodeCount is on the surviving one). Delta is the
  // change in bytes, Removed the number of entries that went. With a Comment the changed
  // entry's explanation is rebuilt and returned through it; Mnemonic returns its mnemonic.
  int16_t OptimizeInstruction(int16_t Count, std::string& Mnemonic, std::string_view Operand1,
                              std::string_view Operand2, std::string* Comment, int16_t& Delta, int16_t& Removed);
  // Whether a jump among entries 0 to Count - 1 leads to entry Index (a jump to the entry
  // right after it does not count when entry Index is itself a jump).
  bool IsJumpTarget(int16_t Count, int16_t Index);
  // Points every jump at entry Index to NewAddress; returns how many changed.
  int16_t RetargetJumps(int16_t Count, int16_t Index, int16_t NewAddress);

  // ---- Relative jumps and padding ----
  // Makes entry Index, an absolute jump, relative when its target is near enough.
  void ShortenJump(int16_t Index);
  // Makes every absolute jump (or only every LOOP) relative where its target allows.
  void UseRelativeJumps();
  void UseRelativeLoops();
  // Pads around the entry at CodeCount for the pipeline of CPU TargetCPU: NOPs before it
  // for a register it needs from the instruction before, NOPs after it when it jumps.
  // Returns how many NOPs went in.
  int16_t InsertPipelineNops(int16_t TargetCPU);

  // ---- Dependencies and re-scheduling ----
  // Recomputes the dependency values of every entry; returns how many were newly set at
  // distance 1 on writing instructions.
  int16_t CountDependencies();
  // MOV and the arithmetic instructions ADD to DIV.
  bool IsReschedulable(uint8_t Opcode) const;
  // Makes at most one move from StartPosition on; Moved tells how many (0 or 1). Returns the
  // position the next step continues from, 0 when nothing moved.
  int16_t RescheduleCode(int16_t StartPosition, int16_t& Moved);

 private:
  // ---- Shared bookkeeping (code_optimiser.cpp) ----
  CodeEntry& Entry(int Index);
  // The entry's byte address (in a pass the entries behind the gap learn theirs late).
  int32_t AddressAt(int Index);
  std::string AddressTextAt(int Index);
  const OpcodeEntry& OpcodeOf(const CodeEntry& Entry) const;
  OperandSummary Summary(int Index, int16_t Address);
  // Writes the entry's bytes and size again from its texts.
  void Reencode(CodeEntry& Entry);
  // Every absolute jump target and code-address operand above Threshold moves by Delta.
  void CorrectCodeAddresses(int16_t Count, int32_t Threshold, int16_t Delta);
  // A threshold and how far the code above it moved.
  using Correction = std::pair<int32_t, int16_t>;
  // The entry's absolute jump target or code-address operand takes the corrections in turn.
  void ApplyCorrections(CodeEntry& Entry, std::span<const Correction> Corrections) const;
  // Entry indices that other tables keep (guard blocks, pending jumps) follow a change of
  // the buffer: Map gives an old index its new one.
  void RemapCodeIndices(const std::function<int16_t(int16_t)>& Map);
  // Whether the status flags that the entry leaves are read before they are set again.
  bool FlagsLiveAfter(int Index, int Count);
  // Whether the value the register holds after the entry may be read, on any path from
  // there, before the register is written again (register_liveness.cpp).
  bool RegisterLiveAfter(int Index, int Count, int Register);
  void TargetsChanged() { TargetsStale_ = true; }

  // ---- Rules (peephole_rules.cpp, folding_rules.cpp) ----
  struct Window;
  bool RedundantCode(Window& W);
  bool ConstantFolding(Window& W);
  bool StrengthReduction(Window& W);
  bool UnwrittenTemporary(Window& W);
  bool JumpToNext(Window& W);
  bool PendingJumpToNext(Window& W);
  bool RemovedNeutral(Window& W);
  bool PushThenPop(Window& W);
  void RemoveCurrent(Window& W);
  void RemoveCurrentAndPrevious(Window& W);
  void PreviousAbsorbsCurrent(Window& W);
  void CurrentReplacesPrevious(Window& W);
  bool ChangeInPlace(Window& W, const CodeEntry& Original);
  // Entries whose index another table keeps (a guard block's handler stores) stay as they are.
  bool IsKeptIndex(int Index) const;
  bool NotTarget(const Window& W, int Index);
  bool FlagsFree(const Window& W);
  // No path after the current entry reads the register before writing it.
  bool RegisterFree(const Window& W, int Register);

  // ---- Relative jumps (relative_jumps.cpp) ----
  // Makes entry Index relative when it is an absolute jump near enough its target and
  // moves the tables' addresses behind it; returns its address, or nothing.
  std::optional<int32_t> MakeRelative(int Index);
  bool IsRelativeJump(const CodeEntry& Entry) const;
  // Shortens every jump Chosen picks, from the first entry to the last.
  void ShortenJumps(const std::function<bool(int)>& Chosen);

  // ---- Padding (pipeline_padding.cpp) ----
  bool IsJumpTableJump(int Index);
  void InsertNops(int At, int Count, int SourceOf, int16_t& End);

  // ---- Register liveness (register_liveness.cpp) ----
  // The registers live after every entry come from one backward data-flow pass over the
  // code, made when a pass first asks. A rule then changes the code only around the
  // pass's position; the table follows each change there, and where a change may make
  // some register's liveness elsewhere smaller, those registers are solved again when
  // next asked about. Nodes keep their number while the pass moves entries about.
  struct LiveNode {
    uint64_t Read = 0, Written = 0;  // registers read before written here; registers written
    uint64_t Always = 0;             // registers live after it wherever it goes (returns, unknown targets)
    uint64_t In = 0, Out = 0;        // live before it, live after it
    int32_t Next = -1, Target = -1;  // where control goes: on, and by a jump or call
    int32_t TableFirst = 0, TableEnd = 0;  // the jumps a jump table may land on (TableLandings_)
    int32_t Forward = -1;                  // a removed node: the node now standing where it stood
    bool Removed = false;
    bool Entered = false;    // a jump, call or jump table leads to it
    bool NearTable = false;  // a jump table, its jumps or the entry after them
  };
  int32_t NodeAt(int Index) const { return SlotNode_[SlotOf(Index)]; }
  // The node standing for Node: itself, or where a removed one forwards.
  int32_t Resolve(int32_t Node);
  // Which registers the entry reads and writes, as the liveness counts them.
  void DescribeUse(int Index, LiveNode& Node);
  void ComputeLiveness(int Count);
  void SolveLiveness(int Count);
  // Only control passing straight on to node Next, known beforehand.
  bool FallsThroughTo(const LiveNode& Node, int32_t Next);
  // Around the rule applied at Position: the nodes before it, then the table's update.
  void LivenessBeforeRule(int Position);
  void LivenessAfterRule(int Position, bool InPlace);
  // Count NOPs went in at At (in a pass).
  void LivenessAfterNops(int At, int Count);

  std::vector<LiveNode> Nodes_;
  std::vector<int32_t> SlotNode_;  // per buffer slot: the node of the entry there
  std::vector<int32_t> TableLandings_;
  uint64_t StaleRegisters_ = 0;
  bool LivenessKnown_ = false;
  // Some jump leads into the code where no entry starts: any change may move where.
  bool StrayTargets_ = false;
  // The nodes of positions CapturedFrom_ on, before the rule at hand.
  std::array<int32_t, 5> Captured_{};
  int CapturedFrom_ = 0;

  // ---- Re-scheduling (code_rescheduling.cpp) ----
  bool IsBarrier(int Index);
  // Code addresses that other tables keep: no move may shift what stands there.
  std::unordered_set<int32_t> AnchoredAddresses();
  bool CanMove(int Moving, int From, int To, int SpanEnd);
  void MoveEntry(int From, int To);

  // ---- The buffer while a pass walks it (pass_buffer.cpp) ----
  // A pass edits the buffer only around its position, so the entries from Front_ on wait
  // at the buffer's end behind a gap: removing or inserting at the position moves nothing
  // else. Their addresses lag by BackShift_, and the jump targets and code-address operands
  // of every entry learn the corrections of the pass (Corrections_) only when read.
  void OpenGap();
  void CloseGap();
  void MoveGap(int Front);
  size_t SlotOf(int Index) const;
  // Brings the entry's jump target or code-address operand up to date.
  void Settle(int Index);
  void SettleAll();
  // Every absolute jump target and code-address operand above Threshold moves by Delta.
  void CorrectInPass(int32_t Threshold, int16_t Delta);
  // The jump targets that the entries First to Last hold, for the target index (none once
  // the index is off).
  std::vector<int32_t> TargetsOf(int First, int Last);
  // Adds the targets to the index (Sign 1) or takes them out (Sign -1).
  void IndexTargets(const std::vector<int32_t>& Targets, int Sign);
  bool IndexedTarget(int32_t Address) const;

  bool Gap_ = false;
  int Front_ = 0;
  int32_t BackShift_ = 0;
  std::vector<Correction> Corrections_;
  std::vector<uint32_t> Settled_;  // per buffer slot: how many corrections its entry has had
  // Jump targets by address: Near_ by their address, Far_ (the targets still to move with
  // the code behind the position) by their address less FarShift_. Off (TargetIndexed_
  // false) where a jump is relative or its target is not a plain number.
  std::map<int32_t, int> Near_, Far_;
  int32_t FarShift_ = 0;
  bool TargetIndexed_ = false;

  SourceCompiler& C;
  // Jump targets by address, rebuilt when the buffer's jumps changed.
  std::unordered_map<int32_t, int32_t> Targets_;
  bool TargetsStale_ = true;
  int16_t TargetsCount_ = -1;
  // The number of entries while a pass runs (padding reads and raises it).
  int16_t PassCount_ = 0;
  bool InPass_ = false;
  // The last OptimizeInstruction changed its entry without moving anything.
  bool ChangedInPlace_ = false;
  // The registers some instruction writes, found once per pass.
  std::array<bool, 256> Written_{};
  bool WrittenKnown_ = false;
};

}  // namespace pentavore
