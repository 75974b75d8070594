#pragma once
// Data memories of processes for the caches to read and write, with every direct access
// counted.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "cache/data_memory_port.h"

namespace pentavore {

// Data memories of processes, ten pages each, with the direct accesses counted.
class FakeDataMemory : public DataMemoryPort {
 public:
  static constexpr int kBytes = 2560;

  std::map<int16_t, std::vector<uint8_t>> Memories;
  std::set<std::pair<int16_t, int>> Watched;  // (pid, logical address) whose change stops the run
  int Reads = 0, Writes = 0;
  std::vector<std::array<int, 3>> ShownRows;  // (pid, page, offset) of each ShowMemoryRow

  // A process whose bytes start as (address x 7 + pid) & 0xFF, so that processes differ.
  void AddProcess(int16_t Pid) {
    auto& bytes = Memories[Pid];
    bytes.resize(kBytes);
    for (int a = 0; a < kBytes; ++a) bytes[a] = static_cast<uint8_t>((a * 7 + Pid) & 0xFF);
  }
  void RemoveProcess(int16_t Pid) { Memories.erase(Pid); }
  uint8_t& Byte(int16_t Pid, int Address) { return Memories.at(Pid).at(Address); }

  bool ProcessInUse(int16_t Pid) const override { return Memories.count(Pid) > 0; }
  uint8_t ReadMemoryByte(int16_t Pid, int16_t PageNo, int16_t Addr) override {
    ++Reads;
    return ProcessInUse(Pid) ? Byte(Pid, PageNo * 256 + Addr) : 0;
  }
  bool WriteMemoryByte(int16_t Pid, int16_t PageNo, int16_t Addr, uint8_t DataByte) override {
    ++Writes;
    if (!ProcessInUse(Pid)) return true;
    uint8_t& byte = Byte(Pid, PageNo * 256 + Addr);
    const bool changed = byte != DataByte;
    byte = DataByte;
    return changed && Watched.count({Pid, PageNo * 256 + Addr}) > 0;
  }
  // Page p of every process sits in frame p.
  int32_t LogicalAddr2PhysicalAddr(int16_t, int16_t PageNo, int16_t LAddr) override {
    return 8224 + 256 * PageNo + LAddr;
  }
  void ShowMemoryRow(int16_t Pid, int16_t PageNo, int16_t Offset) override {
    ShownRows.push_back({Pid, PageNo, Offset});
  }
};

}  // namespace pentavore
