#pragma once
// The data memory window of one process: the list of its pages and bytes, eight bytes to
// a row under a "PAGE n" header row per page, a debug control that edits the row chosen
// in the list and watches its bytes, and an "Initialise Data" frame that writes typed values. The
// bytes themselves live in the window's DataMemory; the list shows them while the window
// is shown, and catches up when it is shown again.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memory/data_memory.h"
#include "memory/page_table_form.h"
#include "shell/tool_form.h"

namespace pentavore {

class SimForm;
class SwappingOS;

inline constexpr int16_t kListRowsPerPage = kRowsPerPage + 1;  // the header row and the byte rows

class MemoryPageForm : public ToolForm, private DataMemoryEnvironment, private DataMemoryObserver {
 public:
  explicit MemoryPageForm(Simulator& sim);
  ~MemoryPageForm() override;

  // ---- Controls ----
  Frame DataMemoryFrame{"DataMemoryFrame", "DATA MEMORY"};
  ListView MemoryPageListView{"MemoryPageListView",
                              {{"PHYSICALADDR", "PAdd", 900},
                               {"LOGICALADDR", "LAdd", 660},
                               {"BYTE0", "B0", 400},
                               {"BYTE1", "B1", 400},
                               {"BYTE2", "B2", 400},
                               {"BYTE3", "B3", 400},
                               {"BYTE4", "B4", 400},
                               {"BYTE5", "B5", 400},
                               {"BYTE6", "B6", 400},
                               {"BYTE7", "B7", 400},
                               {"DATASTRING", "Data", 960}}};
  Frame DebugFrame{"DebugFrame", "Debug control"};
  Label DebugHintLabel{"DebugHintLabel",
                       "Check boxes to suspend when corresponding data byte addresses are modified by code."};
  std::array<CheckBox, kBytesPerMemoryRow> MemByteCheckBox{
      CheckBox{"MemByteCheckBox", "B0", 0}, CheckBox{"MemByteCheckBox", "B1", 1}, CheckBox{"MemByteCheckBox", "B2", 2},
      CheckBox{"MemByteCheckBox", "B3", 3}, CheckBox{"MemByteCheckBox", "B4", 4}, CheckBox{"MemByteCheckBox", "B5", 5},
      CheckBox{"MemByteCheckBox", "B6", 6}, CheckBox{"MemByteCheckBox", "B7", 7}};
  std::array<TextBox, kBytesPerMemoryRow> MemDataTextBox{
      TextBox{"MemDataTextBox", "", 0}, TextBox{"MemDataTextBox", "", 1}, TextBox{"MemDataTextBox", "", 2},
      TextBox{"MemDataTextBox", "", 3}, TextBox{"MemDataTextBox", "", 4}, TextBox{"MemDataTextBox", "", 5},
      TextBox{"MemDataTextBox", "", 6}, TextBox{"MemDataTextBox", "", 7}};
  Button UpdateCommand{"UpdateCommand", "UPDATE"};
  Button ResetValsCommand{"ResetValsCommand", "RESET"};
  Frame InitDataFrame{"InitDataFrame", "Initialise Data"};
  OptionButton IntDataOption{"IntDataOption", "Integer"};
  TextBox IntValText{"IntValText"};
  OptionButton BoolDataOption{"BoolDataOption", "Boolean"};
  ComboBox BoolValCombo{"BoolValCombo", {"False", "True"}};
  OptionButton StrDataOption{"StrDataOption", "String"};
  TextBox StrValText{"StrValText"};
  ComboBox PageAddrLocCombo{"PageAddrLocCombo"};
  Button UpdateValCommand{"UpdateValCommand", "UPDATE"};
  Button ShowPgTblCommand{"ShowPgTblCommand", "  SHOW PAGE         TABLE..."};
  Button ResetCommand{"ResetCommand", "RESET ALL"};
  TextBox DataPagesText{"DataPagesText"};
  TextBox DataSizeText{"DataSizeText"};
  Label MemStatusCaption{"MemStatusCaption", "Status:"};
  Label MemStatusLabel{"MemStatusLabel", ""};

  // ---- The store ----
  DataMemory Memory{static_cast<DataMemoryEnvironment&>(*this)};

  // ---- State ----
  int16_t ReferenceCounter = 0;  // process records that use this data memory
  PageTableForm* PageTableFrm = nullptr;
  int16_t BaseAddress = 0;  // the physical address last shown for a page
  int16_t OwnerPid = -1;
  int16_t ProcessorNo = -1;
  int16_t PageCount() const { return Memory.PageCount(); }
  std::vector<int16_t> PageHeaderRows;  // 1-based list index of each page's header row
  bool UnloadAllowed = false;
  bool UpdatingBoxes = false;

