// The frames of main memory as the window keeps them: blocks placed, freed, labelled and
// compacted, each drawn as a button over its frames, and the memory figures.

#include <algorithm>
#include <cmath>

#include "app/simulator.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "memory/process_pages.h"

namespace pentavore {
namespace {

uint32_t ColourOf(double Red, double Green, double Blue) {
  auto component = [](double share) { return static_cast<uint32_t>(std::lround(255 * share)); };
  return component(Red) | component(Green) << 8 | component(Blue) << 16;
}

// The processes whose swapped pages the figures count: a loaded program that was never
// run as a process is not swapped, only not yet in.
bool CountsAsSwappable(const ProcessRecord& Record) {
  return HasOwnPages(Record) && Record.RecordKind != RecordKinds::RootProgram;
}

}  // namespace

// ---------------------------------------------------------------------------
// Placing and freeing blocks

int16_t MemoryForm::AllocateMemoryBlock(int16_t MemPages) {
  const int16_t start = ChooseFreeFrameRun(FrameTable, MemPages, static_cast<Placement>(PlacementPolicy));
  if (start == -1) return -1;
  for (int16_t frame = start; frame < start + MemPages; ++frame) FrameTable[frame].InUse = true;
  ++FrameChanges;
  FrameRecord& first = FrameTable[start];
  first.RunLength = MemPages;
  first.HasBlock = true;
  first.ButtonIndex = TakeButtonSlot();
  first.Tag = kUnlabelledTag;
  first.Colour = AMemoryBlock[0].BackColour;
  DrawBlock(start);
  BlocksChanged();
  AllocatedBytes = static_cast<int16_t>(AllocatedBytes + MemPages * kDataPageSize);
  ShowAllocatedBytes();
  GetSwappedMemorySize();
  return start;
}

// The lowest free button index above the template; the array grows when all are loaded.
int16_t MemoryForm::TakeButtonSlot() {
  size_t index = 1;
  while (index < BlockButtonSlots.size() && BlockButtonSlots[index]) ++index;
  if (index == BlockButtonSlots.size()) {
    BlockButtonSlots.push_back(false);
    AMemoryBlock.emplace_back();
  }
  BlockButtonSlots[index] = true;
  return static_cast<int16_t>(index);
}

void MemoryForm::DrawBlock(int16_t StartFrame) {
  const FrameRecord& frame = FrameTable[StartFrame];
  MemoryBlockButton& button = AMemoryBlock[frame.ButtonIndex];
  std::string caption = "Size = " + std::to_string(frame.RunLength * kDataPageSize) +
                        " Bytes, Frame = " + std::to_string(StartFrame);
  if (const auto label = ReadFrameTag(frame.Tag))
    caption += ", Pid = " + std::to_string(label->Pid) + ", Page = " + std::to_string(label->PageNo);
  button = MemoryBlockButton{.Caption = std::move(caption),
                             .Tag = frame.Tag,
                             .BackColour = frame.Colour,
                             .Left = 0,
                             .Top = frame.Top,
                             .Width = PictureWidth,
                             .Height = frame.RunLength * FrameHeight};
}

void MemoryForm::DeallocateMemoryBlock(int16_t MBlockNo) {
  if (MBlockNo < 0 || MBlockNo >= kMainMemoryFrames || !FrameTable[MBlockNo].InUse) return;
  const int16_t length = std::max<int16_t>(1, FrameTable[MBlockNo].RunLength);
  for (int16_t frame = MBlockNo; frame < MBlockNo + length && frame < kMainMemoryFrames; ++frame) FreeFrame(frame);
}

void MemoryForm::FreeFrame(int16_t FrameNo) {
  if (FrameNo < 0 || FrameNo >= kMainMemoryFrames || !FrameTable[FrameNo].InUse) return;
  FrameRecord& frame = FrameTable[FrameNo];
  frame.InUse = false;
  ++FrameChanges;
  if (frame.HasBlock) {
    if (frame.ButtonIndex == HighlightedBlock) HighlightedBlock = -1;
    BlockButtonSlots[frame.ButtonIndex] = false;
    frame.HasBlock = false;
    BlocksChanged();
  }
  frame.Top = FrameNo * FrameHeight;
  frame.Tag = kUnlabelledTag;
  AllocatedBytes = static_cast<int16_t>(AllocatedBytes - kDataPageSize);
  ShowAllocatedBytes();
  GetSwappedMemorySize();
}

void MemoryForm::FreeAllFrames() {
  for (int16_t frame = 0; frame < kMainMemoryFrames; ++frame) FreeFrame(frame);
}

void MemoryForm::ShowAllocatedBytes() {
  MemAllocatedTextBox.SetText(std::to_string(AllocatedBytes));
  MemFreeTextBox.SetText(std::to_string(kMainMemoryBytes - AllocatedBytes));
}

// ---------------------------------------------------------------------------
// Labels

void MemoryForm::SetMemoryBlockProcessId(int16_t Pid, int16_t MBlockNo, int16_t PageNo) {
  if (MBlockNo < 0 || MBlockNo >= kMainMemoryFrames || !FrameTable[MBlockNo].HasBlock) return;
  FrameRecord& frame = FrameTable[MBlockNo];
  ++FrameChanges;
  frame.Colour = ProcessColour(Pid);
  frame.Tag = FrameTag(Pid, PageNo, MBlockNo);
  DrawBlock(MBlockNo);
  BlocksChanged();
}

bool MemoryForm::IsLabelledAs(int16_t FrameNo, int16_t Pid, int16_t PageNo) const {
  return FrameNo >= 0 && FrameNo < kMainMemoryFrames && FrameTable[FrameNo].HasBlock &&
         FrameTable[FrameNo].Tag == FrameTag(Pid, PageNo, FrameNo);
}

// Every process keeps one colour: each component comes from the generator reseeded from
// the process number, so the sequence goes on from the last of those seeds.
uint32_t MemoryForm::ProcessColour(int16_t Pid) {
  std::array<double, 3> shares{};
  for (int i = 0; i < 3; ++i) {
    Sim.Randomizer.Reseed(-(Pid + 1 + i));
    shares[i] = Sim.Randomizer.Next();
  }
  return ColourOf(shares[0], shares[1], shares[2]);
}

// ---------------------------------------------------------------------------
// Compaction

// The frames are assigned again in one step, so nothing can run in between and meet
// blocks half moved.
void MemoryForm::CompactMemoryBlocks(int16_t CPUNo) {
  Compacting = true;
  if (!IsCompacted()) {
    FreeAllFrames();
    for (ManualBlock& slot : ManualBlocks)
      if (slot.InUse) slot.StartFrame = AllocateMemoryBlock(slot.Pages);
    PlaceProcessPagesAgain();
    GetSwappedMemorySize();
    if (Listeners.WriteToLog) Listeners.WriteToLog(CPUNo, "Memory blocks compacted", 2);
  }
  Compacting = false;
}

// Every page in memory takes the next free frame, in process and page order; a page that
// finds none (only when frames and pages disagreed) ends swapped out everywhere.
void MemoryForm::PlaceProcessPagesAgain() {
  for (int16_t pid = 0; pid < static_cast<int16_t>(Sim.ProcessTable.size()); ++pid) {
    ProcessRecord& record = Sim.ProcessTable[pid];
    if (!HasOwnPages(record) || record.SwappedPageCount >= record.AllocatedPages) continue;
    for (int16_t page = 0; page < record.AllocatedPages; ++page) {
      PageEntry& entry = record.PageEntries[page];
      if (entry.SwappedOut) continue;
      const int16_t frame = AllocateMemoryBlock(1);
      if (frame == -1) {
        MarkPageSwappedOut(record, page);
        continue;
      }
      entry.FrameNo = frame;
      const auto offset = static_cast<int16_t>(frame * kDataPageSize);
      if (MemoryPageForm* memory = record.DataMemoryWindow) {
        memory->UpdateMemoryPageBaseAddress(page, offset);
        if (memory->PageTableFrm) memory->PageTableFrm->Table.UpdatePageTableEntry(page, frame, offset);
      }
      SetMemoryBlockProcessId(pid, frame, page);
    }
  }
}

// ---------------------------------------------------------------------------
// Figures

void MemoryForm::UpdateSwapMemoryInfoDisplay() {
  int32_t pages = 0;
  for (const ProcessRecord& record : Sim.ProcessTable) {
    if (!CountsAsSwappable(record) || record.SwappedPageCount <= 0) continue;
    for (int16_t page = 0; page < record.AllocatedPages; ++page) pages += record.PageEntries[page].SwappedOut ? 1 : 0;
  }
  const int32_t bytes = pages * kDataPageSize;
  MemSwappedTextBox.SetText(std::to_string(bytes));
  if (Listeners.SetSwapMemChartData) Listeners.SetSwapMemChartData(bytes);
}

void MemoryForm::GetSwappedMemorySize() {
  int32_t pages = 0;
  for (const ProcessRecord& record : Sim.ProcessTable)
    if (CountsAsSwappable(record)) pages += record.SwappedPageCount;
  const int32_t bytes = pages * kDataPageSize;
  MemSwappedTextBox.SetText(std::to_string(bytes));
  if (Listeners.SetMemChartData) Listeners.SetMemChartData(kMainMemoryBytes - AllocatedBytes, AllocatedBytes, bytes);
}

}  // namespace pentavore
