#include "memory/page_swapping.h"

#include <algorithm>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/data_memory.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "memory/process_pages.h"
#include "programs/process_table.h"
#include "shell/scoped_value.h"

namespace pentavore {
namespace {

// Each page moved pauses so that the frames can be watched changing.
constexpr int kPausePerPageMs = 5;
constexpr int16_t kSwapLogLevel = 2;  // Medium

}  // namespace

PageReplacement NoOperatingSystem::PageReplacementPolicy() const {
  return static_cast<PageReplacement>(std::max<int16_t>(0, Memory_.ReplacementPolicy()));
}

PageSwapping::PageSwapping(Simulator& sim, SwappingOS& Os) : Sim(sim), OS(Os), Memory(*sim.MemoryFrm) {}

// A pid beyond the table is a fault of the caller, reported like any subscript fault.
ProcessRecord& PageSwapping::RecordOf(int16_t Pid) const {
  if (Pid < 0 || Pid >= ProcessTableSize(Sim.ProcessTable))
    throw SimError(DataMemoryErrors::SubscriptFault, "Subscript out of range");
  return Sim.ProcessTable[Pid];
}

// A thread works on the pages of its family's process, so those pages are in use while the
// process or any of its threads runs, whichever record names them.
bool PageSwapping::FamilyRuns(int16_t Pid) const {
  const int16_t owner = GetRootThreadParentId(Pid);
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (record.InUse && record.ProcessState == ProcessStates::Running &&
        (pid == owner || RootThreadParentId(Sim.ProcessTable, pid) == owner))
      return true;
  }
  return false;
}

int16_t PageSwapping::GetRootThreadParentId(int16_t Pid) const {
  RecordOf(Pid);
  return RootThreadParentId(Sim.ProcessTable, Pid);
}

void PageSwapping::PauseAfterPage() {
  if (Sim.CompilerUserFrm) Sim.CompilerUserFrm->Wait(kPausePerPageMs);
}

// ---------------------------------------------------------------------------
// What the OS and the data memory window show

// The owner's row and the rows of its threads.
void PageSwapping::MarkSwapColumn(int16_t Owner, const std::string& Text) {
  OS.ShowSwapState(Owner, Text);
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (record.InUse && record.RecordKind == RecordKinds::Thread && record.ParentIndex == Owner && pid != Owner)
      OS.ShowSwapState(pid, Text);
  }
}

void PageSwapping::ShowMemoryStatus(int16_t Owner, const std::string& Text) {
  if (MemoryPageForm* memory = RecordOf(Owner).DataMemoryWindow) memory->MemStatusLabel.SetCaption(Text);
}

// ---------------------------------------------------------------------------
// Swap-in

bool PageSwapping::SwapProcessIn(int16_t PIndex) {
  const int16_t owner = GetRootThreadParentId(PIndex);
  ProcessRecord& process = RecordOf(owner);
  const int16_t free = Memory.GetFreeMemoryPageCount();
  const bool demandPaging = Memory.DemandPagingCheck.Ticked();
  int16_t count = 0;
  if (process.SwappedPageCount == process.AllocatedPages) {
    // Under demand paging a process comes back with as many pages as there are free frames.
    count = demandPaging && Memory.DemandPagingCheck.Enabled() ? std::min(process.AllocatedPages, free)
                                                               : process.AllocatedPages;
  } else if (!demandPaging && process.SwappedPageCount > 0) {
    count = process.SwappedPageCount;
  } else {
    // All its pages are in, or it stays partly resident under demand paging.
    return true;
  }

  if (free <= 0 || free < count) {
    Memory.UpdateSwapMemoryInfoDisplay();
    OS.WriteProcessLog(owner, " memory failed to swap in", kSwapLogLevel);
    return false;
  }
  const ScopedCount underway(Memory.SwapInsUnderway);
  // Each page pauses: a record freed meanwhile has given its frames back (another record may
  // have taken its slot since), and no more come in for it.
  const RecordIdentity swapped = IdentityOfRecord(Sim.ProcessTable, owner);
  int16_t cameIn = 0;
  for (int16_t page = 0; page < process.AllocatedPages && cameIn < count; ++page) {
    if (!process.PageEntries[page].SwappedOut) continue;
    const int16_t frame = Memory.AllocateMemoryBlock(1);
    if (frame == -1) continue;
    MarkPageInMemory(process, page, frame, OS.TotalTickCount());
    Memory.SetMemoryBlockProcessId(owner, frame, page);
    PauseAfterPage();
    if (!RecordStillInUse(Sim.ProcessTable, swapped)) return false;
    ++cameIn;
  }
  if (cameIn < count) {
    Memory.UpdateSwapMemoryInfoDisplay();
    OS.WriteProcessLog(owner, " memory failed to swap in", kSwapLogLevel);
    return false;
  }
  ShowMemoryStatus(owner, "Swapped In");
  OS.WriteProcessLog(owner, " memory swapped in", kSwapLogLevel);
  MarkSwapColumn(owner, "No");
  Memory.GetSwappedMemorySize();
  return true;
}

