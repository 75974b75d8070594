#pragma once
// What the instruction cache and data cache windows share: the list of cached words, the
// statistics, the configuration (organisation, sizes, replacement, "No cache"), the
// % miss charts with their sampling timer, audible misses and the window image.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cache/cache_list_rows.h"
#include "cache/cache_model.h"
#include "cache/deferred_cache_display.h"
#include "cache/miss_chart.h"
#include "shell/bar_chart.h"
#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

class CacheForm : public ToolForm {
 public:
  CacheForm(Simulator& sim, std::string name, const std::vector<ColumnHeader>& FixedColumns);
  ~CacheForm() override;

  // ---- Controls ----
  Frame CacheDataFrame{"CacheDataFrame", "Cache Data"};
  ListView CacheListView;
  Frame CacheStatsFrame{"CacheStatsFrame", "Cache Stats"};
  TextBox HitsText{"HitsText", "0"};
  TextBox MissesText{"MissesText", "0"};
  Label PercentMissesLabel{"PercentMissesLabel", "0"};
  Label PercentSignLabel{"PercentSignLabel", "%"};
  TextBox BlocksText{"BlocksText"};
  TextBox SetsText{"SetsText"};
  Button ResetCommand{"ResetCommand", "RESET STATS"};

  Frame CacheChartFrame{"CacheChartFrame", "Cache Chart"};
  TabStrip TabStrip1{"TabStrip1",
                     {{"Direct Mapping", "DIRECTMAPPING"},
                      {"Set Associative", "SETASSOCIATIVE"},
                      {"Fully Associative", "FULLASSOCIATIVE"}}};
  // One chart per organisation, stacked in one place; only MSChart[ShownChart] is visible.
  std::array<PictureBox, 3> MSChart{PictureBox{"MSChart", 0}, PictureBox{"MSChart", 1}, PictureBox{"MSChart", 2}};
  // The bar chart drawn in each box, from MissCharts.
  std::array<BarChart, 3> MissBarCharts{BarChart{*this, MSChart[0]}, BarChart{*this, MSChart[1]},
                                        BarChart{*this, MSChart[2]}};
  CheckBox EnableChartCheck{"EnableChartCheck", "Enable Chart"};
  CheckBox LineChartCheck{"LineChartCheck", "Line Chart"};
  CheckBox DisplayIn3DCheck{"DisplayIn3DCheck", "Display in 3D"};
  Button ClearChartCommand{"ClearChartCommand", "CLEAR CHART"};
  Button SaveChartCommand{"SaveChartCommand", "SAVE IMAGE..."};
  Timer Timer1{"Timer1", 500};

  CheckBox EnableSoundCheck{"EnableSoundCheck", "Enable audible misses"};

  Frame CacheControlFrame{"CacheControlFrame", "Cache Control"};
  CheckBox NoCacheCheck{"NoCacheCheck", "No cache"};
  ComboBox CacheTypeCombo{"CacheTypeCombo", {"Direct Mapped", "Set Associative", "Fully Associative"}};
  ComboBox CacheSizeCombo{"CacheSizeCombo"};
  ComboBox BlockSizeCombo{"BlockSizeCombo"};
  ComboBox SetsCombo{"SetsCombo", {"2-way", "4-way", "8-way"}};
  Button FlushCommand{"FlushCommand", "FLUSH"};
  Frame ReplacementFrame{"ReplacementFrame", "Replacement"};
  OptionButton RandReplacementOption{"RandReplacementOption", "Random"};
  OptionButton FIFOReplacementOption{"FIFOReplacementOption", "FIFO"};
  OptionButton LRUReplacementOption{"LRUReplacementOption", "LRU"};

  // ---- Public state ----
  int16_t MyProcessorNo = -1;
  bool DoMissSound = false;
  bool ChartEnabled = false;
  int16_t ShownChart = 0;
  std::array<MissChart, 3> MissCharts;

