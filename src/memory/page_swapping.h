#pragma once
// Swapping as the OS window of a CPU does it: the data pages of processes move between the
// frames of main memory and swap. No byte moves: the bytes stay in the data memory window,
// and a page only takes a frame or gives one back, with its page entry, the process's
// counts, its page table, the address column of its data memory, the frame picture, the
// OS queues and the OS log following.
//
// With "Paging Enabled" room is made page by page (victims by the replacement policy);
// without it whole processes are swapped out. A page fault only makes room: the page
// comes back with its whole process, normally at its next dispatch.

#include <cstdint>
#include <optional>
#include <string>

#include "memory/page_replacement.h"
#include "shell/sim_error.h"

namespace pentavore {

class Simulator;
class MemoryForm;
struct ProcessRecord;

namespace SwappingErrors {
inline constexpr int16_t UnableToSwapIn = 5000;
inline constexpr int16_t NoMemoryForLibraryPage = 2803;
}  // namespace SwappingErrors

// What swapping needs of the OS window that swaps.
class SwappingOS {
 public:
  virtual ~SwappingOS() = default;
  virtual int16_t OSNo() const = 0;
  // Instructions run under this OS; swap-ins and second chances stamp it into the pages.
  virtual int32_t TotalTickCount() const = 0;
  virtual PageReplacement PageReplacementPolicy() const = 0;
  // "Do not swap out" of the shared library window: every library page stays in memory.
  virtual bool DoNotSwapOutLibraries() const = 0;
  // A line of the OS activity log about process Pid: its name, "(", the pid, ") " and Text.
  virtual void WriteProcessLog(int16_t Pid, const std::string& Text, int16_t DetailLevel) = 0;
  // The "Swap" column of the process's row in the OS queues: "Yes" or "No".
  virtual void ShowSwapState(int16_t Pid, const std::string& Text) = 0;
  // The pages column of the process's row in the OS queues.
  virtual void ShowPageCount(int16_t Pid, int16_t Pages) = 0;
};

// A CPU without a working OS window: its number, no ticks, the replacement policy chosen
// on the main memory window, and no log or queues to show anything in.
class NoOperatingSystem : public SwappingOS {
 public:
  NoOperatingSystem(const MemoryForm& Memory, int16_t CPUNo) : Memory_(Memory), CPUNo_(CPUNo) {}
  int16_t OSNo() const override { return CPUNo_; }
  int32_t TotalTickCount() const override { return 0; }
  PageReplacement PageReplacementPolicy() const override;
  bool DoNotSwapOutLibraries() const override { return false; }
  void WriteProcessLog(int16_t, const std::string&, int16_t) override {}
  void ShowSwapState(int16_t, const std::string&) override {}
  void ShowPageCount(int16_t, int16_t) override {}

 private:
  const MemoryForm& Memory_;
  int16_t CPUNo_;
};

class PageSwapping : private VictimPages {
 public:
  PageSwapping(Simulator& sim, SwappingOS& OS);

  // Brings the process in as far as the regime asks; compacts and makes room when it must.
  bool SwapProcessPagesIn(int16_t PIndex);
  // One attempt to bring the process (a thread's process) in with the frames free now.
  bool SwapProcessIn(int16_t PIndex);
  // False only while the pages are in use: the record, its process or another thread of that
  // process is RUNNING.
  bool SwapMemoryPageOut(int16_t PIndex, int16_t PageNo);
  void SwapProcessOut(int16_t PIndex);
  // Swaps out whole processes until NoOfPages frames are free; the highest pid first.
  bool MakeRoomForPages(int16_t NoOfPages);
  // The CPU touched a swapped-out page: room is made, or error 5000 is raised.
  void PageSwappedOutNotification(int16_t PIndex, int16_t PageNo);

  // A library call: process PIndex gets its copy of page PageNo of library LibraryPid,
  // room being made for it once when no frame is free; error 2803 when none can be had.
  void ObtainLibraryPage(int16_t PIndex, int16_t LibraryPid, int16_t PageNo, int16_t CodeBaseAddress);

  // Swaps out victim pages by the replacement policy until NoOfPages frames are free.
  bool SelectVictimPages(int16_t NoOfPages, std::optional<bool> RetryOnShortage = std::nullopt);
  // Whether the pages of library record PIndex must stay in memory.
  bool IsNoSwapLibraryPage(int16_t PIndex) const;

  // Counted on the record itself; a thread is not taken to its process.
  int16_t SwappedPageCountOf(int16_t PIndex) const;
  bool IsFullySwappedOut(int16_t PIndex) const;
  bool IsPartlySwappedOut(int16_t PIndex) const;
  // ToPid's page entries take FromPid's frames, and the frames are labelled for ToPid.
  void CopyPageFrames(int16_t FromPid, int16_t ToPid);

  // The process a record's pages belong to: a thread's root process, else the record.
  int16_t GetRootThreadParentId(int16_t Pid) const;

 private:
  ProcessRecord& RecordOf(int16_t Pid) const;
  // Whether the pages Pid names (its own, or a thread's process's) belong to a RUNNING record.
  bool FamilyRuns(int16_t Pid) const;
  // Room for NoOfPages frames by the regime chosen on the main memory window.
  bool MakeRoom(int16_t NoOfPages);
  void TakePageOut(int16_t Owner, int16_t PageNo);
  void BecameFullySwappedOut(int16_t Owner);
  void MarkSwapColumn(int16_t Owner, const std::string& Text);
  void ShowMemoryStatus(int16_t Owner, const std::string& Text);
  void PauseAfterPage();

  // VictimPages
  bool IsProtected(int16_t Pid) override;
  void SwapOut(int16_t Pid, int16_t PageNo) override;
  bool GiveSecondChance(int16_t Pid, int16_t PageNo) override;
  double NextRandom() override;

  Simulator& Sim;
  SwappingOS& OS;
  MemoryForm& Memory;
  bool SecondChancesGiven_ = false;
};

}  // namespace pentavore
