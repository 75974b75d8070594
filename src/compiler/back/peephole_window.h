#pragma once
// The instruction the peephole optimiser examines and the one or two before it, with what
// the rules need to know of them. Private to the optimiser's rule files.

#include <cstdint>

#include "compiler/back/code_entry.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/back/operand_summary.h"
#include "cpu/opcode_table.h"

namespace pentavore {

struct CodeOptimiser::Window {
  int16_t Count = 0;  // entries in the buffer
  int I = 0;          // the current entry's position
  CodeEntry* Cur = nullptr;     // C, the entry examined
  CodeEntry* Prev = nullptr;    // P, the one before it (null at the start)
  CodeEntry* Before = nullptr;  // Q, the one before P
  OperandSummary c, p, q;
  const OpcodeEntry* co = nullptr;
  const OpcodeEntry* po = nullptr;
  const OpcodeEntry* qo = nullptr;
  int16_t Delta = 0;
  int16_t Result = 0;  // 0 changed in place, 1 one byte shorter, -1 entries went
  bool Is(const CodeEntry* E, std::string_view Mnemonic) const { return E && E->Mnemonic == Mnemonic; }
};

}  // namespace pentavore
