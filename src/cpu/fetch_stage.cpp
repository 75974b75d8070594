#include "cpu/fetch_stage.h"

#include "cache/inst_cache_form.h"
#include "cpu/decoded_instruction.h"
#include "cpu/instruction_decoder.h"
#include "cpu/opcode_table.h"
#include "shell/sim_error.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {

bool FetchStage::InstFetch(std::string& Instruction, int16_t /*PipelineNo*/, int16_t& Addr, bool& InCache) {
  const int16_t pc = Cpu_.Registers.PCRegisterVirtual;
  int row = -1;
  bool endOfInstructions = false;
  if (!Cpu_.FindInstAtPCAddress(row, endOfInstructions)) {
    if (endOfInstructions) return false;
    throw SimError(kBadInstructionAddressError, "Bad instruction address " + std::to_string(pc));
  }
  // A label takes no place of its own: the instruction below it is the one at its address.
  while (Cpu_.CodeRowBytes(row) == 0 && row + 1 < Cpu_.CodeRowCount()) Cpu_.SelectCodeRow(++row);
  Addr = static_cast<int16_t>(row);
  Cpu_.ShowMemoryAddress(Addr);

  InCache = Cpu_.InstCacheFrm->FindInstInCache(Addr, Instruction);
  if (!InCache) {
    Cpu_.InstCacheFrm->AddToInstCache(Addr);
    Instruction = Cpu_.CodeRowInstruction(row);
  }
  Cpu_.ShowInstructionRegister(Instruction);

  DecodedInstruction& D = Cpu_.CurrentDecoded();
  D.Reset();
  D.Address = pc;
  const OpcodeTableType& opcodes = Cpu_.Simulation().OpcodeTable;
  if (const DecodedInstruction* decoded = Cpu_.CodeRowDecoded(row)) {
    D.OpCode = decoded->OpCode;
    D.OpcodeIndex = decoded->OpcodeIndex;
  } else {
    D.OpCode.assign(MnemonicOf(Instruction));
    D.OpcodeIndex = opcodes.OpcodeOf(D.OpCode);
  }
  if (D.OpcodeIndex == OpcodeTableType::kUnknownOpcode)
    throw SimError(kIllegalInstructionError, "Bad opcode " + D.OpCode + " at address " + std::to_string(pc));
  const OpcodeEntry& entry = opcodes[D.OpcodeIndex];
  D.StatusPending = entry.UpdatesStatusFlags;
  if (D.StatusPending == 1) OpenPendingStatusEntry(pc);
  D.ClockCountdown = entry.ExecuteClocks;
  if (!InCache) D.MemoryWait = Cpu_.MemoryReadCycles();
  D.FetchRow = Addr;
  return true;
}

// With all sixteen entries in use, the instruction simply gets none.
void FetchStage::OpenPendingStatusEntry(int16_t Address) {
  for (PendingStatusEntry& pending : Cpu_.PendingStatusTable) {
    if (pending.InUse) continue;
    pending = {true, 0, Address};
    return;
  }
}

}  // namespace pentavore
