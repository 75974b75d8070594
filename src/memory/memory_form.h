#pragma once
// The main memory window (one for the system): the ten frames as a picture in which every
// block of frames is a button, the allocated, free and swapped bytes, the options of memory
// management that the OS and swapping read, and the manual blocks that a person adds,
// removes and compacts.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "memory/frame_table.h"
#include "shell/tool_form.h"
#include "shell/window_services.h"

namespace pentavore {

// Colours are 0x00BBGGRR.
inline constexpr uint32_t kMemoryPictureColour = 0x80FFFF;  // light yellow
inline constexpr uint32_t kBlockTemplateColour = 0xFFFF80;  // light cyan
inline constexpr double kBlockFontSize = 12;
inline constexpr double kHighlightedBlockFontSize = 14;

// A block's button in the frame picture: it lies over the block's frames and names its
// size and first frame, and, once labelled, its process and page.
struct MemoryBlockButton {
  std::string Caption;
  std::string Tag = kUnlabelledTag;
  uint32_t BackColour = kBlockTemplateColour;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // twips inside the picture
  bool Bold = false;
  double FontSize = kBlockFontSize;
};

// A block added by hand with ADD.
struct ManualBlock {
  bool InUse = false;
  int16_t StartFrame = -1;
  int16_t Pages = 0;
};

// What the window tells the rest of the system. The OS, its log and the utilisation
// window connect here; until they do, nothing is told.
struct MainMemoryListeners {
  // A line for the OS activity log of OS OSNo, at a detail level (2 Medium).
  std::function<void(int16_t OSNo, const std::string& Text, int16_t DetailLevel)> WriteToLog;
  // The bars of the memory chart, in bytes.
  std::function<void(int32_t FreeMem, int32_t AllocMem, int32_t SwapMem)> SetMemChartData;
  std::function<void(int32_t SwapMem)> SetSwapMemChartData;
  // The "Replacement Policy" chosen, for every OS window.
  std::function<void(int16_t Policy)> ReplacementPolicyChosen;
};

class MemoryForm : public ToolForm {
 public:
  explicit MemoryForm(Simulator& sim);

