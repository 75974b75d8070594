#include "memory/memory_page_form.h"

#include "cache/data_cache_form.h"

#include <cctype>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int kFirstByteColumn = 2;  // BYTE0; BYTE7 is column 9
constexpr int kDataStringColumn = 10;
constexpr int kPhysicalAddressColumn = 0;
constexpr int kLogicalAddressColumn = 1;
constexpr const char* kNoFrame = "----";

// A byte from 32 to 126 shows as its character, any other as ".".
char PrintableCharacter(uint8_t Byte) { return Byte >= 32 && Byte <= 126 ? static_cast<char>(Byte) : '.'; }

}  // namespace

std::string MemoryPageForm::HexByte(uint8_t Byte) { return SupportModule::BytesToHex(&Byte, 1); }

MemoryPageForm::MemoryPageForm(Simulator& sim) : ToolForm(sim, "MemoryPageForm") {
  ScaleWidth = 11040;
  ScaleHeight = 6960;
  Resizable = false;
  DeclareControls();
  BindHandlers();
  BoolValCombo.SetListIndex(0);
  VisibilityWatch_ = Subscribe([this](Event what) {
    if (what == Event::Visibility) FormVisibilityChanged();
  });
}

MemoryPageForm::~MemoryPageForm() { Unsubscribe(VisibilityWatch_); }

void MemoryPageForm::DeclareControls() {
  Add(DataMemoryFrame).Move(120, 60, 6240, 6780);
  Add(MemoryPageListView, &DataMemoryFrame).Move(120, 240, 6000, 6420);
  MemoryPageListView.CheckBoxes = true;

  constexpr int kRight = 6480;
  Add(DebugFrame).Move(kRight, 60, 4440, 2160);
  Add(DebugHintLabel, &DebugFrame).Move(120, 240, 4200, 480);
  for (int i = 0; i < kBytesPerMemoryRow; ++i) {
    Add(MemByteCheckBox[i], &DebugFrame).Move(120 + i * 525, 780, 495, 285);
    Add(MemDataTextBox[i], &DebugFrame).Move(120 + i * 525, 1110, 495, 315);
  }
  Add(UpdateCommand, &DebugFrame).Move(120, 1560, 1320, 435);
  Add(ResetValsCommand, &DebugFrame).Move(1560, 1560, 1320, 435);

  Add(InitDataFrame).Move(kRight, 2340, 4440, 2160);
  IntValText.Caption = BoolValCombo.Caption = StrValText.Caption = "Value:";
  PageAddrLocCombo.Caption = "Address location";
  Add(IntDataOption, &InitDataFrame).Move(120, 300, 1200, 315);
  Add(IntValText, &InitDataFrame).Move(1440, 300, 2880, 315);
  Add(BoolDataOption, &InitDataFrame).Move(120, 720, 1200, 315);
  Add(BoolValCombo, &InitDataFrame).Move(1440, 720, 2880, 315);
  Add(StrDataOption, &InitDataFrame).Move(120, 1140, 1200, 315);
  Add(StrValText, &InitDataFrame).Move(1440, 1140, 2880, 315);
  Add(PageAddrLocCombo, &InitDataFrame).Move(120, 1620, 2760, 315);
  Add(UpdateValCommand, &InitDataFrame).Move(3000, 1560, 1320, 435);

  DataPagesText.Caption = "Pages:";
  DataSizeText.Caption = "Size:";
  DataPagesText.Locked = DataSizeText.Locked = true;
  Add(DataPagesText).Move(kRight, 4620, 2100, 315);
  Add(DataSizeText).Move(kRight + 2220, 4620, 2220, 315);
  Add(MemStatusCaption).Move(kRight, 5040, 900, 285);
  Add(MemStatusLabel).Move(kRight + 960, 5040, 3480, 285);
  Add(ShowPgTblCommand).Move(kRight, 5460, 1560, 600);
  Add(ResetCommand).Move(kRight + 1680, 5460, 1320, 435);
  AddWindowControls(false);
  Add(StayOnTopCheck).Move(kRight, 6480, 1800, 315);
}

