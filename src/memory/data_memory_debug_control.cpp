// The data memory window's debug control (the eight byte boxes of one row, their watch
// boxes, UPDATE and RESET), its "Initialise Data" frame and RESET ALL.
//
// The debug control shows and edits the row the person loaded into it (a click or a key on
// the list, RESET ALL), whichever row a running program's accesses select meanwhile: what
// the person typed goes into that row and no other. An edit goes into memory between two
// instructions of the CPUs that may be in the middle of an access to this memory, so that
// a step's access never finds its bytes, or the cache line it fills, changed under it.

#include <cctype>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "memory/memory_page_form.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

// A debug box holds two hexadecimal digits (one will do), or a quote and one character.
bool ReadByteBox(const std::string& Text, uint8_t& Byte) {
  if (Text.size() == 2 && Text[0] == '\'') {
    Byte = static_cast<uint8_t>(Text[1]);
    return true;
  }
  std::string upper = Text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.size() > 2 || !SupportModule::IsHexText(upper)) return false;
  Byte = static_cast<uint8_t>(std::strtol(upper.c_str(), nullptr, 16));
  return true;
}

}  // namespace

bool MemoryPageForm::SelectedByteRow(int16_t& PageNo, int16_t& Row) const {
  const int index = MemoryPageListView.SelectedIndex();
  if (index < 0 || index % kListRowsPerPage == 0) return false;
  PageNo = static_cast<int16_t>(index / kListRowsPerPage);
  Row = static_cast<int16_t>(index % kListRowsPerPage - 1);
  return PageNo < PageCount();
}

bool MemoryPageForm::ByteRowChosen(int16_t& PageNo, int16_t& Row) {
  if (SelectedByteRow(PageNo, Row)) return true;
  Sim.ShowMessage("Please first select a valid memory location to update", MessageStyle::Information);
  return false;
}

std::optional<MemoryPageForm::ByteRow> MemoryPageForm::DebugRow() const {
  if (DebugRow_ && DebugRow_->PageNo < PageCount()) return DebugRow_;
  return std::nullopt;
}

// The CPU whose data cache this memory's stores go through, and every CPU whose current
// program has this memory.
bool MemoryPageForm::AccessMayBeUnderWay() const {
  for (size_t number = 0; number < Sim.CPUTable.size(); ++number) {
    const CPUTableEntry& entry = Sim.CPUTable[number];
    if (!entry.InUse || !entry.CPUWindow) continue;
    const SimForm& cpu = *entry.CPUWindow;
    if ((cpu.MemoryPageFrm == this || static_cast<int16_t>(number) == ProcessorNo) && cpu.InMiddleOfInstruction())
      return true;
  }
  return false;
}

// This window may be let go while it waits (its process ended): then nothing more is done.
// A person's action stands inside the window, which is then only closed; outside any task it
// may even go. One edit waits at a time; another, coming meanwhile, is refused.
bool MemoryPageForm::BetweenInstructions() {
  Simulator& sim = Sim;
  if (EditWaiting_) return false;
  if (AccessMayBeUnderWay()) {
    bool gone = false;
    const int watch = Subscribe([&gone](Event What) { gone = gone || What == Event::Destroyed; });
    EditWaiting_ = true;
    sim.Host().WaitUntil([this, &gone, &sim] { return gone || sim.Ending() || Closed() || !AccessMayBeUnderWay(); });
    if (gone) return false;
    EditWaiting_ = false;
    Unsubscribe(watch);
  }
  return !Closed() && !sim.Ending();
}

// ---------------------------------------------------------------------------
// Debug control and "Initialise Data"

void MemoryPageForm::UpdateMemInfoBoxes() {
  int16_t page = 0, row = 0;
  DebugRow_.reset();
  if (!ByteRowChosen(page, row)) return;
  DebugRow_ = ByteRow{page, row};
  const auto first = static_cast<int16_t>(row * kBytesPerMemoryRow);
  for (int i = 0; i < kBytesPerMemoryRow; ++i) {
    MemDataTextBox[i].SetEnabled(true);
    MemDataTextBox[i].SetText(HexByte(Memory.PeekByte(page, static_cast<int16_t>(first + i))));
  }
  UpdatingBoxes = true;
  const uint8_t mask = Memory.WatchMask(page, row);
  for (int i = 0; i < kBytesPerMemoryRow; ++i) MemByteCheckBox[i].SetValue((mask >> i) & 1);
  UpdatingBoxes = false;
  PageAddrLocCombo.Clear();
  for (int i = 0; i < kBytesPerMemoryRow; ++i) PageAddrLocCombo.AddItem(std::to_string(first + i));
  PageAddrLocCombo.SetListIndex(0);
}

