/*
 * Shows a page table as list rows and passes the user's swap requests on. Rows are written only by
 * ShowPage, which the table's callback runs for each changed page. The button handler therefore
 * updates no row itself: the swap changes the table, and the table refreshes the row.
 */
#include "memory/page_table_form.h"

#include <cstdlib>

#include "app/simulator.h"
#include "memory/memory_page_form.h"
#include "memory/page_swapping.h"
#include "os/kernel/os_user_form.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr const char* kNotInMemory = "----";

}  // namespace

PageTableForm::PageTableForm(Simulator& sim) : ToolForm(sim, "PageTableForm") {
  ScaleWidth = 4920;
  ScaleHeight = 3720;
  Resizable = false;
  Add(PageTableListView).Move(120, 120, 4680, 2520);
  Add(SwapOutCommand).Move(120, 2760, 1200, 375);
  AddWindowControls(true);
  SwapOutCommand.Click = [this] { SwapOutCommandClick(); };
  PageTableListView.DblClick = [this] { PageTableListViewDblClick(); };
  // The callback holds this window's address, and the table is a member of the window, so the two
  // end together.
  Table.PageChanged = [this](int16_t PageNo) { ShowPage(PageNo); };
}

// Only the pid is used. It has to be set before a swap or a double click, since both find the
// process through OwnerPid.
void PageTableForm::InitPageTable(int16_t Pid, int16_t /*NoOfPages*/, int16_t /*CodeBaseAddress*/) {
  SetCaption("Page Table: Pid = " + std::to_string(Pid));
  OwnerPid = Pid;
}

// Row n shows page n: "In memory" with its frame and base, or "Swapped out" with "----".
// The Faults cell stays empty until the page has had a frame.
void PageTableForm::ShowPage(int16_t PageNo) {
  while (PageTableListView.Count() <= PageNo) PageTableListView.AddItem(std::to_string(PageTableListView.Count()));
  const PageTableEntry& entry = Table.Entry(PageNo);
  const bool inMemory = entry.InMemory();
  PageTableListView.SetCell(PageNo, "FRAMENUMBER", inMemory ? std::to_string(entry.FrameNo) : kNotInMemory);
  PageTableListView.SetCell(PageNo, "BASEADDRESS",
                            inMemory ? SupportModule::PaddedNumber(entry.FrameBaseAddress, 4) : kNotInMemory);
  PageTableListView.SetCell(PageNo, "PAGESTATUS", inMemory ? "In memory" : "Swapped out");
  PageTableListView.SetCell(PageNo, "FAULTS", entry.EverMapped ? std::to_string(entry.Faults) : "");
  // The tag repeats the page's state for SwapOutCommandClick, which ignores rows tagged "-1", so
  // it has to change along with the status cell.
  PageTableListView.SetItemTag(PageNo, inMemory ? std::to_string(PageNo) : "-1");
}

// A Frame result of 0 is ambiguous, being either frame 0 or a page not in memory. A Base result of
// 0 is not, as frame 0 begins at 8224.
int16_t PageTableForm::ReadCell(int16_t PageNo, const char* Key) const {
  const std::string& text = PageTableListView.Cell(PageNo, Key);
  return text == kNotInMemory ? 0 : static_cast<int16_t>(std::atoi(text.c_str()));
}

int16_t PageTableForm::GetFrameNumber(int16_t PageNo) const { return ReadCell(PageNo, "FRAMENUMBER"); }
int16_t PageTableForm::GetBaseAddrNumber(int16_t PageNo) const { return ReadCell(PageNo, "BASEADDRESS"); }

// Clearing the table notifies nobody, so the list is emptied separately; otherwise its old rows
// would stay.
void PageTableForm::RemovePageTable() {
  Table.Clear();
  PageTableListView.Clear();
  Removing = true;
}

// The OS window of the CPU swaps the page out; a CPU without one lets it go plainly.
bool PageTableForm::SwapMemoryPageOut(int16_t PageNo) {
  // ProcessorNo is -1 until it is set, so the range is tested before it indexes the CPU table. A
  // CPU in range but with no OS window also falls through to the plain swap below.
  if (ProcessorNo >= 0 && ProcessorNo < kMaxCPUs)
    if (OSUserForm* os = Sim.CPUTable[static_cast<size_t>(ProcessorNo)].OSWindow)
      return os->SwapMemoryPageOut(OwnerPid, PageNo);
  // PageSwapping keeps a reference to this object, so it is a named local that outlives the swap.
  NoOperatingSystem os(*Sim.MemoryFrm, ProcessorNo);
  return PageSwapping(Sim, os).SwapMemoryPageOut(OwnerPid, PageNo);
}

void PageTableForm::SwapOutCommandClick() {
  const int row = PageTableListView.SelectedIndex();
  // Nothing happens when no row is selected or the page is already out; the message below is kept
  // for a swap that was refused, as when the process is RUNNING.
  if (row < 0 || PageTableListView.Item(row).Tag == "-1") return;
  const auto page = static_cast<int16_t>(row);
  if (!SwapMemoryPageOut(page))
    Sim.ShowMessage("Currently unable to swap out page " + std::to_string(page), MessageStyle::Information);
}

// The data memory window comes forward with the page's header row selected.
void PageTableForm::PageTableListViewDblClick() {
  const int row = PageTableListView.SelectedIndex();
  // The window may not have an owner yet, and the process may have no data memory window; in
  // either case the double click does nothing.
  if (row < 0 || OwnerPid < 0 || OwnerPid >= static_cast<int16_t>(Sim.ProcessTable.size())) return;
  if (MemoryPageForm* memory = Sim.ProcessTable[OwnerPid].DataMemoryWindow)
    memory->BringPageForward(static_cast<int16_t>(row));
}

}  // namespace pentavore