void MemoryPageForm::BindHandlers() {
  for (int i = 0; i < kBytesPerMemoryRow; ++i) MemByteCheckBox[i].Click = [this, i] { MemByteCheckBoxClick(i); };
  MemoryPageListView.Click = [this] { UpdateMemInfoBoxes(); };
  MemoryPageListView.ItemCheck = [this](int row) { MemoryPageListViewItemCheck(row); };
  UpdateCommand.Click = [this] { UpdateCommandClick(); };
  ResetValsCommand.Click = [this] { ResetValsCommandClick(); };
  UpdateValCommand.Click = [this] { UpdateValCommandClick(); };
  ShowPgTblCommand.Click = [this] { ShowPgTblCommandClick(); };
  ResetCommand.Click = [this] { ResetCommandClick(); };
  // Typing a value, or choosing one, chooses its kind.
  IntValText.ChangeEvent = [this] { IntDataOption.SetValue(true); };
  StrValText.ChangeEvent = [this] { StrDataOption.SetValue(true); };
  BoolValCombo.Click = [this] { BoolDataOption.SetValue(true); };
}

SimForm* MemoryPageForm::Cpu() const { return CpuNumbered(ProcessorNo); }

SimForm* MemoryPageForm::CpuNumbered(int16_t CPUNo) const {
  if (CPUNo < 0 || CPUNo >= kMaxCPUs || !Sim.CPUTable[CPUNo].InUse) return nullptr;
  return Sim.CPUTable[CPUNo].CPUWindow;
}

void MemoryPageForm::SetProcessorNo(int16_t CPUNo) { ProcessorNo = CPUNo; }

// ---------------------------------------------------------------------------
// Creation, growth and release

void MemoryPageForm::AllocateMemory(int16_t Pid, int16_t NoOfPages) {
  OwnerPid = Pid;
  PageTableWindow_ = std::make_unique<PageTableForm>(Sim);
  PageTableFrm = PageTableWindow_.get();
  Sim.Announce(*PageTableFrm);
  PageTableFrm->SetProcessorNo(ProcessorNo);
  const int16_t codeBase = Sim.ProcessTable.at(Pid).BaseAddress;
  PageTableFrm->InitPageTable(Pid, NoOfPages, codeBase);
  for (int16_t page = 0; page < NoOfPages; ++page) {
    AddNewMemoryPage(page);
    // Counted once the page exists, so the count always equals the pages.
    ++Sim.ProcessTable[Pid].AllocatedPages;
    PageTableFrm->Table.AddNewPageInfo(codeBase);
  }
  ReferenceCounter = 1;
}

void MemoryPageForm::AddNewMemoryPage(int16_t PageNo) {
  Memory.AddNewMemoryPage(PageNo);
  const int16_t page = static_cast<int16_t>(PageCount() - 1);
  PageHeaderRows.push_back(static_cast<int16_t>(MemoryPageListView.Count() + 1));
  AppendPageRows(page);
  SelectListRow(1);
  UpdateMemInfoBoxes();
  ShowPageCount();
}

bool MemoryPageForm::DeAllocateMemory() {
  if (ReferenceCounter <= 0) return false;
  if (--ReferenceCounter > 0) return false;
  if (PageTableFrm) PageTableFrm->RemovePageTable();
  PageTableFrm = nullptr;
  // A person's action on the page table (its SWAP OUT pauses) may still stand inside it.
  Sim.LeftBehind.Free(std::move(PageTableWindow_));
  MemoryPageListView.Clear();
  PageHeaderRows.clear();
  UnloadAllowed = true;
  return true;
}

void MemoryPageForm::InitMemoryData(uint8_t DataPattern) {
  Memory.InitMemoryData(DataPattern);
  if (Visible()) ShowAllRows();
}

int16_t MemoryPageForm::GetMemoryPageViewIndex(int16_t PageNo) const {
  CheckPage(PageNo);
  return PageHeaderRows[PageNo];
}