void MemoryPageForm::MemByteCheckBoxClick(int Index) {
  const std::optional<ByteRow> shown = DebugRow();
  if (UpdatingBoxes || !shown) return;
  const auto bit = static_cast<uint8_t>(1 << Index);
  const uint8_t mask = Memory.WatchMask(shown->PageNo, shown->Row);
  Memory.SetWatchMask(shown->PageNo, shown->Row, MemByteCheckBox[Index].Ticked() ? mask | bit : mask & ~bit);
  ShowWatchMark(shown->PageNo, shown->Row);
}

// The marks change only through the watch boxes: a tick in the list is taken back.
void MemoryPageForm::MemoryPageListViewItemCheck(int Row) {
  const bool header = Row % kListRowsPerPage == 0;
  const auto page = static_cast<int16_t>(Row / kListRowsPerPage);
  if (header || page >= PageCount()) {
    MemoryPageListView.SetChecked(Row, false);
    return;
  }
  ShowWatchMark(page, static_cast<int16_t>(Row % kListRowsPerPage - 1));
}

void MemoryPageForm::UpdateCommandClick() {
  if (BetweenInstructions()) StoreEditedRowBytes();
}

void MemoryPageForm::StoreEditedRowBytes() {
  const std::optional<ByteRow> shown = DebugRow();
  if (!shown) return;
  std::array<uint8_t, kBytesPerMemoryRow> bytes{};
  for (int i = 0; i < kBytesPerMemoryRow; ++i) {
    if (!ReadByteBox(MemDataTextBox[i].Text(), bytes[i])) {
      Sim.ShowMessage("Please enter hex numbers and/or ASCII characters", MessageStyle::Exclamation);
      return;
    }
  }
  try {
    for (int i = 0; i < kBytesPerMemoryRow; ++i)
      Memory.StoreMemoryByte(shown->PageNo, static_cast<int16_t>(shown->Row * kBytesPerMemoryRow + i), bytes[i]);
  } catch (const SimError& error) {
    ReportSimError(error);
  }
}

void MemoryPageForm::ResetValsCommandClick() {
  if (!BetweenInstructions()) return;
  for (auto& box : MemDataTextBox) box.SetText("00");
  StoreEditedRowBytes();
}

// The value goes at the chosen offset of the row the debug control shows.
void MemoryPageForm::UpdateValCommandClick() {
  if (!BetweenInstructions()) return;
  const std::optional<ByteRow> shown = DebugRow();
  if (!shown) {
    Sim.ShowMessage("Please first select a valid memory location to update", MessageStyle::Information);
    return;
  }
  const int16_t page = shown->PageNo;
  const auto addr = static_cast<int16_t>(std::atoi(PageAddrLocCombo.Text().c_str()));
  if (IntDataOption.Value()) {
    int16_t value = 0;
    bool numeric = false;
    try {
      numeric = SupportModule::ParseNumber16(IntValText.Text(), value);
    } catch (const SimError&) {
      numeric = false;  // a number beyond 16 bits is no integer value either
    }
    if (!numeric) {
      Sim.ShowMessage("Numeric integer value is required", MessageStyle::Critical);
      return;
    }
    Memory.WriteMemoryWord(page, addr, value, false);
  } else if (BoolDataOption.Value()) {
    Memory.WriteMemoryWord(page, addr, BoolValCombo.ListIndex() == 1 ? 1 : 0, false);
  } else if (StrDataOption.Value() && !StrValText.Text().empty()) {
    Memory.WriteMemoryString(page, addr, StrValText.Text(), false);
  }
}

void MemoryPageForm::ResetCommandClick() {
  if (!BetweenInstructions()) return;
  InitMemoryData(0);
  UpdateMemInfoBoxes();
}

}  // namespace pentavore
