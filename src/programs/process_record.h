#pragma once
// One program, thread or shared program instance, and the OS's process control block.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pentavore {

class MemoryPageForm;

struct PageEntry {
  bool InUse = false;
  bool SwappedOut = false;
  int16_t FrameNo = -1;
};

struct ExceptionHandlerRange {
  int16_t Start = 0;
  int16_t End = 0;
  int16_t Handler = 0;
  int16_t Extra = 0;
};

struct ProcessRecord {
  bool InUse = false;
  int16_t RecordKind = 0;  // 0 root program, 1 shared instance, 2 thread
  int16_t IsLibrary = 0;   // -1 for a library
  std::string ProgramName;
  std::string ProcessName;
  int16_t StartAddress = 0;
  int16_t BaseAddress = 0;
  int16_t CodeSize = 0;
  std::vector<uint8_t> CodeBytes;
  uint32_t CodeCRC = 0;
  int16_t State = 0;  // 0 loaded, 1 ready, 2 running, 3 waiting, 4 blocked waiting, 5 ended
  int16_t AllocatedPages = 0;
  std::array<PageEntry, 10> PageEntries{};
  int16_t RootIndex = 0;
  int16_t ParentIndex = 0;
  int16_t CloneIndex = 0;
  bool SwappedOut = false;
  int16_t RunningCPU = -1;
  int16_t OwnerCPU = -1;  // the CPU whose own memory holds the program, -1 the shared memory
  MemoryPageForm* DataMemoryWindow = nullptr;
  std::array<int16_t, 6> InterruptVectors{-1, -1, -1, -1, -1, -1};
  std::array<int16_t, 6> PendingInterrupts{};
  std::array<int16_t, 4> ExceptionNumbers{};
  std::vector<ExceptionHandlerRange> ExceptionHandlers;
  bool InputAvailable = false;
  bool TimerEnabled = false;
  int32_t TimerPeriod = 0;
  int32_t TimerCountdown = 0;
};

}  // namespace pentavore