void MemoryPageForm::ShowPageCount() {
  DataPagesText.SetText(std::to_string(PageCount()));
  DataSizeText.SetText(std::to_string(PageCount() * kDataPageSize));
}

// ---------------------------------------------------------------------------
// The list

void MemoryPageForm::AppendPageRows(int16_t PageNo) {
  MemoryPageListView.AddItem("PAGE " + std::to_string(PageNo), "-1");
  for (int16_t row = 0; row < kRowsPerPage; ++row) {
    const int index = MemoryPageListView.AddItem(kNoFrame, "0");
    MemoryPageListView.SetCell(index, kLogicalAddressColumn,
                               SupportModule::PaddedNumber(row * kBytesPerMemoryRow, 4));
    ShowByteRow(PageNo, row);
  }
  ShowPhysicalAddresses(PageNo);
}

void MemoryPageForm::ShowByteRow(int16_t PageNo, int16_t Row) {
  const int index = ListRowOf(PageNo, Row);
  std::string characters(kBytesPerMemoryRow, '.');
  for (int i = 0; i < kBytesPerMemoryRow; ++i) {
    const uint8_t byte = Memory.PeekByte(PageNo, static_cast<int16_t>(Row * kBytesPerMemoryRow + i));
    MemoryPageListView.SetCell(index, kFirstByteColumn + i, HexByte(byte));
    characters[i] = PrintableCharacter(byte);
  }
  MemoryPageListView.SetCell(index, kDataStringColumn, std::move(characters));
}

// The row's tag holds its watch mask, and its check mark is on exactly while a byte is watched.
void MemoryPageForm::ShowWatchMark(int16_t PageNo, int16_t Row) {
  const int index = ListRowOf(PageNo, Row);
  const uint8_t mask = Memory.WatchMask(PageNo, Row);
  MemoryPageListView.SetItemTag(index, std::to_string(mask));
  MemoryPageListView.SetChecked(index, mask != 0);
}

void MemoryPageForm::ShowPhysicalAddresses(int16_t PageNo) {
  const int16_t base = PagePhysicalBase_[PageNo];
  for (int16_t row = 0; row < kRowsPerPage; ++row) {
    MemoryPageListView.SetCell(ListRowOf(PageNo, row), kPhysicalAddressColumn,
                               base < 0 ? kNoFrame : SupportModule::PaddedNumber(base + row * kBytesPerMemoryRow, 4));
  }
}

void MemoryPageForm::ShowAllRows() {
  for (int16_t page = 0; page < PageCount(); ++page) {
    for (int16_t row = 0; row < kRowsPerPage; ++row) {
      ShowByteRow(page, row);
      ShowWatchMark(page, row);
    }
  }
}

void MemoryPageForm::SelectListRow(int Row) {
  if (Row < MemoryPageListView.Count() && MemoryPageListView.SelectedIndex() != Row)
    MemoryPageListView.SetSelectedIndex(Row);
}

// While the window is shown the list follows every direct access; while it is hidden the
// accesses cost no drawing, and the list catches up when it is shown.
void MemoryPageForm::FormVisibilityChanged() {
  if (!Visible()) {
    Memory.Observer = nullptr;
    AccessesWhenHidden_ = Memory.DirectAccessCount;
    return;
  }
  Memory.Observer = this;
  ShowAllRows();
  if (Memory.DirectAccessCount != AccessesWhenHidden_ && Memory.LastAccessedPage >= 0)
    SelectListRow(ListRowOf(Memory.LastAccessedPage, Memory.LastAccessedAddr / kBytesPerMemoryRow));
  // The page table belongs to the advanced view of the CPU.
  const SimForm* cpu = Cpu();
  ShowPgTblCommand.SetVisible(!(cpu && cpu->SimpleCPUFrame));
}

