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

  // ---- Whose access it is ----
  // A process's data memory is bound to one CPU, whose data cache serves it, yet on tightly
  // coupled CPUs another CPU's instructions reach the same memory. While an AccessBy lasts,
  // the direct accesses are that CPU's own and show in its memory address and data boxes;
  // outside one (a person's edit in the memory window, a system call) they show on the
  // memory's own CPU. The CPU belongs to the code running now: a wait inside an access
  // (the memory delay, an error's notice) lets other CPUs make accesses of their own, so the
  // access puts its CPU down while it waits and takes it up again when it goes on
  // (AcrossAWait).
  class AccessBy {
   public:
    AccessBy(DataMemoryWindows& Windows, int16_t CPUNo);
    ~AccessBy();
    AccessBy(const AccessBy&) = delete;
    AccessBy& operator=(const AccessBy&) = delete;

   private:
    DataMemoryWindows& Windows_;
    int16_t Before_;
  };
  // The CPU whose access is under way; -1 none.
  int16_t AccessingCPU() const { return AccessingCPU_; }
  // Runs Waiting: what runs meanwhile begins with no access under way, and the access that
  // waited is the one under way after it.
  template <class Wait>
  void AcrossAWait(Wait&& Waiting) {
    const int16_t accessing = AccessingCPU_;
    AccessingCPU_ = -1;
    Waiting();
    AccessingCPU_ = accessing;
  }

 private:
  void Destroy(MemoryPageForm& Window);
  // Every CPU's data cache forgets the process's lines.
  void DiscardCachedLines(int16_t Pid);
  MemoryPageForm* WindowOf(int16_t Pid) const;
  Simulator& Sim;
  std::vector<std::unique_ptr<MemoryPageForm>> Windows_;
  int16_t AccessingCPU_ = -1;
};

}  // namespace pentavore
