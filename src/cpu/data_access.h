#pragma once
// How the stages reach data memory: a data address of the running process becomes a page
// and an offset in that process's data memory (GetActivePageNumber), and the typed
// accesses go through the CPU's data cache there.

#include <cstdint>
#include <string>
#include <string_view>

namespace pentavore {

class SimForm;
class DataMemory;

inline constexpr int16_t kPageViolationError = 4000;

struct DataLocation {
  int16_t PageNo = 0;
  int16_t Offset = 0;
};

class DataAccess {
 public:
  explicit DataAccess(SimForm& Cpu) : Cpu_(Cpu) {}

  // Page and offset of a data address. Code running at another base than the process's
  // own (a shared library's) uses that code's page and the address unchanged. A page the
  // process does not have raises 4000; a swapped-out page is brought back by the OS.
  void GetActivePageNumber(int16_t OffsetIn, int16_t& PageNoOut, int16_t& OffsetOut);
  DataLocation Translate(int16_t Address);

  // The running program's data memory; a program without one raises 4000 for Address.
  DataMemory& Memory(int16_t Address);

  // The cached road, at a data address.
  uint8_t FetchByte(int16_t Address);
  int16_t ReadWord(int16_t Address);
  bool WriteWord(int16_t Address, int16_t Value);
  std::string ReadString(int16_t Address);
  bool WriteString(int16_t Address, std::string_view Text);
  // The cached road at a page and offset already translated.
  uint8_t FetchByte(DataLocation At);
  bool StoreByte(DataLocation At, uint8_t Data);

  // Whether the last cached read found its byte in the cache, and whether the last cached
  // store went on to memory.
  bool DataFoundInCache() const;
  bool DataWriteThrough() const;

 private:
  [[noreturn]] void PageViolation(int16_t Address, int16_t PageNo, int16_t Offset) const;
  DataMemory& CurrentMemory(int16_t Address, DataLocation At);
  // Reach(the current memory), as an access of this CPU's own.
  template <class Access>
  auto Own(int16_t Address, DataLocation At, Access&& Reach);
  SimForm& Cpu_;
};

}  // namespace pentavore
