#pragma once
// One instruction of the compiled code as the emitter leaves it in the code buffer.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "cpu/instruction_encoding.h"

namespace pentavore {

struct CodeEntry {
  int16_t Kind = 0;  // 1: a call whose target is patched with its subroutine's start address
  int16_t SubroutineIndex = 0;
  int16_t SourceOffset = 0;
  int16_t SourceLength = 0;
  std::string Address;  // decimal byte address
  std::string Size;     // decimal byte count
  std::string Mnemonic;
  std::string Op1;
  bool Op1IsTemp = false;
  std::string Op1Scope;
  std::string Op2;
  bool Op2IsTemp = false;
  std::string Op2Scope;
  InstructionBytes Code;
  bool HasCodeAddressOperand = false;
  int16_t CodeAddressOperand = 0;
  int16_t RawDependency = 0;
  int16_t WawDependency = 0;
  int16_t RawReference = 0;
  int16_t WawReference = 0;
  std::string Comment;
  bool DoNotOptimise = false;
};

// The entry's byte address and size, kept as decimal text.
inline int32_t AddressOf(const CodeEntry& Entry) { return std::atoi(Entry.Address.c_str()); }
inline int32_t SizeOf(const CodeEntry& Entry) { return std::atoi(Entry.Size.c_str()); }

}  // namespace pentavore