  // ---- Operations ----
  // Binds the window to its CPU and reads the on/off switch from "No cache".
  void SetProcessorNo(int16_t CPUNo);
  // Applies the organisation selected in the type list: its geometry, its chart and the
  // controls that apply to it.
  void InitializeCacheType();
  // Refreshes the hit, miss and % displays and returns the % misses.
  float GetChacheMissesData();
  // The CPU starts (true) or stops running: the chart is sampled while it runs.
  void CPURunNotification(bool CPURunning);
  CacheFields GetCacheFields(int32_t Addr) const { return pentavore::GetCacheFields(Geometry(), Addr); }
  CacheFields GetCacheFields_SA(int32_t Addr) const { return pentavore::GetCacheFields_SA(Geometry(), Addr); }
  CacheFields GetCacheFields_FA(int32_t Addr) const { return pentavore::GetCacheFields_FA(Geometry(), Addr); }
  const CacheGeometry& Geometry() const { return Model().Geometry; }
  int64_t CacheHits() const { return Model().Stats.CacheHits; }
  int64_t CacheMisses() const { return Model().Stats.CacheMisses; }
  bool CacheEnabled() const { return Model().CacheEnabled; }

  // Charts (cache_form_charts.cpp).
  void InitializeMissCharts();
  void ShowCacheTypeChart(int16_t ChartIndex);
  // Hands chart k's table and type to its bar chart, which redraws once.
  void ShowMissChart(size_t k);
  // Writes a picture of the window's inside to FileName as a bitmap.
  void SaveWindowImage(const std::string& FileName);

  // ---- Event handlers ----
  void CacheTypeComboClick();
  void CacheSizeComboClick();
  void BlockSizeComboClick() { CacheSizeComboClick(); }
  void SetsComboClick();
  void ReplacementOptionClick(ReplacementPolicy Policy);
  void NoCacheCheckClick();
  void FlushCommandClick();
  void ResetCommandClick();
  void EnableSoundCheckClick() { DoMissSound = EnableSoundCheck.Ticked(); }
  virtual void CacheListViewDblClick() = 0;
  void TabStrip1Click() { ShowCacheTypeChart(static_cast<int16_t>(TabStrip1.SelectedTab() - 1)); }
  void LineChartCheckClick();
  void EnableChartCheckClick();
  void ClearChartCommandClick();
  void Timer1Timer() { TakeChartSample(); }
  void SaveChartCommandClick();

 protected:
  virtual CacheModel& Model() = 0;
  virtual const CacheModel& Model() const = 0;
  virtual CacheListRows& Rows() = 0;
  // The flush of this cache (FlushInstCache, FlushDataCache).
  virtual void FlushCache(bool ResetStats) = 0;
  // What every flush does to the window after the store is made again.
  void ShowFlushed(bool ResetStats);
  // A person's change of the cache's lines, organisation or figures comes between two
  // instructions of its CPU; false when it is not to be made any more.
  bool BetweenInstructions();
  // The cache's own configuration lives in the model; the rows report to the window.
  void ConnectRows();
  // While the CPU runs and the window is hidden, the list and the counts wait; they show
  // what happened when the run stops or the window is shown.
  void FollowAccessesWhenShown();
  // Lays out the controls both windows share; each window adds its own beside them.
  void PlaceSharedControls();
  // The CPU window of this window's CPU, when it exists.
  SimForm* CPUWindow() const;
  bool CPURunning() const;
  // Shows the window, hidden or not, in front of the others.
  void BringForward(Form* Window);

  // The window's set-up, run by each window once its own controls are in place.
  void SetUp();
  bool SetupComplete = false;

 private:
  std::unique_ptr<DeferredCacheDisplay> Deferred_;
  bool RunNotified_ = false;
  int VisibilityWatch_ = 0;
  void BindHandlers();
  // The geometry computation of the organisation in force, with its corrections.
  void ConfigureCache();
  GeometryCorrection ComputeGeometry();
  void StepList(ComboBox& List, int Step);
  void ShowCounts();
  void MissOrHitCounted(bool Hit);
  void SwitchChartTimer();
  void TakeChartSample();
  void ShowChartType();
  bool Correcting_ = false;
};

}  // namespace pentavore

// Users of the cache windows include this header and get both.
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