// The debug control stays with the row the person chose: a store shows in its boxes only
// when it went into that row.
void MemoryPageForm::DirectlyAccessed(int16_t PageNo, int16_t Addr, bool Stored) {
  const auto row = static_cast<int16_t>(Addr / kBytesPerMemoryRow);
  if (Stored) {
    ShowByteRow(PageNo, row);
    if (DebugRow_ && DebugRow_->PageNo == PageNo && DebugRow_->Row == row)
      MemDataTextBox[Addr % kBytesPerMemoryRow].SetText(HexByte(Memory.PeekByte(PageNo, Addr)));
  }
  SelectListRow(ListRowOf(PageNo, row));
}

// ---------------------------------------------------------------------------
// Physical addresses

void MemoryPageForm::CheckPage(int16_t PageNo) const {
  if (PageNo < 0 || PageNo >= PageCount()) throw SimError(DataMemoryErrors::SubscriptFault, "Subscript out of range");
}

void MemoryPageForm::UpdateMemoryPageBaseAddress(int16_t PageNo, int16_t NewBaseAddr) {
  CheckPage(PageNo);
  BaseAddress = static_cast<int16_t>(NewBaseAddr + kMainMemoryBase);
  PagePhysicalBase_[PageNo] = BaseAddress;
  ShowPhysicalAddresses(PageNo);
}

void MemoryPageForm::UnallocateAPagePAddrInfo(int16_t PageNo) {
  CheckPage(PageNo);
  PagePhysicalBase_[PageNo] = -1;
  ShowPhysicalAddresses(PageNo);
}

void MemoryPageForm::UnallocateAllPagePAddrInfo() {
  for (int16_t page = 0; page < PageCount(); ++page) UnallocateAPagePAddrInfo(page);
}

void MemoryPageForm::ShowPgTblCommandClick() {
  if (!PageTableFrm) return;
  PageTableFrm->Show();
  Sim.Host().BringToForeground(*PageTableFrm);
}

void MemoryPageForm::BringPageForward(int16_t PageNo) {
  Show();
  Sim.Host().BringToForeground(*this);
  const std::string header = "PAGE " + std::to_string(PageNo);
  for (int index = 0; index < MemoryPageListView.Count(); ++index) {
    if (MemoryPageListView.Item(index).Text() == header) {
      MemoryPageListView.SetSelectedIndex(index);
      break;
    }
  }
}

void MemoryPageForm::ReportSimError(const SimError& Error) {
  Sim.ReportProgramError(Error.Number, Error.Description, Error.Source);
}

// ---------------------------------------------------------------------------
// What the data memory needs of its CPU

int16_t MemoryPageForm::ByteOrder() const {
  return ProcessorNo >= 0 && ProcessorNo < kMaxCPUs ? Sim.CPUTable[ProcessorNo].ByteOrder : 0;
}

// The instruction of the CPU that makes the access, which an error text quotes.
std::string MemoryPageForm::InstructionUnderWay() const {
  const SimForm* cpu = AccessingCpu();
  return cpu ? cpu->GetInstDataFields() : std::string();
}

namespace {

// The CPU whose instruction makes the access under way: on tightly coupled CPUs another CPU
// than the memory's own (Bound) may run the program. With none (a person's edit, the
// loader), the memory's own CPU.
int16_t AccessingCPUNo(const Simulator& Sim, int16_t Bound) {
  const int16_t accessing = Sim.DataMemoryFrms.AccessingCPU();
  return accessing == -1 ? Bound : accessing;
}

}  // namespace

// The boxes of the CPU that makes the access; another CPU's accesses to a memory they share
// are not this CPU's.
SimForm* MemoryPageForm::AccessingCpu() const { return CpuNumbered(AccessingCPUNo(Sim, ProcessorNo)); }

void MemoryPageForm::ShowMemoryAddress(int16_t Address) {
  if (SimForm* cpu = AccessingCpu()) cpu->ShowMemoryAddress(Address);
}

void MemoryPageForm::ShowMemoryData(uint8_t Data) {
  if (SimForm* cpu = AccessingCpu()) cpu->ShowMemoryData(Data);
}

