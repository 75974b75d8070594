/*
 * Builds the main memory window, wires its controls and answers clicks and resizes. The manual
 * buttons allocate and free frames through the block methods and remember their own blocks in
 * ManualBlocks, which is how they tell them from process blocks. Option changes are kept as state
 * or passed to listeners. A resize scales the controls at once and leaves the picture to a timer,
 * which recomputes the frame geometry and draws the blocks from the frame table.
 */
#include "memory/memory_form.h"

#include <algorithm>

#include "app/simulator.h"
#include "memory/memory_page_form.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

constexpr int kRowHeight = 315;
constexpr int kButtonHeight = 375;

}  // namespace

MemoryForm::MemoryForm(Simulator& sim) : ToolForm(sim, "MemoryForm") {
  SetCaption("Main Memory (RAM)");
  ScaleWidth = 7440;
  ScaleHeight = 8520;
  DeclareControls();
  // Ticked before BindHandlers, so setting these defaults runs none of this window's handlers.
  VMRequiredCheck.SetValue(1);
  PagingCheck.SetValue(1);
  RSTimer1.Attach(sim.Host());
  BindHandlers();
  // Must follow DeclareControls, because it derives the frame geometry from the size the picture
  // was given there.
  Load();
}

void MemoryForm::DeclareControls() {
  Add(MemoryPicture).Move(120, 120, 7200, 4200);
  MemAllocatedTextBox.Caption = "Allocated";
  MemFreeTextBox.Caption = "Free";
  MemSwappedTextBox.Caption = "Swapped";
  for (TextBox* box : {&MemAllocatedTextBox, &MemFreeTextBox, &MemSwappedTextBox}) box->Locked = true;
  Add(MemAllocatedTextBox).Move(120, 4440, 2280, kRowHeight);
  Add(MemFreeTextBox).Move(2580, 4440, 2100, kRowHeight);
  Add(MemSwappedTextBox).Move(4860, 4440, 2460, kRowHeight);

  MemoryControlsFrame.SetFontFace({}, true, false);
  MemoryManagementFrame.SetFontFace({}, true, false);
  MemoryPicture.SetBackColour(kMemoryPictureColour);
  Add(MemoryControlsFrame).Move(120, 4920, 3480, 2880);
  Add(ManualPanel, &MemoryControlsFrame).Move(120, 240, 3240, 2520);
  MemorySizeCombo.Caption = "Frames";
  MemoryBlockCombo.Caption = "Frame No";
  AddArranged(ManualPanel,
              {&AddCommand, &MemorySizeCombo, &RemoveCommand, &MemoryBlockCombo, &ResetCommand, &CompactCommand}, 2,
              kButtonHeight, 60, 120);

  Add(MemoryManagementFrame).Move(3720, 4920, 3600, 2880);
  FitStrategyCombo.Caption = "Placement Policy";
  ReplacementPolicyCombo.Caption = "Replacement Policy";
  AddArranged(MemoryManagementFrame,
              {&FitStrategyCombo, &ReplacementPolicyCombo, &VMRequiredCheck, &PagingCheck, &DemandPagingCheck,
               &CompactingReqCheck},
              1, kRowHeight, 120, 300);
  Add(RSTimer1);
  AddWindowControls(true);
}

void MemoryForm::BindHandlers() {
  AddCommand.Click = [this] { AddCommandClick(); };
  RemoveCommand.Click = [this] { RemoveCommandClick(); };
  ResetCommand.Click = [this] { ResetCommandClick(); };
  CompactCommand.Click = [this] { CompactCommandClick(); };
  FitStrategyCombo.Click = [this] { FitStrategyComboClick(); };
  ReplacementPolicyCombo.Click = [this] { ReplacementPolicyComboClick(); };
  VMRequiredCheck.Click = [this] { VMRequiredCheckClick(); };
  PagingCheck.Click = [this] { PagingCheckClick(); };
  CompactingReqCheck.Click = [this] { CompactingReqCheckClick(); };
  RSTimer1.Tick = [this] { RSTimer1Timer(); };
}

void MemoryForm::Load() {
  PictureHeight = MemoryPicture.Height;
  PictureWidth = MemoryPicture.Width;
  // A picture 4200 twips high gives 420 per frame. The minimum of 1 keeps a very small picture
  // from giving bands of no height.
  FrameHeight = std::max<int32_t>(1, PictureHeight / kMainMemoryFrames);
  MemorySizeCombo.SetListIndex(0);
  FitStrategyCombo.SetListIndex(0);
  MemoryBlockCombo.SetListIndex(0);
  // Replaces each record whole, so every frame starts free, without a block and with the
  // unlabelled tag.
  for (int16_t frame = 0; frame < kMainMemoryFrames; ++frame) FrameTable[frame] = {.Top = frame * FrameHeight};
  ManualBlocks.fill({});
  Compacting = false;
  HighlightedBlock = -1;
  AllocatedBytes = 0;
  ShowAllocatedBytes();
  ReplacementPolicyCombo.SetListIndex(0);
  // Taken once the controls have their design places, since FormResize scales from this record.
  SupportModule::RecordControlLayout(*this, DesignLayout, true);
}

// ---------------------------------------------------------------------------
// The manual panel