  // ---- Controls ----
  PictureBox MemoryPicture{"MemoryPicture"};
  TextBox MemAllocatedTextBox{"MemAllocatedTextBox", "0"};
  TextBox MemFreeTextBox{"MemFreeTextBox", "2560"};
  TextBox MemSwappedTextBox{"MemSwappedTextBox", "0"};
  Frame MemoryControlsFrame{"MemoryControlsFrame", "Manual"};
  PictureBox ManualPanel{"ManualPanel"};
  Button AddCommand{"AddCommand", "ADD"};
  ComboBox MemorySizeCombo{"MemorySizeCombo", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}};
  Button RemoveCommand{"RemoveCommand", "REMOVE"};
  ComboBox MemoryBlockCombo{"MemoryBlockCombo", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}};
  Button ResetCommand{"ResetCommand", "RESET"};
  Button CompactCommand{"CompactCommand", "COMPACT"};
  Frame MemoryManagementFrame{"MemoryManagementFrame", "Memory Management"};
  ComboBox FitStrategyCombo{"FitStrategyCombo", {"First Fit", "Best Fit", "Worst Fit"}};
  ComboBox ReplacementPolicyCombo{"ReplacementPolicyCombo", {"FIFO", "SCPR", "LRU", "Random"}};
  CheckBox VMRequiredCheck{"VMRequiredCheck", "VM Required"};
  CheckBox PagingCheck{"PagingCheck", "Paging Enabled"};
  CheckBox DemandPagingCheck{"DemandPagingCheck", "Demand Paging"};
  CheckBox CompactingReqCheck{"CompactingReqCheck", "Compact"};
  // Redraws the picture once, 10 ms after a resize.
  Timer RSTimer1{"RSTimer1", 10};

  // The block buttons drawn in MemoryPicture; element 0 is the hidden template. A button is
  // loaded while its BlockButtonSlots entry is true. The picture says Change::Items when
  // any of them changed.
  std::vector<MemoryBlockButton> AMemoryBlock{1};
  std::vector<bool> BlockButtonSlots{false};
  int16_t HighlightedBlock = -1;

  // ---- State ----
  FrameTableType FrameTable;
  std::array<ManualBlock, kMainMemoryFrames> ManualBlocks{};
  int16_t PlacementPolicy = 0;  // the "Placement Policy" entry: 0 First, 1 Best, 2 Worst Fit
  int16_t AllocatedBytes = 0;
  int32_t PictureHeight = 0, PictureWidth = 0, FrameHeight = 1;  // twips
  bool CompactingRequired = false;
  bool Compacting = false;
  // Swap-ins under way. A swap-in pauses after every page and other OS cycles run
  // meanwhile: while one is under way no OS dispatches or gives a new process frames, so
  // that the frames freed for it are not taken from under it.
  int SwapInsUnderway = 0;
  // Counts every change of the frames (a block placed, freed or labelled) and every second
  // chance a page is given: a dispatch that found no room tries again only after one.
  uint64_t FrameChanges = 0;
  MainMemoryListeners Listeners;

  // ---- Frames and blocks ----
  // The first frame of a new block of MemPages frames placed by the policy, or -1 when no
  // free run is long enough (then nothing changes).
  int16_t AllocateMemoryBlock(int16_t MemPages);
  // Frees the block whose first frame is MBlockNo; nothing for -1 or a free frame.
  void DeallocateMemoryBlock(int16_t MBlockNo);
  int16_t GetFreeMemoryPageCount() const { return CountFreeFrames(FrameTable); }
  bool IsCompacted() const { return pentavore::IsCompacted(FrameTable); }
  // Whether the block at FrameNo is labelled as page PageNo of process Pid.
  bool IsLabelledAs(int16_t FrameNo, int16_t Pid, int16_t PageNo) const;
  // Moves every block to the lowest frames without gaps: the manual blocks first, then
  // the pages in memory by process and page; logs under OS CPUNo.
  void CompactMemoryBlocks(int16_t CPUNo);
  // Labels and colours the block at MBlockNo as page PageNo of process Pid.
  void SetMemoryBlockProcessId(int16_t Pid, int16_t MBlockNo, int16_t PageNo);
  // The swapped bytes counted page by page, shown with the swap bar of the chart.
  void UpdateSwapMemoryInfoDisplay();
  // The swapped bytes summed from the processes' counts, shown with all three bars.
  void GetSwappedMemorySize();
  // The manual panel can be used, or not (while an OS scheduler runs).
  void EnableMemoryControls(bool EnableIt);
  // Draws every block again at the picture's present size.
  void RefreshMemoryPicture();

  // The options as swapping and the OS read them.
  bool PagingEnabled() const { return PagingCheck.Ticked(); }
  int16_t ReplacementPolicy() const { return static_cast<int16_t>(ReplacementPolicyCombo.ListIndex()); }

  // ---- Event handlers ----
  void AddCommandClick();
  void RemoveCommandClick();
  void ResetCommandClick();
  void CompactCommandClick();
  void AMemoryBlockClick(int Index);
  void FitStrategyComboClick() { PlacementPolicy = static_cast<int16_t>(FitStrategyCombo.ListIndex()); }
  void ReplacementPolicyComboClick();
  void VMRequiredCheckClick();
  void PagingCheckClick() { DemandPagingCheck.SetEnabled(PagingCheck.Ticked()); }
  void CompactingReqCheckClick() { CompactingRequired = CompactingReqCheck.Ticked(); }
  void RSTimer1Timer();
  void FormResize() override;

 private:
  void DeclareControls();
  void BindHandlers();
  void Load();

  int16_t TakeButtonSlot();
  void FreeFrame(int16_t FrameNo);
  void FreeAllFrames();
  // Places the button of the block that starts at StartFrame from its frame's record.
  void DrawBlock(int16_t StartFrame);
  void BlocksChanged() { MemoryPicture.Changed(Change::Items); }
  void ShowAllocatedBytes();
  uint32_t ProcessColour(int16_t Pid);
  void PlaceProcessPagesAgain();
  void FreeManualBlock(ManualBlock& Slot);

  ControlLayout DesignLayout;
};

}  // namespace pentavore
