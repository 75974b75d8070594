#include <algorithm>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/back/code_entry.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/front/source_compiler.h"
#include "pipeline/inst_pipeline_form.h"

// Padding for the pipeline: an instruction that needs the register the one before it
// writes waits for it behind NOPs, and a jump is followed by as many NOPs as the pipeline
// fetches before the jump is decided.

namespace pentavore {

namespace {


inline constexpr int16_t kDefaultPipelineStages = 5;

}  // namespace

int16_t CodeOptimiser::InsertPipelineNops(int16_t TargetCPU) {
  CompilerState& s = C.S;
  const int current = s.CodeCount;
  if (current < 1) return 0;
  // In a pass the padding moves everything up to the buffer's real end, past any HLT
  // inside it; on its own it takes the code up to the next HLT.
  int16_t end = PassCount_;
  if (!InPass_) {
    end = static_cast<int16_t>(current);
    while (end + 1 < kCodeBufferSize && Entry(end).Mnemonic != "HLT") ++end;
    ++end;
  }
  if (current >= end) return 0;
  int16_t stages = kDefaultPipelineStages;
  if (TargetCPU >= 0 && TargetCPU < static_cast<int16_t>(C.Sim.CPUTable.size())) {
    const SimForm* cpu = C.Sim.CPUTable[static_cast<size_t>(TargetCPU)].CPUWindow;
    if (cpu && cpu->InstPipelineFrm) stages = cpu->InstPipelineFrm->CurrentPipelineStages;
  }
  const int perHazard = stages == 7 ? 2 : 1;

  const CodeEntry& previous = Entry(current - 1);
  const OperandSummary p = Summary(current - 1, static_cast<int16_t>(AddressAt(current - 1)));
  const OperandSummary c = Summary(current, static_cast<int16_t>(AddressAt(current)));
  const OpcodeEntry& po = OpcodeOf(previous);
  const OpcodeEntry& co = OpcodeOf(Entry(current));
  int before = 0;
  if (po.WritesRegister == 1 && (p.SecondIsRegister || p.FirstAnyRegister)) {
    const int16_t written = p.SecondIsRegister ? p.SecondRegister : p.FirstRegister;
    if (co.ReadsSourceRegister == 1 && c.FirstAnyRegister && c.FirstRegister == written) before += perHazard;
    const bool hasDestination = c.SecondIsRegister || c.FirstAnyRegister;
    const int16_t destination = c.SecondIsRegister ? c.SecondRegister : c.FirstRegister;
    if (co.WritesRegister == 1 && hasDestination && destination == written) before += perHazard;
  }
  if (before > 0) InsertNops(current, before, current, end);
  const int moved = current + before;
  int after = 0;
  if (co.JumpKind > 0 && !IsJumpTableJump(moved)) {
    int following = 0;
    while (moved + 1 + following < end && Entry(moved + 1 + following).Mnemonic == "NOP") ++following;
    if (following < stages - 1) {
      after = stages - 1;
      InsertNops(moved + 1, after, moved, end);
      s.CodeCount = static_cast<int16_t>(moved + 1 + after);
    }
  }
  if (InPass_) PassCount_ = end;
  return static_cast<int16_t>(before + after);
}

void CodeOptimiser::InsertNops(int At, int Count, int SourceOf, int16_t& End) {
  CompilerState& s = C.S;
  if (End + Count > kCodeBufferSize)
    C.Reporter.ReportSyntaxError(kCodeSizeExceededError, "Compiler limitation: Code size exceeded maximum size", false);
  const CodeEntry& source = Entry(SourceOf);
  CodeEntry nop;
  nop.Mnemonic = "NOP";
  nop.Size = "1";
  nop.Code.Bytes[0] = C.Sim.OpcodeTable.OpcodeOf("NOP");
  nop.Code.Count = 1;
  nop.SourceOffset = source.SourceOffset;
  nop.SourceLength = source.SourceLength;
  const int32_t first = At < End ? AddressAt(At) : AddressAt(End - 1) + SizeOf(Entry(End - 1));
  auto& buffer = s.CodeBuffer;
  if (Gap_) {
    // In a pass the NOPs fill the gap, and the code behind it moves up by their bytes.
    MoveGap(At);
    for (int k = 0; k < Count; ++k) {
      nop.Address = std::to_string(first + k);
      buffer[static_cast<size_t>(Front_ + k)] = nop;
      Settled_[static_cast<size_t>(Front_ + k)] = static_cast<uint32_t>(Corrections_.size());
    }
    Front_ += Count;
    PassCount_ = static_cast<int16_t>(PassCount_ + Count);
    BackShift_ += Count;
    LivenessAfterNops(At, Count);
  } else {
    LivenessKnown_ = false;
    std::move_backward(buffer.begin() + At, buffer.begin() + End, buffer.begin() + End + Count);
    for (int j = At + Count; j < End + Count; ++j) Entry(j).Address = std::to_string(AddressOf(Entry(j)) + Count);
    for (int k = 0; k < Count; ++k) {
      nop.Address = std::to_string(first + k);
      Entry(At + k) = nop;
    }
  }
  End = static_cast<int16_t>(End + Count);
  RemapCodeIndices([At, Count](int16_t index) { return static_cast<int16_t>(index >= At ? index + Count : index); });
  TargetsChanged();
}

}  // namespace pentavore