void MemoryForm::AddCommandClick() {
  // The list index is one less than the size shown: entry "3" has index 2 and asks for three
  // frames. With nothing selected, -1 becomes 0 pages, which the allocation refuses.
  const auto pages = static_cast<int16_t>(MemorySizeCombo.ListIndex() + 1);
  const int16_t start = AllocateMemoryBlock(pages);
  if (start == -1) {
    Sim.ShowMessage("No free space for memory size " + MemorySizeCombo.Text() + " pages", MessageStyle::Exclamation);
    return;
  }
  // The slot numbered by the first frame, unless a block that compaction moved holds it.
  ManualBlock* slot = &ManualBlocks[start];
  // Each slot in use stands for at least one frame and the new block has just taken another, so
  // with one slot per frame the search finds a free one.
  if (slot->InUse) slot = &*std::find_if(ManualBlocks.begin(), ManualBlocks.end(), [](auto& b) { return !b.InUse; });
  *slot = {.InUse = true, .StartFrame = start, .Pages = pages};
}

void MemoryForm::FreeManualBlock(ManualBlock& Slot) {
  // Frees the frames first, because clearing the slot loses StartFrame.
  DeallocateMemoryBlock(Slot.StartFrame);
  Slot = {};
}

void MemoryForm::RemoveCommandClick() {
  const auto frame = static_cast<int16_t>(MemoryBlockCombo.ListIndex());
  for (ManualBlock& slot : ManualBlocks) {
    // Blocks are matched by their first frame only: one on frames 2 to 4 is found under 2.
    if (slot.InUse && slot.StartFrame == frame) {
      FreeManualBlock(slot);
      return;
    }
  }
  // The index is -1 when nothing is selected, so it is checked before it reaches the table.
  if (frame >= 0 && FrameTable[frame].InUse)
    Sim.ShowMessage("Cannot remove a process memory block", MessageStyle::Exclamation);
}

void MemoryForm::ResetCommandClick() {
  for (ManualBlock& slot : ManualBlocks)
    if (slot.InUse) FreeManualBlock(slot);
  // The manual blocks are gone by now, so frames still in use are taken to belong to processes.
  if (GetFreeMemoryPageCount() < kMainMemoryFrames)
    Sim.ShowMessage("Cannot reset process memory block(s)", MessageStyle::Exclamation);
}

void MemoryForm::CompactCommandClick() {
  if (!IsCompacted()) CompactMemoryBlocks(0);
}

void MemoryForm::EnableMemoryControls(bool EnableIt) {
  SupportModule::EnableContainerControls(*this, MemoryControlsFrame.Name(), EnableIt);
  // The panel goes as a whole, its lists with it.
  ManualPanel.SetEnabled(EnableIt);
}

// ---------------------------------------------------------------------------
// The options

void MemoryForm::ReplacementPolicyComboClick() {
  // Calling an empty std::function throws, so an unconnected listener is skipped.
  if (Listeners.ReplacementPolicyChosen) Listeners.ReplacementPolicyChosen(ReplacementPolicy());
}

// Without virtual memory there is neither demand paging nor paging to choose.
void MemoryForm::VMRequiredCheckClick() {
  DemandPagingCheck.SetEnabled(VMRequiredCheck.Ticked());
  // Read back after the line above has set it, so the other two controls follow the demand paging
  // box.
  const bool enabled = DemandPagingCheck.Enabled();
  ReplacementPolicyCombo.SetEnabled(enabled);
  PagingCheck.SetEnabled(enabled);
}

// ---------------------------------------------------------------------------
// The picture

// A process block brings the process's data memory forward at the block's page.
void MemoryForm::AMemoryBlockClick(int Index) {
  // Index 0 is the hidden template. A freed button keeps its element in AMemoryBlock, so the slot
  // flag decides whether it still stands for a block.
  if (Index <= 0 || Index >= static_cast<int>(AMemoryBlock.size()) || !BlockButtonSlots[Index]) return;
  const auto label = ReadFrameTag(AMemoryBlock[Index].Tag);
  // A block without a label leaves the present highlight alone.
  if (!label) {
    MemoryBlockCombo.SetListIndex(0);
    return;
  }
  // HighlightedBlock holds a button index, not a frame number. The old button is reset before the
  // new one is set, so a second click on the same block leaves it highlighted.
  if (HighlightedBlock != -1) {
    AMemoryBlock[HighlightedBlock].Bold = false;
    AMemoryBlock[HighlightedBlock].FontSize = kBlockFontSize;
  }
  AMemoryBlock[Index].Bold = true;
  AMemoryBlock[Index].FontSize = kHighlightedBlockFontSize;
  HighlightedBlock = static_cast<int16_t>(Index);
  BlocksChanged();
  if (IsValidPid(Sim.ProcessTable, label->Pid))
    if (MemoryPageForm* memory = Sim.ProcessTable[label->Pid].DataMemoryWindow) memory->BringPageForward(label->PageNo);
  MemoryBlockCombo.SetListIndex(label->FrameNo);
}

void MemoryForm::FormResize() {
  SupportModule::ScaleControls(*this, DesignLayout);
  RSTimer1.SetEnabled(true);
}

void MemoryForm::RSTimer1Timer() {
  // Switching itself off makes the timer fire once per resize rather than repeat.
  RSTimer1.SetEnabled(false);
  RefreshMemoryPicture();
}

void MemoryForm::RefreshMemoryPicture() {
  PictureHeight = MemoryPicture.Height;
  PictureWidth = MemoryPicture.Width;
  FrameHeight = std::max<int32_t>(1, PictureHeight / kMainMemoryFrames);
  // The tops and FrameHeight must be renewed before any block is drawn, since DrawBlock reads
  // both. At a height of 6300, frame 4 starts at 2520 and a block of two frames is 1260 high.
  for (int16_t frame = 0; frame < kMainMemoryFrames; ++frame) FrameTable[frame].Top = frame * FrameHeight;
  for (int16_t frame = 0; frame < kMainMemoryFrames; ++frame)
    if (FrameTable[frame].HasBlock) DrawBlock(frame);
  // One notice after the loop covers all the redrawn buttons.
  BlocksChanged();
}

}  // namespace pentavore