// Whatever waits inside this memory (a delay, an error's notice, a cache that waits on its
// way to the bytes) keeps it until the wait has returned, however the process ends meanwhile.
// The window is known by its address as a window, the one it is let go by.
void MemoryPageForm::StandInside() { Sim.Host().Tasks().StandInside(static_cast<const Form*>(this)); }

void MemoryPageForm::WaitMemoryDelay() {
  // The memory delay: the other windows' events and timers run while it passes.
  if (Sim.RamAccessDelay <= 0) return;
  StandInside();
  Sim.DataMemoryFrms.AcrossAWait([this] { Sim.Host().WaitFor(Sim.RamAccessDelay); });
}

// The error is the instruction's that made the access: its CPU reports it and stops, and so
// does the OS that CPU runs the instruction for, whichever CPU this memory is bound to. That
// CPU's run step stands on it, so its number still names it after the notice.
void MemoryPageForm::ReportAccessError(const SimError& Error) {
  StandInside();
  const bool instruction = Sim.DataMemoryFrms.AccessingCPU() != -1;
  const int16_t cpuNo = AccessingCPUNo(Sim, ProcessorNo);
  Sim.DataMemoryFrms.AcrossAWait([&] {
    Sim.ReportProgramError(Error.Number, Error.Description, "CPU " + std::to_string(cpuNo) + ": Runtime Error");
  });
  SimForm* cpu = CpuNumbered(cpuNo);
  if (!cpu) return;
  cpu->StopRun = true;
  OSUserForm* os = cpu->OSUserFrm;
  if (instruction && cpu->ReportsToAnOS()) {
    const CPUTableEntry& driver = Sim.CPUTable[static_cast<size_t>(cpu->ReportingOSNo())];
    os = driver.InUse ? driver.OSWindow : nullptr;
  }
  if (os) os->StopOS = true;
}

// The CPU's data cache serves the process that owns this memory; it reaches the bytes by
// the direct road. Without a CPU window every access goes straight to memory. The access
// stands inside the cache's CPU, which may be another than the one running it (a program
// chosen on another CPU of the shared memory), so that a close of that CPU waits for it.
SimForm* MemoryPageForm::CacheCPU() {
  SimForm* cpu = Cpu();
  if (!cpu || !cpu->DataCacheFrm) return nullptr;
  StandInside();
  Sim.Host().Tasks().StandOn(cpu->MyProcessorNo);
  return cpu;
}

uint8_t MemoryPageForm::FetchThroughCache(int16_t PageNo, int16_t Addr, bool& FoundInCache) {
  SimForm* cpu = CacheCPU();
  if (!cpu) {
    FoundInCache = false;
    return Memory.ReadMemoryByte(PageNo, Addr);
  }
  uint8_t data = 0;
  FoundInCache = cpu->DataCacheFrm->FindDataInCache(OwnerPid, PageNo, Addr, data);
  return FoundInCache ? data : cpu->DataCacheFrm->AddToDataCache(OwnerPid, PageNo, Addr);
}

bool MemoryPageForm::StoreThroughCache(int16_t PageNo, int16_t Addr, uint8_t Data, bool& WentToMemory) {
  SimForm* cpu = CacheCPU();
  if (!cpu) {
    WentToMemory = true;
    return Memory.WriteMemoryByte(PageNo, Addr, Data);
  }
  DataCacheForm& cache = *cpu->DataCacheFrm;
  const bool stop = cache.WriteToDataCache(OwnerPid, Data, PageNo, Addr);
  WentToMemory = !cache.CacheEnabled() || cache.UsesWriteThroughPolicy();
  return stop;
}

void MemoryPageForm::ShowMemoryRow(int16_t PageNo, int16_t Offset) {
  if (!Memory.Contains(PageNo, Offset)) return;
  SelectListRow(ListRowOf(PageNo, static_cast<int16_t>(Offset / kBytesPerMemoryRow)));
  Show();
  Sim.Host().BringToForeground(*this);
}

}  // namespace pentavore
