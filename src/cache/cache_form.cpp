#include "cache/cache_form.h"

#include "shell/simulator.h"
#include "shell/window_services.h"

namespace pentavore {

CacheForm::CacheForm(Simulator& sim, std::string name) : ToolForm(sim, std::move(name)) {
  ScaleWidth = 6000;
  ScaleHeight = 3600;
  Add(CacheControlFrame).Move(120, 120, 3600, 2400);
  CacheTypeCombo.Caption = "Cache Type";
  CacheSizeCombo.Caption = "Cache Size";
  BlockSizeCombo.Caption = "Block Size";
  SetsCombo.Caption = "Set Blocks";
  AddArranged(CacheControlFrame, {&CacheTypeCombo, &CacheSizeCombo, &BlockSizeCombo, &SetsCombo, &NoCacheCheck}, 1,
              375);
  Add(ReplacementFrame).Move(3840, 120, 2040, 1500);
  AddArranged(ReplacementFrame, {&RandReplacementOption, &FIFOReplacementOption, &LRUReplacementOption}, 1, 315);
  AddWindowControls(true);

  CacheTypeCombo.SetListIndex(0);
  CacheSizeCombo.SetListIndex(2);
  BlockSizeCombo.SetListIndex(1);
  SetsCombo.SetListIndex(1);
  SetsCombo.SetEnabled(false);
  FIFOReplacementOption.SetValue(true);
  for (auto* option : {&RandReplacementOption, &FIFOReplacementOption, &LRUReplacementOption})
    option->SetEnabled(false);

  CacheTypeCombo.Click = [this] { InitializeCacheType(); };
  NoCacheCheck.Click = [this] { CacheEnabled = !NoCacheCheck.Ticked(); };
  SetupComplete = true;
}

void CacheForm::SetProcessorNo(int16_t CPUNo) {
  MyProcessorNo = CPUNo;
  CacheEnabled = !NoCacheCheck.Ticked();
}

void CacheForm::InitializeCacheType() {
  if (!SetupComplete) return;
  const auto type = static_cast<int16_t>(CacheTypeCombo.ListIndex());
  SetCacheType(type);
  if (CPURunning) return;
  SetsCombo.SetEnabled(type == 1);
  SupportModule::EnableContainerControls(*this, ReplacementFrame.Name(), type != 0);
}

void CacheForm::CPURunNotification(bool running) { CPURunning = running; }

InstCacheForm::InstCacheForm(Simulator& sim) : CacheForm(sim, "InstCacheForm") {}

void InstCacheForm::FlushInstCache(bool ResetStats) {
  if (ResetStats) HitCount = MissCount = 0;
}

DataCacheForm::DataCacheForm(Simulator& sim) : CacheForm(sim, "DataCacheForm") {
  Add(WritePolicyFrame).Move(3840, 1680, 2040, 1020);
  AddArranged(WritePolicyFrame, {&WriteBackOption, &WriteThroughOption}, 1, 315);
  WriteThroughOption.SetValue(true);
}

void DataCacheForm::FlushDataCache(bool ResetStats) {
  if (ResetStats) HitCount = MissCount = 0;
}

}  // namespace pentavore
