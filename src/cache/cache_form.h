#pragma once
// What the instruction cache and data cache windows share: the organisation controls,
// the replacement options and the CPU they belong to.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class Simulator;

class CacheForm : public ToolForm {
 public:
  CacheForm(Simulator& sim, std::string name);

  Frame CacheControlFrame{"CacheControlFrame", "Cache Control"};
  ComboBox CacheTypeCombo{"CacheTypeCombo", {"Direct Mapped", "Set Associative", "Fully Associative"}};
  ComboBox CacheSizeCombo{"CacheSizeCombo", {"4", "8", "16", "32", "64", "128", "256", "512"}};
  ComboBox BlockSizeCombo{"BlockSizeCombo", {"2", "4", "8", "16", "32", "64"}};
  ComboBox SetsCombo{"SetsCombo", {"2-way", "4-way", "8-way"}};
  CheckBox NoCacheCheck{"NoCacheCheck", "No cache"};
  Frame ReplacementFrame{"ReplacementFrame", "Replacement"};
  OptionButton RandReplacementOption{"RandReplacementOption", "Random"};
  OptionButton FIFOReplacementOption{"FIFOReplacementOption", "FIFO"};
  OptionButton LRUReplacementOption{"LRUReplacementOption", "LRU"};

  // Stores the CPU number and the cache's on/off state (the reverse of "No cache").
  void SetProcessorNo(int16_t CPUNo);
  // Applies the organisation selected in the type list and enables the controls that apply to it.
  void InitializeCacheType();
  void CPURunNotification(bool CPURunning);

  int16_t MyProcessorNo = -1;
  bool CacheEnabled = true;
  bool CPURunning = false;

 protected:
  virtual void SetCacheType(int16_t type) = 0;
  bool SetupComplete = false;
};

class InstCacheForm : public CacheForm {
 public:
  explicit InstCacheForm(Simulator& sim);
  int16_t InstCacheType = 0;  // 0 Direct Mapped, 1 Set Associative, 2 Fully Associative
  // Invalidates every block; with ResetStats the hit and miss counts start again from 0.
  void FlushInstCache(bool ResetStats = false);
  int32_t HitCount = 0, MissCount = 0;

 protected:
  void SetCacheType(int16_t type) override { InstCacheType = type; }
};

class DataCacheForm : public CacheForm {
 public:
  explicit DataCacheForm(Simulator& sim);
  int16_t DataCacheType = 0;
  Frame WritePolicyFrame{"WritePolicyFrame", "Write Policy"};
  OptionButton WriteBackOption{"WriteBackOption", "Write-back"};
  OptionButton WriteThroughOption{"WriteThroughOption", "Write-through"};
  // Empties the cache; without ResetStats the statistics stay.
  void FlushDataCache(bool ResetStats);
  int32_t HitCount = 0, MissCount = 0;

 protected:
  void SetCacheType(int16_t type) override { DataCacheType = type; }
};

}  // namespace pentavore
