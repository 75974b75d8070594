#pragma once
// Where the data cache reads and writes the bytes it caches: the data memory of each
// process, reached by the process id that owns it. The accesses are the slow direct ones
// that wait the memory delay; errors are reported by the data memory itself, which then
// hands back a neutral value (0 read, true "stop" stored).

#include <cstdint>

namespace pentavore {

class DataMemoryPort {
 public:
  virtual ~DataMemoryPort() = default;
  // The process record still exists: only then are its dirty bytes written back.
  virtual bool ProcessInUse(int16_t Pid) const = 0;
  virtual uint8_t ReadMemoryByte(int16_t Pid, int16_t PageNo, int16_t Addr) = 0;
  // True when the run must stop: a watched byte changed, or the store failed.
  virtual bool WriteMemoryByte(int16_t Pid, int16_t PageNo, int16_t Addr, uint8_t DataByte) = 0;
  // The physical address of a byte, for display only.
  virtual int32_t LogicalAddr2PhysicalAddr(int16_t Pid, int16_t PageNo, int16_t LAddr) = 0;
  // Brings the process's data memory window forward with the row of that byte selected.
  virtual void ShowMemoryRow(int16_t Pid, int16_t PageNo, int16_t Offset) = 0;
};

// Until processes have data memory: no process exists, every byte reads 0, a store goes
// nowhere, and addresses show as their logical value.
class NoDataMemory : public DataMemoryPort {
 public:
  bool ProcessInUse(int16_t) const override { return false; }
  uint8_t ReadMemoryByte(int16_t, int16_t, int16_t) override { return 0; }
  bool WriteMemoryByte(int16_t, int16_t, int16_t, uint8_t) override { return false; }
  int32_t LogicalAddr2PhysicalAddr(int16_t, int16_t PageNo, int16_t LAddr) override { return PageNo * 256 + LAddr; }
  void ShowMemoryRow(int16_t, int16_t, int16_t) override {}
};

}  // namespace pentavore
