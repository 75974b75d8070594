/*
 * Builds the window that the instruction and data cache windows share and turns its clicks into
 * changes of the cache model. A click that alters the cache first waits in BetweenInstructions,
 * then stores the choice in the model, computes the geometry if a size or the type changed, and
 * flushes so that the list starts again. A window runs ConnectRows and SetUp once its own parts
 * exist, because both the wiring and the handlers reach the virtual Model() and Rows().
 * SetupComplete and Correcting_ keep list selections made by code from starting a configuration of
 * their own.
 */
#include "cache/cache_form.h"

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "shell/window_services.h"

namespace pentavore {
namespace {

constexpr int kRowHeight = 315;
constexpr int kButtonHeight = 375;

// The number an entry's text begins with ("4-way" gives 4).
int16_t NumberOf(const ComboBox& List) { return static_cast<int16_t>(std::atoi(List.Text().c_str())); }

// FillWithDoublings(List, 2, 6, 1) gives 2, 4, 8, 16, 32, 64 and selects 4, the entry at position
// 1.
void FillWithDoublings(ComboBox& List, int First, int Count, int Selected) {
  List.Clear();
  for (int i = 0, size = First; i < Count; ++i, size *= 2) List.AddItem(std::to_string(size));
  List.SetListIndex(Selected);
}

}  // namespace

CacheForm::CacheForm(Simulator& sim, std::string name, const std::vector<ColumnHeader>& FixedColumns)
    : ToolForm(sim, std::move(name)), CacheListView("CacheListView", WithIndexColumns(FixedColumns)) {
  Resizable = false;
  ScaleWidth = 12000;
  ScaleHeight = 8700;
  PlaceSharedControls();
  Timer1.Attach(sim.Host());
  FIFOReplacementOption.SetValue(true);
  // The start organisation is direct mapped, where a block has one possible place and no policy is
  // needed; InitializeCacheType enables these and the set list when the type calls for them.
  for (OptionButton* option : {&RandReplacementOption, &FIFOReplacementOption, &LRUReplacementOption})
    option->SetEnabled(false);
  SetsCombo.SetEnabled(false);
  DisplayIn3DCheck.SetEnabled(false);
  MSChart[1].SetVisible(false);
  MSChart[2].SetVisible(false);
  // Bound after the controls have their start values: the replacement handler would reach Model(),
  // which is still pure virtual while this constructor runs.
  BindHandlers();
}

// The subscribed callback captures this window, so it must end before the window does.
CacheForm::~CacheForm() { Unsubscribe(VisibilityWatch_); }

void CacheForm::PlaceSharedControls() {
  Add(CacheDataFrame).Move(120, 120, 5700, 5280);
  Add(CacheListView, &CacheDataFrame).Move(120, 240, 5460, 4920);

  Add(CacheStatsFrame).Move(120, 5520, 5700, 1140);
  HitsText.Caption = "Hits";
  MissesText.Caption = "Misses";
  BlocksText.Caption = "Blocks";
  SetsText.Caption = "Sets";
  for (TextBox* box : {&HitsText, &MissesText, &BlocksText, &SetsText}) box->Locked = true;
  Add(HitsText, &CacheStatsFrame).Move(120, 240, 1800, kRowHeight);
  Add(MissesText, &CacheStatsFrame).Move(2040, 240, 1800, kRowHeight);
  Add(PercentMissesLabel, &CacheStatsFrame).Move(3960, 300, 840, kRowHeight);
  Add(PercentSignLabel, &CacheStatsFrame).Move(4800, 300, 360, kRowHeight);
  Add(BlocksText, &CacheStatsFrame).Move(120, 660, 1800, kRowHeight);
  Add(SetsText, &CacheStatsFrame).Move(2040, 660, 1800, kRowHeight);
  Add(ResetCommand, &CacheStatsFrame).Move(3960, 630, 1560, kButtonHeight);

  Add(EnableSoundCheck).Move(120, 6780, 3000, kRowHeight);

  Add(CacheChartFrame).Move(6000, 120, 5880, 4560);
  Add(TabStrip1, &CacheChartFrame).Move(120, 240, 5640, 360);
  for (PictureBox& chart : MSChart) Add(chart, &CacheChartFrame).Move(120, 600, 5640, 3180);
  Add(EnableChartCheck, &CacheChartFrame).Move(120, 3840, 1800, kRowHeight);
  Add(LineChartCheck, &CacheChartFrame).Move(1980, 3840, 1680, kRowHeight);
  Add(DisplayIn3DCheck, &CacheChartFrame).Move(3720, 3840, 1800, kRowHeight);
  Add(ClearChartCommand, &CacheChartFrame).Move(120, 4170, 1800, kButtonHeight - 60);
  Add(SaveChartCommand, &CacheChartFrame).Move(1980, 4170, 1800, kButtonHeight - 60);
  Add(Timer1, &CacheChartFrame);

  Add(CacheControlFrame).Move(6000, 4740, 3000, 2940);
  CacheTypeCombo.Caption = "Cache Type";
  CacheSizeCombo.Caption = "Cache Size";
  BlockSizeCombo.Caption = "Block Size";
  SetsCombo.Caption = "Set Blocks";
  AddArranged(CacheControlFrame,
              {&NoCacheCheck, &CacheTypeCombo, &CacheSizeCombo, &BlockSizeCombo, &SetsCombo, &FlushCommand}, 1,
              kButtonHeight);
  Add(ReplacementFrame).Move(9120, 4740, 2760, 1380);
  AddArranged(ReplacementFrame, {&RandReplacementOption, &FIFOReplacementOption, &LRUReplacementOption}, 1, kRowHeight);
  AddWindowControls(true);
}

void CacheForm::BindHandlers() {
  CacheTypeCombo.Click = [this] { CacheTypeComboClick(); };
  CacheSizeCombo.Click = [this] { CacheSizeComboClick(); };
  BlockSizeCombo.Click = [this] { BlockSizeComboClick(); };
  SetsCombo.Click = [this] { SetsComboClick(); };
  RandReplacementOption.Click = [this] { ReplacementOptionClick(ReplacementPolicy::Random); };
  FIFOReplacementOption.Click = [this] { ReplacementOptionClick(ReplacementPolicy::FIFO); };
  LRUReplacementOption.Click = [this] { ReplacementOptionClick(ReplacementPolicy::LRU); };
  NoCacheCheck.Click = [this] { NoCacheCheckClick(); };
  FlushCommand.Click = [this] { FlushCommandClick(); };
  ResetCommand.Click = [this] { ResetCommandClick(); };
  EnableSoundCheck.Click = [this] { EnableSoundCheckClick(); };
  CacheListView.DblClick = [this] { CacheListViewDblClick(); };
  TabStrip1.Click = [this] { TabStrip1Click(); };
  LineChartCheck.Click = [this] { LineChartCheckClick(); };
  EnableChartCheck.Click = [this] { EnableChartCheckClick(); };
  ClearChartCommand.Click = [this] { ClearChartCommandClick(); };
  SaveChartCommand.Click = [this] { SaveChartCommandClick(); };
  Timer1.Tick = [this] { Timer1Timer(); };
}

// Needs the derived window's model and rows, so it cannot run from this class's constructor. The
// deferred display stands between the model and the rows, which lets accesses be held back while
// nobody sees the list.
void CacheForm::ConnectRows() {
  Deferred_ = std::make_unique<DeferredCacheDisplay>(Rows(), Model());
  Model().SetDisplay(*Deferred_);
  VisibilityWatch_ = Subscribe([this](Event What) {
    if (What == Event::Visibility) FollowAccessesWhenShown();
  });
  Model().SetTickSource([&sim = Sim] { return sim.UpTimeTicks; });
  Rows().OnCounted = [this](bool Hit) { MissOrHitCounted(Hit); };
}

// Selecting the start entries runs the lists' handlers, which configure nothing yet.
void CacheForm::SetUp() {
  SetupComplete = false;
  // The middle entry, "4-way".
  SetsCombo.SetListIndex(1);
  FillWithDoublings(BlockSizeCombo, 2, 6, 1);
  // Sizes run from 4 to 512 with 16 selected, which with blocks of 4 makes 4 blocks. The list must
  // be full before InitializeMissCharts, which makes one bar per entry.
  FillWithDoublings(CacheSizeCombo, 4, 8, 2);
  InitializeMissCharts();
  ChartEnabled = EnableChartCheck.Ticked();
  ShownChart = 0;
  TabStrip1.SelectTab(1);
  CacheTypeCombo.SetListIndex(0);
  DoMissSound = EnableSoundCheck.Ticked();
  // No geometry has been computed at this point; an InitializeCacheType call from here on does it.
  SetupComplete = true;
}

void CacheForm::SetProcessorNo(int16_t CPUNo) {
  MyProcessorNo = CPUNo;
  Model().CacheEnabled = !NoCacheCheck.Ticked();
}

SimForm* CacheForm::CPUWindow() const {
  // The start value -1 gives null, which CPURunning reads as stopped and BetweenInstructions as
  // nothing to wait for.
  if (MyProcessorNo < 0 || MyProcessorNo >= kMaxCPUs) return nullptr;
  return Sim.CPUTable[MyProcessorNo].CPUWindow;
}

// Both the run notice and the visibility event end here, so the order in which they come does not
// matter. Before ConnectRows there is nothing to defer.
void CacheForm::FollowAccessesWhenShown() {
  if (Deferred_) Deferred_->SetDeferring(RunNotified_ && !Visible());
}

// Reads the CPU window's StopRun at the moment of asking, unlike RunNotified_, which changes with
// CPURunNotification.
bool CacheForm::CPURunning() const {
  const SimForm* cpu = CPUWindow();
  return cpu && !cpu->StopRun;
}

void CacheForm::BringForward(Form* Window) {
  if (!Window) return;
  Window->Show();
  Sim.Host().BringToForeground(*Window);
}

void CacheForm::InitializeCacheType() {
  if (!SetupComplete) return;
  const int index = CacheTypeCombo.ListIndex();
  if (index < 0 || index > 2) return;
  // Stored first, so that a correction that computes again uses the new organisation.
  Model().Geometry.Type = static_cast<CacheType>(index);
  ConfigureCache();
  ShowCacheTypeChart(static_cast<int16_t>(index));
  // While the CPU runs these stay disabled; the end of the run enables them by this rule.
  if (CPURunning()) return;
  // Direct mapping leaves no choice of the block to replace, so the policies apply to the other
  // two types, and blocks per set to set associative alone.
  SupportModule::EnableContainerControls(*this, ReplacementFrame.Name(), index != 0);
  SetsCombo.SetEnabled(index == 1);
}

bool CacheForm::BetweenInstructions() {
  SimForm* cpu = CPUWindow();
  if (cpu && !cpu->WaitBetweenInstructions()) return false;
  // Asked after the wait, because the window may have been closed in the meantime.
  return !Closed();
}

void CacheForm::CacheTypeComboClick() {
  if (BetweenInstructions()) InitializeCacheType();
}

void CacheForm::CacheSizeComboClick() {
  // The flags are tested before the wait, so a selection made by SetUp or by a correction returns
  // at once.
  if (!SetupComplete || Correcting_ || !BetweenInstructions()) return;
  ConfigureCache();
}

void CacheForm::SetsComboClick() {
  if (!SetupComplete || Correcting_ || !BetweenInstructions()) return;
  // The other organisations do not read this list, so their contents are kept.
  if (Geometry().Type != CacheType::SetAssociative) return;
  ConfigureCache();
}

GeometryCorrection CacheForm::ComputeGeometry() {
  CacheGeometry& geometry = Model().Geometry;
  const int16_t size = NumberOf(CacheSizeCombo), block = NumberOf(BlockSizeCombo);
  switch (geometry.Type) {
    case CacheType::DirectMapped:
      return ConfigureDirectMappedCache(geometry, size, block);
    case CacheType::SetAssociative:
      // The last argument tells whether "2-way" is selected; if so the blocks per set cannot
      // shrink and a correction has to enlarge the cache.
      return ConfigureSetAssociativeCache(geometry, size, block, NumberOf(SetsCombo), SetsCombo.ListIndex() == 0);
    case CacheType::FullyAssociative:
      break;
  }
  return ConfigureFullyAssociativeCache(geometry, size, block);
}

// A size that cannot make the cache is corrected one list step at a time, each step with
// its message, until the geometry can be built; then the list columns follow and the
// cache starts empty with zeroed counts.
void CacheForm::ConfigureCache() {
  // Text without a leading number gives 0, and a block size of 0 would become a divisor.
  if (NumberOf(CacheSizeCombo) <= 0 || NumberOf(BlockSizeCombo) <= 0) return;
  // With 8 words, blocks of 8 and 4-way, 8 / 32 gives no set, so the list steps to 2-way; 8 / 16
  // still gives none, so the size steps to 16, and 16 / 16 makes one set. Set blocks step down and
  // sizes step up, never back, so the loop ends.
  for (;;) {
    const GeometryCorrection correction = ComputeGeometry();
    if (correction == GeometryCorrection::None) break;
    Sim.ShowMessage(CorrectionMessage(Geometry().Type, correction), MessageStyle::Exclamation);
    ComboBox& list = correction == GeometryCorrection::ReduceSetBlocks ? SetsCombo : CacheSizeCombo;
    const int next = list.ListIndex() + (correction == GeometryCorrection::ReduceSetBlocks ? -1 : 1);
    // Past a list's end the sizes and contents stay as they were. The lists SetUp fills do not get
    // there: the largest need is 2 x 64 = 128 words, and sizes go up to 512.
    if (next < 0 || next >= list.ListCount()) return;
    // Moving the list runs its click handler, which would otherwise configure the cache again
    // inside this loop.
    Correcting_ = true;
    list.SetListIndex(next);
    Correcting_ = false;
  }
  const CacheGeometry& geometry = Geometry();
  BlocksText.SetText(std::to_string(geometry.Blocks));
  // Sets keeps its value from an earlier set associative configuration, so the box is blanked for
  // the other types.
  SetsText.SetText(geometry.Type == CacheType::SetAssociative ? std::to_string(geometry.Sets) : std::string());
  if (!SetupComplete) return;
  Rows().ShowOrganisationColumns();
  // Must follow the final geometry, from which the rows size their slot table when the store is
  // emptied.
  FlushCache(true);
  ShowCounts();
}

void CacheForm::ReplacementOptionClick(ReplacementPolicy Policy) {
  if (!BetweenInstructions()) return;
  // Set before the columns are rebuilt, since the policy decides between "Time", "Count" and no
  // age column; the flush then removes rows filled under the old policy.
  Model().Replacement = Policy;
  Rows().ShowOrganisationColumns();
  FlushCache(true);
}

void CacheForm::NoCacheCheckClick() {
  if (!BetweenInstructions()) return;
  Model().CacheEnabled = !NoCacheCheck.Ticked();
  // Switching the cache off stops the sampling but leaves the lines and counts in place.
  Timer1.SetEnabled(ChartEnabled && CPURunning() && Model().CacheEnabled);
}

void CacheForm::FlushCommandClick() {
  if (BetweenInstructions()) FlushCache(true);
}

void CacheForm::ShowFlushed(bool ResetStats) {
  PercentMissesLabel.SetCaption("0");
  Model().CacheEnabled = !NoCacheCheck.Ticked();
  if (ResetStats) ShowCounts();
}

void CacheForm::ShowCounts() {
  HitsText.SetText(std::to_string(CacheHits()));
  MissesText.SetText(std::to_string(CacheMisses()));
}

// The label gets the percentage as text, while the caller gets the number itself, which
// TakeChartSample puts into a bar.
float CacheForm::GetChacheMissesData() {
  const float percent = Model().Stats.PercentMisses();
  ShowCounts();
  PercentMissesLabel.SetCaption(PercentText(percent));
  return percent;
}

// Reached through Rows().OnCounted for hits and misses alike, so the figures follow both while the
// sound marks misses.
void CacheForm::MissOrHitCounted(bool Hit) {
  if (!Hit && DoMissSound) Sim.Host().Beep(450, 20);
  GetChacheMissesData();
}

// The cache's contents, configuration and charts stay as they are.
void CacheForm::ResetCommandClick() {
  // Waiting keeps the counts from being zeroed halfway through an instruction's accesses.
  if (!BetweenInstructions()) return;
  Model().Stats.Reset();
  ShowCounts();
  PercentMissesLabel.SetCaption("0");
}

}  // namespace pentavore
