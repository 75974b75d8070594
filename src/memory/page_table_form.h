#pragma once
// The page-table window of one process: a row per data page with its frame, the frame's
// physical base, whether the page is in memory and its faults. SWAP OUT gives one page's
// frame back; a double click shows the page in the process's data memory window.

#include <cstdint>

#include "memory/page_table.h"
#include "shell/tool_form.h"

namespace pentavore {

class PageTableForm : public ToolForm {
 public:
  explicit PageTableForm(Simulator& sim);

  ListView PageTableListView{"PageTableListView",
                             {{"PAGENUMBER", "Page", 600},
                              {"FRAMENUMBER", "Frame", 700},
                              {"BASEADDRESS", "Base", 800},
                              {"PAGESTATUS", "Status", 1300},
                              {"FAULTS", "Faults", 700}}};
  Button SwapOutCommand{"SwapOutCommand", "SWAP OUT"};

  // The table itself; every change shows at once in the page's row.
  PageTable Table;
  int16_t NumberOfPages() const { return Table.NumberOfPages(); }
  int16_t OwnerPid = -1;
  int16_t ProcessorNo = -1;
  bool Removing = false;

  void SetProcessorNo(int16_t CPUNo) { ProcessorNo = CPUNo; }
  // Names the window after the process; the pages are added one by one afterwards.
  void InitPageTable(int16_t Pid, int16_t NoOfPages, int16_t CodeBaseAddress);
  // The Frame and Base cells of a page's row read back as numbers; "----" reads as 0.
  int16_t GetFrameNumber(int16_t PageNo) const;
  int16_t GetBaseAddrNumber(int16_t PageNo) const;
  // Empties the table and its list before the window goes.
  void RemovePageTable();

  void SwapOutCommandClick();
  void PageTableListViewDblClick();

 private:
  void ShowPage(int16_t PageNo);
  int16_t ReadCell(int16_t PageNo, const char* Key) const;
  // Swapping belongs to the OS window of the CPU; until it swaps, no page can be given back.
  bool SwapMemoryPageOut(int16_t PageNo);
};

}  // namespace pentavore
