#pragma once
// The compiled-code file (".bin"): a program's name, library flag, next data address, start
// address, code bytes, CRC-32, interrupt vectors, string literals and guard blocks, and for a
// library its exported routines. Integers are little-endian (the operand values inside the
// code keep their own high-byte-first order); text is one byte per character. A program's
// file ends after the guard blocks, a library's after the exports, which are never read back.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compiler/compiler_state.h"

namespace pentavore {

inline constexpr int16_t kCodeFileMagic = -123;
// The most code a file may hold, and so the highest code address its records may name (the
// address just after the last byte).
inline constexpr int kMaxCodeFileBytes = 8224;
// A vector record names an interrupt outside 1 to 6.
inline constexpr int16_t kBadInterruptNumberError = 2041;

struct CodeFileExport {
  bool IsExported = false;
  std::string Name;
  int16_t StartAddress = 0;
};

struct CodeFile {
  std::string ProgramName;
  bool IsLibrary = false;
  int16_t NextDataAddress = kFirstDataAddress;
  int16_t StartAddress = 0;
  std::vector<uint8_t> Code;
  int32_t CRC = 0;
  std::array<int16_t, kCompiledVectorCount> Vectors{-1, -1, -1, -1, -1, -1};  // -1: none
  std::vector<StringLiteral> Literals;
  std::vector<GuardBlock> Guards;
  std::vector<CodeFileExport> Exports;  // written for a library, never read
};

std::vector<uint8_t> WriteCodeFile(const CodeFile& File);

// Reads a whole file. Nothing (not a legal code file) for: a wrong magic number, a reserved
// byte that is not 0, a file that ends before its fields and counts are satisfied, a count
// below 0 or beyond the limits, a next data address outside 0 to 2560, a literal address
// outside 0 to 2559, a code address (start, vector, guard) outside 0 to 8224 or code of more
// than 8224 bytes. Raises 2041 for a vector record whose interrupt is outside 1 to 6. A code
// size of 0 reads as no code, which the rebuild refuses.
std::optional<CodeFile> ReadCodeFile(std::span<const uint8_t> Bytes);

}  // namespace pentavore