  // ---- Operations ----
  void SetProcessorNo(int16_t CPUNo);
  // Gives process Pid its page table and NoOfPages zeroed pages, none of them in memory.
  void AllocateMemory(int16_t Pid, int16_t NoOfPages);
  // Appends the next page; the eleventh raises 4010 and changes nothing.
  void AddNewMemoryPage(int16_t PageNo);
  // Drops one user. True when that was the last: the page table is gone and the window may
  // be destroyed. Calls beyond the last user are ignored.
  bool DeAllocateMemory();
  void InitMemoryData(uint8_t DataPattern);
  // Page PageNo is shown in the frame that begins NewBaseAddr (256 x frame) into main memory.
  void UpdateMemoryPageBaseAddress(int16_t PageNo, int16_t NewBaseAddr);
  void UnallocateAPagePAddrInfo(int16_t PageNo);
  void UnallocateAllPagePAddrInfo();
  // The 1-based list index of the page's header row.
  int16_t GetMemoryPageViewIndex(int16_t PageNo) const;
  // Loads the selected row into the debug control and the "Address location" list.
  void UpdateMemInfoBoxes();
  // Brings the window forward with the row of that byte selected.
  void ShowMemoryRow(int16_t PageNo, int16_t Offset);
  // A library call: appends a copy of page PageNo of library Pid's data memory as a page
  // of this process, in a frame of its own and mapped to the library's code at
  // CodeBaseAddress. False, with nothing changed, when no frame is free. OS is the OS
  // window that serves the call; none is a CPU without one.
  bool DuplicateAndAddExternalPage(int16_t Pid, int16_t PageNo, int16_t CodeBaseAddress, SwappingOS* OS = nullptr);
  // Shows the window in front of the others with the header row of page PageNo selected.
  void BringPageForward(int16_t PageNo);

  // ---- Event handlers ----
  void MemByteCheckBoxClick(int Index);
  void MemoryPageListViewItemCheck(int Row);
  void UpdateCommandClick();
  void ResetValsCommandClick();
  void UpdateValCommandClick();
  void ShowPgTblCommandClick();
  void ResetCommandClick();

 private:
  void DeclareControls();
  void BindHandlers();
  void FormVisibilityChanged();
  SimForm* Cpu() const;
  SimForm* CpuNumbered(int16_t CPUNo) const;
  // The CPU whose memory boxes show the access under way.
  SimForm* AccessingCpu() const;
  void StandInside();
  // The CPU whose data cache the accesses go through; none without one.
  SimForm* CacheCPU();

  // The list: a row per byte row, and the page a list row belongs to.
  static int ListRowOf(int16_t PageNo, int16_t Row) { return PageNo * kListRowsPerPage + 1 + Row; }
  bool SelectedByteRow(int16_t& PageNo, int16_t& Row) const;
  // The selected byte row, or a message asking for one.
  bool ByteRowChosen(int16_t& PageNo, int16_t& Row);
  void CheckPage(int16_t PageNo) const;
  void AppendPageRows(int16_t PageNo);
  void ShowByteRow(int16_t PageNo, int16_t Row);
  void ShowWatchMark(int16_t PageNo, int16_t Row);
  void ShowPhysicalAddresses(int16_t PageNo);
  void ShowAllRows();
  void SelectListRow(int Row);
  void ShowPageCount();
  void StoreEditedRowBytes();
  void ReportSimError(const SimError& Error);
  static std::string HexByte(uint8_t Byte);

  // The byte row the debug control shows: the one the person loaded into it, while it is
  // still a row of the memory.
  struct ByteRow {
    int16_t PageNo = 0;
    int16_t Row = 0;
  };
  std::optional<ByteRow> DebugRow() const;
  // An edit goes in between two instructions of every CPU that may be in the middle of an
  // access to this memory; false when it is not to be made any more.
  bool BetweenInstructions();
  bool AccessMayBeUnderWay() const;

  // DataMemoryEnvironment
  int16_t ByteOrder() const override;
  std::string InstructionUnderWay() const override;
  void ShowMemoryAddress(int16_t Address) override;
  void ShowMemoryData(uint8_t Data) override;
  void WaitMemoryDelay() override;
  void ReportAccessError(const SimError& Error) override;
  uint8_t FetchThroughCache(int16_t PageNo, int16_t Addr, bool& FoundInCache) override;
  bool StoreThroughCache(int16_t PageNo, int16_t Addr, uint8_t Data, bool& WentToMemory) override;
  // DataMemoryObserver
  void DirectlyAccessed(int16_t PageNo, int16_t Addr, bool Stored) override;

  std::unique_ptr<PageTableForm> PageTableWindow_;
  // The physical address each page shows, -1 while it holds no frame.
  std::array<int16_t, kMaxDataPages> PagePhysicalBase_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int VisibilityWatch_ = 0;
  uint32_t AccessesWhenHidden_ = 0;
  std::optional<ByteRow> DebugRow_;
  bool EditWaiting_ = false;  // see BetweenInstructions
};

}  // namespace pentavore
