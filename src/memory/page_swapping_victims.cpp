// The victims of paging: the pages in memory of every family with no record RUNNING, chosen
// by the OS window's replacement policy, with the pages of libraries in use kept in.

#include <algorithm>

#include "app/simulator.h"
#include "memory/memory_form.h"
#include "memory/page_swapping.h"
#include "programs/process_table.h"

namespace pentavore {

bool PageSwapping::SelectVictimPages(int16_t NoOfPages, std::optional<bool> RetryOnShortage) {
  // Under demand paging room is made one frame at a time.
  const int16_t pages = Memory.DemandPagingCheck.Ticked() ? int16_t{1} : NoOfPages;
  std::vector<VictimCandidate> candidates;
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    // A thread's page entries are a copy of its process's from when it was made, and go
    // stale as the process's pages move: only the process's own entries say which frames
    // its family holds. Chosen through a thread, a page already out would count as room
    // made, and a process waiting for that room would never come in.
    if (!record.InUse || GetRootThreadParentId(pid) != pid || FamilyRuns(pid)) continue;
    for (int16_t page = 0; page < std::min<int16_t>(record.AllocatedPages, kMaxDataPages); ++page) {
      const PageEntry& entry = record.PageEntries[page];
      if (!entry.SwappedOut) candidates.push_back({true, pid, page, entry.LoadTick, entry.LastUseTick});
    }
  }
  SecondChancesGiven_ = false;
  if (candidates.empty()) return true;
  const int needed = pages - Memory.GetFreeMemoryPageCount();
  const VictimSelection result = SelectVictims(OS.PageReplacementPolicy(), std::move(candidates), needed, *this);
  SecondChancesGiven_ = result.SecondChancesGiven;
  if (result.Shortage && RetryOnShortage.value_or(false)) return SelectVictimPages(NoOfPages, false);
  return result.Made;
}

bool PageSwapping::IsNoSwapLibraryPage(int16_t PIndex) const {
  if (OS.DoNotSwapOutLibraries()) return true;
  const std::string& library = RecordOf(PIndex).ProgramName;
  return std::any_of(Sim.ProcessTable.begin(), Sim.ProcessTable.end(), [&library](const ProcessRecord& record) {
    if (!record.InUse || record.ProcessState != ProcessStates::Running) return false;
    const size_t count = std::min<size_t>(std::max<int16_t>(0, record.LibraryRefCount), record.LibraryRefs.size());
    const auto used = record.LibraryRefs.begin() + static_cast<std::ptrdiff_t>(count);
    return std::any_of(record.LibraryRefs.begin(), used,
                       [&library](const LibraryRef& ref) { return ref.LibraryName == library; });
  });
}

bool PageSwapping::IsProtected(int16_t Pid) { return RecordOf(Pid).IsLibrary != 0 && IsNoSwapLibraryPage(Pid); }

void PageSwapping::SwapOut(int16_t Pid, int16_t PageNo) { SwapMemoryPageOut(Pid, PageNo); }

bool PageSwapping::GiveSecondChance(int16_t Pid, int16_t PageNo) {
  PageEntry& entry = RecordOf(Pid).PageEntries[PageNo];
  if (!entry.ReferenceBit) return false;
  entry.ReferenceBit = false;
  ++Memory.FrameChanges;  // the next selection may choose the page
  entry.LoadTick = OS.TotalTickCount();
  return true;
}

double PageSwapping::NextRandom() { return Sim.Randomizer.Next(); }

}  // namespace pentavore