// Compaction is tried only when it is asked for and memory is fragmented; room is made
// for all the record's pages; there is no further attempt.
bool PageSwapping::SwapProcessPagesIn(int16_t PIndex) {
  const ScopedCount underway(Memory.SwapInsUnderway);
  bool ok = SwapProcessIn(PIndex);
  if (!ok && Memory.CompactingRequired && !Memory.IsCompacted()) {
    Memory.CompactMemoryBlocks(OS.OSNo());
    ok = SwapProcessIn(PIndex);
  }
  if (!ok && MakeRoom(RecordOf(PIndex).AllocatedPages)) ok = SwapProcessIn(PIndex);
  return ok;
}

// ---------------------------------------------------------------------------
// Swap-out

// The frame goes back to main memory only when main memory has it labelled as this very
// page: a page entry that disagrees with the frames must not free another page's frame.
void PageSwapping::TakePageOut(int16_t Owner, int16_t PageNo) {
  ProcessRecord& process = RecordOf(Owner);
  const int16_t frame = process.PageEntries[PageNo].FrameNo;
  if (Memory.IsLabelledAs(frame, Owner, PageNo)) Memory.DeallocateMemoryBlock(frame);
  MarkPageSwappedOut(process, PageNo);
  PauseAfterPage();
}

void PageSwapping::BecameFullySwappedOut(int16_t Owner) {
  ProcessRecord& process = RecordOf(Owner);
  ++process.SwapCount;
  ShowMemoryStatus(Owner, "Swapped Out");
  OS.WriteProcessLog(Owner, " memory swapped out: " + std::to_string(process.SwapCount), kSwapLogLevel);
  MarkSwapColumn(Owner, "Yes");
}

bool PageSwapping::SwapMemoryPageOut(int16_t PIndex, int16_t PageNo) {
  if (FamilyRuns(PIndex)) return false;
  const int16_t owner = GetRootThreadParentId(PIndex);
  ProcessRecord& process = RecordOf(owner);
  if (PageNo >= 0 && PageNo < process.AllocatedPages && !process.PageEntries[PageNo].SwappedOut) {
    const RecordIdentity swapped = IdentityOfRecord(Sim.ProcessTable, owner);
    TakePageOut(owner, PageNo);
    if (RecordStillInUse(Sim.ProcessTable, swapped) && process.SwappedPageCount == process.AllocatedPages)
      BecameFullySwappedOut(owner);
  }
  Memory.GetSwappedMemorySize();
  return true;
}

void PageSwapping::SwapProcessOut(int16_t PIndex) {
  if (FamilyRuns(PIndex)) return;
  const int16_t owner = GetRootThreadParentId(PIndex);
  ProcessRecord& process = RecordOf(owner);
  if (process.SwappedPageCount == process.AllocatedPages) return;
  // Each page pauses: a record freed meanwhile has given its frames back (another record may
  // have taken its slot since), and no more go out for it.
  const RecordIdentity swapped = IdentityOfRecord(Sim.ProcessTable, owner);
  for (int16_t page = 0; page < process.AllocatedPages; ++page) {
    if (!process.PageEntries[page].SwappedOut) TakePageOut(owner, page);
    if (!RecordStillInUse(Sim.ProcessTable, swapped)) {
      Memory.GetSwappedMemorySize();
      return;
    }
  }
  if (MemoryPageForm* memory = process.DataMemoryWindow)
    if (memory->PageTableFrm) memory->PageTableFrm->Table.InvalidatePageTable();
  BecameFullySwappedOut(owner);
  Memory.GetSwappedMemorySize();
}

// ---------------------------------------------------------------------------
// Making room

bool PageSwapping::MakeRoom(int16_t NoOfPages) {
  return Memory.PagingEnabled() ? SelectVictimPages(NoOfPages) : MakeRoomForPages(NoOfPages);
}

