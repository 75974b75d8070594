// The make-up of the resources window: the process box and warning across the top, the
// six resources in two rows of three, the colour key, then the option frames and buttons.

#include "os/monitor/resources_form.h"

namespace pentavore {
namespace {

constexpr int kRowHeight = 315;
// Three cells take 10980 of the frame's 11160 width, and two rows below the 300 left for the title
// end at 3420 of its 3540 height. Larger cells need a larger frame.
constexpr int kCellWidth = 3660, kCellHeight = 1560;
constexpr uint32_t kLightYellow = 0xC0FFFF;  // 0x00BBGGRR

}  // namespace

// The six sets share their control names and differ by index. Index 2 gives the caption "R2".
ResourceControls::ResourceControls(int Index)
    : ResourceShape("ResourceShape", "R" + std::to_string(Index), Index),
      UsedByText("UsedByText", {}, Index),
      ProcessListCombo("ProcessListCombo", {}, Index),
      BlockCheck("BlockCheck", "Block", Index),
      AllocateCommand("AllocateCommand", "Allocate", Index),
      ReleaseCommand("ReleaseCommand", "Release", Index) {}

void ResourcesForm::DeclareResourceList() {
  Add(ProcessIdLabel).Move(120, 180, 3060, 255);
  Add(ProcessIdText).Move(3240, 120, 900, kRowHeight);
  // The number comes from SetProcessId, which also checks nothing; validity is tested when
  // Allocate is clicked.
  ProcessIdText.Locked = true;
  Add(DeadlockMsgLabel).Move(4380, 90, 6900, 420);
  DeadlockMsgLabel.SetFontSize(12);
  DeadlockMsgLabel.SetFontFace({}, true, false);
  DeadlockMsgLabel.SetForeColour(0x0000FF);
  DeadlockMsgLabel.SetBackColour(kLightYellow);
  // Hidden at the start. The blink handler flips the visibility, so its first tick shows the
  // warning.
  DeadlockMsgLabel.SetVisible(false);

  Add(ResourceListFrame).Move(120, 600, 11160, 3540);
  for (int i = 0; i < ResourceCount; ++i) {
    ResourceControls& r = Resource[static_cast<size_t>(i)];
    // The remainder picks the column and the quotient the row. Resource 4 falls in column 1, row
    // 1: left is 60 + 3660 = 3720 and top is 300 + 1560 = 1860.
    const int left = 60 + (i % 3) * kCellWidth, top = 300 + (i / 3) * kCellHeight;
    // Positions inside a frame count from the frame's own corner, not from the form's.
    Add(r.ResourceShape, &ResourceListFrame).Move(left + 60, top + 240, 720, 720);
    r.ResourceShape.SetFontFace({}, true, false);
    r.ResourceShape.SetFontSize(12);
    r.UsedByText.Caption = "Used by";
    // Locked, since the text mirrors the table's holder and the colour is judged by it.
    r.UsedByText.Locked = true;
    Add(r.UsedByText, &ResourceListFrame).Move(left + 900, top, 2640, kRowHeight);
    r.ProcessListCombo.Caption = "Requested by";
    Add(r.ProcessListCombo, &ResourceListFrame).Move(left + 900, top + 420, 2640, kRowHeight);
    r.ProcessListCombo.SetEnabled(true);
    Add(r.BlockCheck, &ResourceListFrame).Move(left + 900, top + 900, 840, kRowHeight);
    // Starts ticked, so an allocation may block the process until the user unticks the box.
    r.BlockCheck.SetValue(1);
    Add(r.AllocateCommand, &ResourceListFrame).Move(left + 1800, top + 860, 840, 400);
    // Ends at left + 3540, level with the right edge of the two boxes above and 120 short of the
    // next cell.
    Add(r.ReleaseCommand, &ResourceListFrame).Move(left + 2700, top + 860, 840, 400);
  }
  Add(ColourKeyLabel).Move(120, 4260, 1860, 255);
  // Each key starts 120 after the one before it ends, as in 2040 + 1320 + 120 = 3480. The last is
  // wider to hold its longer caption.
  constexpr std::array<int, 3> keyLeft{2040, 3480, 4920}, keyWidth{1320, 1320, 2100};
  for (size_t i = 0; i < ColourKey.size(); ++i) {
    Add(ColourKey[i]).Move(keyLeft[i], 4230, keyWidth[i], 300);
    // The same green, yellow and red that UpdateResourceColour gives the shapes; a change to one
    // has to be made in both places.
    ColourKey[i].SetBackColour(i == 0 ? 0x00FF00 : i == 1 ? 0x00FFFF : 0x0000FF);
  }
  Add(StayOnTopCheck).Move(9600, 4230, 1680, kRowHeight);
}

void ResourcesForm::DeclareOptionFrames() {
  // The four frames stand in one row with gaps of 120: they end at 3600, 6360, 7560 and 11280,
  // which leaves 120 to the form's right edge. Widening one means moving those after it.
  Add(PreventFrame).Move(120, 4680, 3480, 1900);
  Add(DisallowHandWCheck, &PreventFrame).Move(120, 300, 2460, kRowHeight);
  Add(DisallowCWaitCheck, &PreventFrame).Move(120, 680, 2460, kRowHeight);
  Add(TotalOrderingCheck, &PreventFrame).Move(120, 1060, 2460, kRowHeight);
  for (size_t i = 0; i < PreventStatsText.size(); ++i) {
    // The step of 380 puts each counter beside its check box: 300, 680 and 1060.
    Add(PreventStatsText[i], &PreventFrame).Move(2640, 300 + static_cast<int>(i) * 380, 720, kRowHeight);
    PreventStatsText[i].Locked = true;
  }
  Add(PreventStatsResetCommand, &PreventFrame).Move(2640, 1440, 720, 360);

  Add(RecoverFrame).Move(3720, 4680, 2640, 1900);
  Add(AbortProcessesCheck, &RecoverFrame).Move(120, 300, 1740, kRowHeight);
  Add(PreemptResourceCheck, &RecoverFrame).Move(120, 680, 1740, kRowHeight);
  for (size_t i = 0; i < RecoverStatsText.size(); ++i) {
    // Uses the same step, so the abort and pre-empt counts stand beside their options at 300 and
    // 680.
    Add(RecoverStatsText[i], &RecoverFrame).Move(1920, 300 + static_cast<int>(i) * 380, 600, kRowHeight);
    RecoverStatsText[i].Locked = true;
  }
  Add(RecoverStatsResetCommand, &RecoverFrame).Move(1800, 1440, 720, 360);

  Add(AvoidFrame).Move(6480, 4680, 1080, 1900);
  Add(EnableAvoidCheck, &AvoidFrame).Move(120, 300, 900, kRowHeight);

  DeclareDetectFrame();

  Add(Command1).Move(120, 6720, 3300, 435);
  Add(ReleaseAllCommand).Move(3540, 6720, 1560, 435);
  DeadlockCntText.Caption = " Deadlock Count";
  DeadlockCntText.Locked = true;
  Add(DeadlockCntText).Move(5280, 6780, 2400, kRowHeight);
  Add(DeadlockCntResetCommand).Move(7800, 6720, 840, 435);
  AddWindowControls(false);
}

// The rows are 320 apart, from 240 down to 1520. The two lists sit 10 higher than the option they
// belong to because they are slightly taller, and their unit labels follow on the same row.
void ResourcesForm::DeclareDetectFrame() {
  Add(DetectFrame).Move(7680, 4680, 3600, 1900);
  Add(DetectFlagCheck, &DetectFrame).Move(120, 240, 2400, 300);
  Add(EveryAllocDeallocOption, &DetectFrame).Move(120, 560, 3420, 300);
  Add(EveryOption, &DetectFrame).Move(120, 880, 900, 300);
  Add(EverySecsCombo, &DetectFrame).Move(1080, 870, 720, kRowHeight);
  Add(SecLabel, &DetectFrame).Move(1860, 900, 480, 255);
  Add(RandomOption, &DetectFrame).Move(120, 1200, 1800, 300);
  Add(CPUUtilOption, &DetectFrame).Move(120, 1520, 1920, 300);
  Add(UtilPrcentCombo, &DetectFrame).Move(2100, 1510, 720, kRowHeight);
  Add(PercentLabel, &DetectFrame).Move(2880, 1540, 360, 255);
}

}  // namespace pentavore
