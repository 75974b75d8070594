#pragma once
// The fetch stage: finds the instruction at the program counter in the CPU's code memory,
// reads it through the instruction cache and starts the CPU's record of it: address,
// mnemonic, opcode, extra execute clocks and the memory wait of a cache miss. A
// flag-setting instruction opens an entry in the pending status table, on which later
// conditional jumps wait until its flags are written.

#include <cstdint>

#include "shell/interned_text.h"

namespace pentavore {

class SimForm;

namespace FetchErrors {
inline constexpr int16_t BadInstructionAddress = 2001;
inline constexpr int16_t EndOfCode = 2012;
}  // namespace FetchErrors

class FetchStage {
 public:
  explicit FetchStage(SimForm& Cpu) : Cpu_(Cpu) {}

  // Fetches the instruction at PCRegisterVirtual (a label row gives the first instruction
  // below it) into Instruction; Addr is the row's position in the code memory, InCache
  // whether the instruction cache held it. False, with nothing fetched, when the program
  // counter lies just behind the program's last instruction. A program counter that
  // names no instruction raises 2001, an unknown mnemonic 2002.
  bool InstFetch(InternedText& Instruction, int16_t PipelineNo, int16_t& Addr, bool& InCache);

 private:
  void OpenPendingStatusEntry(int16_t Address, int64_t FetchNumber);
  SimForm& Cpu_;
  int64_t Fetches_ = 0;
};

}  // namespace pentavore