// One process that holds enough frames is preferred, the highest pid first; only when none
// does are several swapped out, again from the highest pid down.
bool PageSwapping::MakeRoomForPages(int16_t NoOfPages) {
  struct SwapCandidate {
    int16_t Pid;
    int16_t InMemoryPages;
  };
  std::vector<SwapCandidate> candidates;
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (record.InUse && !FamilyRuns(pid) && record.SwappedPageCount < record.AllocatedPages)
      candidates.push_back({pid, static_cast<int16_t>(record.AllocatedPages - record.SwappedPageCount)});
  }
  if (candidates.empty()) return true;
  int needed = NoOfPages - Memory.GetFreeMemoryPageCount();
  const auto enough = std::find_if(candidates.rbegin(), candidates.rend(), [needed](const SwapCandidate& c) {
    return c.InMemoryPages >= needed && c.InMemoryPages <= kMaxDataPages;
  });
  if (enough != candidates.rend()) {
    // A protected library is not a failure either: nothing is swapped.
    if (!IsProtected(enough->Pid)) SwapProcessOut(enough->Pid);
    return true;
  }
  for (auto candidate = candidates.rbegin(); candidate != candidates.rend(); ++candidate) {
    if (IsProtected(candidate->Pid)) continue;
    SwapProcessOut(candidate->Pid);
    needed -= candidate->InMemoryPages;
    if (needed <= 0) return true;
  }
  return false;
}

// A page that answered a reference since it came in spares the page fault a spurious
// failure: when a selection only gave second chances, it is made once more.
void PageSwapping::PageSwappedOutNotification(int16_t PIndex, int16_t PageNo) {
  bool made = false;
  if (Memory.PagingEnabled()) {
    made = SelectVictimPages(1);
    if (!made && SecondChancesGiven_) made = SelectVictimPages(1);
  } else {
    made = MakeRoomForPages(1);
  }
  if (!made)
    throw SimError(SwappingErrors::UnableToSwapIn,
                   "Unable to swap in page " + std::to_string(PageNo) + " of process " + std::to_string(PIndex));
}

void PageSwapping::ObtainLibraryPage(int16_t PIndex, int16_t LibraryPid, int16_t PageNo, int16_t CodeBaseAddress) {
  // A thread's call adds the page to the data memory of its process.
  MemoryPageForm* memory = RecordOf(PIndex).DataMemoryWindow;
  if (memory && memory->DuplicateAndAddExternalPage(LibraryPid, PageNo, CodeBaseAddress, &OS)) return;
  if (memory && RecordOf(memory->OwnerPid).AllocatedPages < kMaxDataPages) {
    MakeRoom(1);
    if (memory->DuplicateAndAddExternalPage(LibraryPid, PageNo, CodeBaseAddress, &OS)) return;
  }
  throw SimError(SwappingErrors::NoMemoryForLibraryPage,
                 "Unable to obtain memory space for process " + std::to_string(PIndex));
}

// ---------------------------------------------------------------------------
// Counting and copying

int16_t PageSwapping::SwappedPageCountOf(int16_t PIndex) const {
  const ProcessRecord& record = RecordOf(PIndex);
  return static_cast<int16_t>(std::count_if(record.PageEntries.begin(),
                                            record.PageEntries.begin() + std::clamp<int16_t>(record.AllocatedPages, 0, kMaxDataPages),
                                            [](const PageEntry& entry) { return entry.SwappedOut; }));
}

bool PageSwapping::IsFullySwappedOut(int16_t PIndex) const {
  return SwappedPageCountOf(PIndex) == RecordOf(PIndex).AllocatedPages;
}

bool PageSwapping::IsPartlySwappedOut(int16_t PIndex) const {
  const int16_t swapped = SwappedPageCountOf(PIndex);
  return swapped > 0 && swapped < RecordOf(PIndex).AllocatedPages;
}

void PageSwapping::CopyPageFrames(int16_t FromPid, int16_t ToPid) {
  const ProcessRecord& from = RecordOf(FromPid);
  ProcessRecord& to = RecordOf(ToPid);
  for (int16_t page = 0; page < from.AllocatedPages; ++page) {
    to.PageEntries[page].FrameNo = from.PageEntries[page].FrameNo;
    Memory.SetMemoryBlockProcessId(ToPid, from.PageEntries[page].FrameNo, page);
  }
}

}  // namespace pentavore
