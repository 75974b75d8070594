#pragma once
// Where the data pages of a process live. A page holds a frame of main memory exactly while
// its entry is not marked swapped out, and SwappedPageCount counts the pages that are.
// Every record with data memory of its own starts with all its pages swapped out; swapping
// moves them in and out one by one, and the page table and the data memory window's
// address column follow each move.

#include <cstdint>
#include <vector>

namespace pentavore {

struct ProcessRecord;

// Every page of the record is swapped out, never loaded, and the record was never swapped.
void StartPagesSwappedOut(ProcessRecord& Record);

// Page PageNo of the record takes frame FrameNo (0 to 9) at OS tick Tick, as a swap-in does.
void MarkPageInMemory(ProcessRecord& Record, int16_t PageNo, int16_t FrameNo, int32_t Tick);

// Page PageNo of the record holds no frame any more: its entry, the record's count, the
// page table and the data memory window's address column all say so. A page already
// swapped out is left as it is.
void MarkPageSwappedOut(ProcessRecord& Record, int16_t PageNo);

// A new thread works on the pages of its process and holds no frame of its own. Its own
// entries count none swapped out, as its SwappedPageCount of 0 says: what it reads and
// writes is then never taken for a fault on a page that only its own entry marks as out.
void StartThreadPages(ProcessRecord& Thread);

// Whether the record's page entries are its own: a record in use that is not a thread
// (a thread works on the pages of its process).
bool HasOwnPages(const ProcessRecord& Record);

// Gives back every frame the record's pages hold: each such page is marked swapped out in
// the same step. Returns the frames, for main memory to free.
std::vector<int16_t> ReleaseProcessFrames(ProcessRecord& Record);

}  // namespace pentavore
