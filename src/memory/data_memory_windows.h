#pragma once
// Owns the data memory windows of every process. A window is shared by a process and its
// threads and counts its users; each record gives its use up once, and the last one's
// release destroys the window with its page table.

#include <cstdint>
#include <memory>
#include <vector>

#include "cache/data_memory_port.h"

namespace pentavore {

class Simulator;
class MemoryPageForm;
struct ProcessRecord;

// The windows are also where the data caches reach each process's bytes, by its pid.
class DataMemoryWindows : public DataMemoryPort {
 public:
  explicit DataMemoryWindows(Simulator& sim);
  ~DataMemoryWindows();
  DataMemoryWindows(const DataMemoryWindows&) = delete;
  DataMemoryWindows& operator=(const DataMemoryWindows&) = delete;

  // A new hidden data memory window bound to CPU CPUNo, with no pages yet.
  MemoryPageForm& Create(int16_t CPUNo);
  // The record uses the window as well (a thread of the window's process).
  void Share(ProcessRecord& Record, MemoryPageForm& Window);
  // The record stops using its data memory. A record that has given it up already is
  // ignored, so no release is counted twice.
  void Release(ProcessRecord& Record);
  int Count() const { return static_cast<int>(Windows_.size()); }
  // Whether Window is the data memory of a record still: not let go.
  bool Holds(const MemoryPageForm* Window) const;

  // ---- The direct accesses of the data caches ----
  bool ProcessInUse(int16_t Pid) const override;
  uint8_t ReadMemoryByte(int16_t Pid, int16_t PageNo, int16_t Addr) override;
  bool WriteMemoryByte(int16_t Pid, int16_t PageNo, int16_t Addr, uint8_t DataByte) override;
  int32_t LogicalAddr2PhysicalAddr(int16_t Pid, int16_t PageNo, int16_t LAddr) override;
  void ShowMemoryRow(int16_t Pid, int16_t PageNo, int16_t Offset) override;

 private:
  void Destroy(MemoryPageForm& Window);
  // Every CPU's data cache forgets the process's lines.
  void DiscardCachedLines(int16_t Pid);
  MemoryPageForm* WindowOf(int16_t Pid) const;
  Simulator& Sim;
  std::vector<std::unique_ptr<MemoryPageForm>> Windows_;
};

}  // namespace pentavore
