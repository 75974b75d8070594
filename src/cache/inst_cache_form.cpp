/*
 * Builds the instruction cache window and ties its cache to the CPU window whose code it holds.
 * SetProcessorNo makes the code source that later fills read, and the row methods read addresses,
 * texts and hits straight from the cache's store. The speed buttons write one delay held by the
 * simulator, while a double click leads from a cached row back to the code memory view.
 */
#include "cache/inst_cache_form.h"

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"

namespace pentavore {

int32_t InstCacheRows::WordAddress(LinePlace Place, int32_t Word) const {
  return Inst_.Store().At(Place).Words[Word].Address;
}

int64_t InstCacheRows::WordHits(LinePlace Place, int32_t Word) const {
  return Inst_.Store().At(Place).Words[Word].HitCount;
}

void InstCacheRows::ShowWordContent(int Row, LinePlace Place, int32_t Word) {
  List.SetCell(Row, 1, Inst_.Store().At(Place).Words[Word].InstructionText);
}

InstCacheForm::InstCacheForm(Simulator& sim)
    : CacheForm(sim, "InstCacheForm",
                {{"ADDR", "Addr", 900}, {"INSTRUCTION", "Instruction", 2700}, {"HITS", "Hits", 700}}) {
  Add(RAMSpeedFrame).Move(9120, 6180, 2760, 1500);
  AddArranged(RAMSpeedFrame, {&Option1, &FastRAMOption, &NormalRAMOption, &SlowRAMOption}, 1, 255, 120, 210);
  // Placed from the right and bottom edges: starting 2880 in with a width of 1440 leaves 1440 free
  // at the right, and 555 up with a height of 435 leaves 120 below.
  Add(ShowDataCache).Move(ScaleWidth - 2880, ScaleHeight - 555, 1440, 435);
  Option1.SetValue(true);
  Option1.Click = [this] { RamSpeedOptionClick(0); };
  FastRAMOption.Click = [this] { RamSpeedOptionClick(5); };
  NormalRAMOption.Click = [this] { RamSpeedOptionClick(10); };
  SlowRAMOption.Click = [this] { RamSpeedOptionClick(20); };
  ShowDataCache.Click = [this] { ShowDataCacheClick(); };
  ConnectRows();
  // Matches the option ticked above; as the delay is shared, opening this window resets it for the
  // other CPUs too.
  SetRamAccessDelay(0);
  SetUp();
}

InstCacheForm::~InstCacheForm() = default;

void InstCacheForm::SetProcessorNo(int16_t CPUNo) {
  CacheForm::SetProcessorNo(CPUNo);
  SimForm* cpu = CPUWindow();
  Code_ = cpu ? std::make_unique<CodeMemoryViewSource>(cpu->MemoryListView) : nullptr;
  // The cache keeps a bare pointer while Code_ owns the source, so it must be handed the new one
  // as soon as the old one is replaced. Without a CPU window it gets null and fills load no words.
  Cache.SetCode(Code_.get());
}

void InstCacheForm::FlushInstCache(bool ResetStats) {
  // The store is emptied before the window shows the flush.
  Cache.FlushInstCache(ResetStats);
  ShowFlushed(ResetStats);
}

void InstCacheForm::RamSpeedOptionClick(int16_t Delay) { SetRamAccessDelay(Delay); }

// One delay serves every CPU. The option buttons of the other windows stay as they are
// and may show another speed.
void InstCacheForm::SetRamAccessDelay(int16_t Delay) { Sim.RamAccessDelay = Delay; }

void InstCacheForm::ShowDataCacheClick() {
  const SimForm* cpu = CPUWindow();
  BringForward(cpu ? cpu->DataCacheFrm : nullptr);
}

// Leads to the cached instruction's row in the CPU window's code memory view.
void InstCacheForm::CacheListViewDblClick() {
  const int selected = CacheListView.SelectedIndex();
  SimForm* cpu = CPUWindow();
  if (selected < 0 || !cpu) return;
  const std::string& address = CacheListView.Item(selected).Text();
  ListView& memory = cpu->MemoryListView;
  // Rows are matched by the address text, so both lists must write addresses alike; the first
  // match is selected and the search ends there.
  for (int row = 0; row < memory.Count(); ++row) {
    if (memory.Item(row).Text() == address) {
      memory.SetSelectedIndex(row);
      return;
    }
  }
  Sim.ShowMessage("No valid instruction in address " + std::to_string(std::atoi(address.c_str())),
                  MessageStyle::Exclamation);
}

}  // namespace pentavore
