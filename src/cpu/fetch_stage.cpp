#include "cpu/fetch_stage.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/inst_cache_form.h"
#include "cpu/decoded_instruction.h"
#include "cpu/instruction_decoder.h"
#include "cpu/opcode_table.h"
#include "shell/sim_error.h"

namespace pentavore {

bool FetchStage::InstFetch(InternedText& Instruction, int16_t /*PipelineNo*/, int16_t& Addr, bool& InCache) {
  const InstructionMemory& code = Cpu_.Code;
  const int16_t pc = Cpu_.Registers.PCRegisterVirtual;
  int row = -1;
  bool endOfInstructions = false;
  if (!code.FindInstAtPCAddress(row, endOfInstructions)) {
    if (endOfInstructions) return false;
    throw SimError(FetchErrors::BadInstructionAddress, "Bad instruction address " + std::to_string(pc));
  }
  // A label takes no place of its own: the instruction below it is the one at its address.
  while (code.ByteSizeAt(row) == 0 && row + 1 < code.InstListPtr()) Cpu_.SelectCodeRow(++row);
  Addr = static_cast<int16_t>(row);
  Cpu_.ShowMemoryAddress(Addr);

  InCache = Cpu_.InstCacheFrm->FindInstInCache(Addr, Instruction);
  if (!InCache) {
    Cpu_.InstCacheFrm->AddToInstCache(Addr);
    Instruction = code.Record(row).Instruction;
  }
  Cpu_.ShowInstructionRegister(Instruction);

  DecodedInstruction& D = Cpu_.CurrentDecoded();
  D.Reset();
  D.Address = pc;
  D.FetchNumber = ++Fetches_;
  // The row keeps its instruction decoded; a text from the cache is the row's own.
  const DecodedInstruction& decoded = code.DecodedAt(row);
  D.OpCode = decoded.OpCode;
  D.OpcodeIndex = decoded.OpcodeIndex;
  if (D.OpCode.empty()) {
    D.OpCode = MnemonicOf(Instruction);
    D.OpcodeIndex = Cpu_.Simulation().OpcodeTable.OpcodeOf(D.OpCode);
  }
  if (D.OpcodeIndex == OpcodeTableType::kUnknownOpcode)
    throw SimError(kIllegalInstructionError, "Bad opcode " + D.OpCode.str() + " at address " + std::to_string(pc));
  const OpcodeEntry& entry = Cpu_.Simulation().OpcodeTable[D.OpcodeIndex];
  D.StatusPending = entry.UpdatesStatusFlags;
  if (D.StatusPending == 1) OpenPendingStatusEntry(pc, D.FetchNumber);
  D.ClockCountdown = entry.ExecuteClocks;
  if (!InCache) D.MemoryWait = Cpu_.MemoryReadCycles();
  D.FetchRow = Addr;
  return true;
}

// With all sixteen entries in use, the instruction simply gets none.
void FetchStage::OpenPendingStatusEntry(int16_t Address, int64_t FetchNumber) {
  for (PendingStatusEntry& pending : Cpu_.PendingStatusTable) {
    if (pending.InUse) continue;
    pending = {true, 0, Address, FetchNumber};
    return;
  }
}

}  // namespace pentavore
