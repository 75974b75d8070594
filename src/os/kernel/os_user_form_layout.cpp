// Where the OS window's controls stand: the three queues on the left, the control,
// policy and program strips with their pages beside and below them.

#include "os/kernel/os_user_form.h"

namespace pentavore {
namespace {

// 420 against the row step of 480 used for stacked buttons leaves 60 between them.
constexpr int kOSButtonHeight = 420;
constexpr int kBoxHeight = 315;
// The three queue frames and the programs frame share this width. The control and policy frames
// start at a plain 9240, which is 120 + 9000 and a gap of 120, so a new width here means moving
// them too.
constexpr int kQueueWidth = 9000;
constexpr int kQueueButtonWidth = 1440;

}  // namespace

// Positions count from the parent's corner, so the three lists can share left 120 and top 240. The
// frames stack with gaps of 60: RUNNING ends at 60 + 1740 = 1800, READY runs from 1860 to 4200 and
// WAITING starts at 4260.
void OSUserForm::DeclareQueues() {
  // Each queue's list, then two columns of buttons: the memory and PCB of the selected
  // process, then the queue's own commands.
  constexpr int listWidth = kQueueWidth - 2 * kQueueButtonWidth - 480;
  // 9000 - 2880 - 240 = 5880: the list, 5640 wide from 120, ends at 5760, which leaves a gap of
  // 120.
  constexpr int shows = kQueueWidth - 2 * kQueueButtonWidth - 240;
  // 9000 - 1440 - 120 = 7440: the column before it ends at 7320, and this one ends at 8880, 120
  // short of the frame's edge.
  constexpr int commands = kQueueWidth - kQueueButtonWidth - 120;
  const auto place = [this](Button& Command, Frame& Queue, int Left, int Row) {
    // Row 2 runs from 1200 to 1620 and is the last that fits a frame 1740 high.
    Add(Command, &Queue).Move(Left, 240 + Row * 480, kQueueButtonWidth, kOSButtonHeight);
  };
  Add(RunningFrame).Move(120, 60, kQueueWidth, 1740);
  Add(RProcessListView, &RunningFrame).Move(120, 240, listWidth, 1380);
  place(RMemoryCommand, RunningFrame, shows, 0);
  place(RPCBCommandButton, RunningFrame, shows, 1);
  place(WaitCommandButton, RunningFrame, commands, 0);
  place(QueueCommandButton, RunningFrame, commands, 1);
  place(KillCommandButton, RunningFrame, commands, 2);
  Add(ReadyFrame).Move(120, 1860, kQueueWidth, 2340);
  Add(QProcessListView, &ReadyFrame).Move(120, 240, listWidth, 1980);
  place(QMemoryCommand, ReadyFrame, shows, 0);
  place(QPCBCommandButton, ReadyFrame, shows, 1);
  place(RemoveCommand, ReadyFrame, commands, 0);
  place(ClearCommand, ReadyFrame, commands, 1);
  Add(WaitingFrame).Move(120, 4260, kQueueWidth, 1740);
  Add(WProcessListView, &WaitingFrame).Move(120, 240, listWidth, 1380);
  place(WMemoryCommand, WaitingFrame, shows, 0);
  place(WPCBCommandButton, WaitingFrame, shows, 1);
  place(ResumeCommandButton, WaitingFrame, commands, 0);
  place(WRemoveCommand, WaitingFrame, commands, 1);
  place(WClearCommand, WaitingFrame, commands, 2);
}

void OSUserForm::DeclareControlPages() {
  Add(ControlFrame).Move(9240, 60, 6000, 3960);
  Add(ControlTabStrip, &ControlFrame).Move(60, 60, 5880, 3840);
  ControlTabStrip.Pages = &ControlFrame;
  // The pages are children of the frame, not of the strip, and all take the same rectangle, 360
  // below the strip's top. Controls on different pages can therefore use the same coordinates.
  for (auto& page : ControlPage) Add(page, &ControlFrame).Move(120, 420, 5760, 3420);

  PictureBox& control = ControlPage[0];
  Add(StartCommandButton, &control).Move(60, 60, 1500, kOSButtonHeight);
  Add(SuspendCommand, &control).Move(60, 540, 1500, kOSButtonHeight);
  Add(StepCommand, &control).Move(60, 1020, 1500, kOSButtonHeight);
  // Double height takes this button down to 2340, still clear of SuspendFrame at 2460.
  Add(CPU0Command, &control).Move(60, 1500, 1500, kOSButtonHeight * 2);
  SpeedSlider.MinCaption = "Fast";
  SpeedSlider.MaxCaption = "Slow";
  SpeedSlider.ToolTipText = "CPU Speed";
  Add(SpeedSlider, &control).Move(1680, 60, 600, 2340);
  Add(UseSingleProcCheck, &control).Move(2400, 60, 3240, kBoxHeight);
  Add(CPUAffinityCheck, &control).Move(2400, 420, 3240, kBoxHeight);
  Add(ParentDiesChildrenDieCheck, &control).Move(2400, 780, 3240, kBoxHeight);
  Add(ForceKillCheck, &control).Move(2400, 1140, 1200, kBoxHeight);
  WaitingTimeComboBox.Caption = "Waiting time (sec.)";
  Add(WaitingTimeComboBox, &control).Move(2400, 1500, 3240, kBoxHeight);
  Add(SuspendFrame, &control).Move(60, 2460, 5640, 900);
  // The three boxes count from SuspendFrame's corner: top 360 here is 2460 + 360 = 2820 on the
  // page.
  Add(SuspendOnRunCheckBox, &SuspendFrame).Move(120, 360, 1700, kBoxHeight);
  Add(SuspendOnReadyCheckBox, &SuspendFrame).Move(1920, 360, 1700, kBoxHeight);
  Add(SuspendOnWaitCheckBox, &SuspendFrame).Move(3720, 360, 1800, kBoxHeight);

  Add(LogCommand, &ControlPage[1]).Move(60, 60, 2400, kOSButtonHeight);
  Add(LibraryCommand, &ControlPage[1]).Move(60, 540, 2400, kOSButtonHeight);
  Add(ViewResourcesCommand, &ControlPage[1]).Move(60, 1020, 2400, kOSButtonHeight);
  Add(HelpLabel, &ControlPage[2]).Move(60, 60, 5580, kBoxHeight);

  // Comes after the loop that adds the pages, since its buttons stand on pages 1 and 2.
  DeclareViewCommands();
}

void OSUserForm::DeclareViewCommands() {
  // The "Views" page: the monitoring windows beside the log, libraries and resources.
  PictureBox& views = ControlPage[1];
  // Carries on the left column that DeclareControlPages leaves at 1020, with the same step of 480;
  // a button added there must push these two down.
  Add(PTreeCommand, &views).Move(60, 1500, 2400, kOSButtonHeight);
  Add(ReadyQCommand, &views).Move(60, 1980, 2400, kOSButtonHeight);
  Add(CompilerCommand, &views).Move(3000, 60, 2640, kOSButtonHeight);
  Add(CPUUtilCommand, &views).Move(3000, 540, 2640, kOSButtonHeight);
  // 900 high, so that its foot at 1920 is level with PTreeCommand's, 1500 + 420.
  Add(MemoryCommand, &views).Move(3000, 1020, 2640, 900);
  Add(HelpCommand, &ControlPage[2]).Move(60, 480, 3000, kOSButtonHeight);
}

void OSUserForm::DeclarePolicyPages() {
  // The control frame ends at 60 + 3960 = 4020, so 4080 keeps the gap of 60; a taller control
  // frame would need this one moved.
  Add(PolicyFrame).Move(9240, 4080, 6000, 3540);
  Add(PolicyTabStrip, &PolicyFrame).Move(60, 60, 5880, 3420);
  PolicyTabStrip.Pages = &PolicyFrame;
  for (auto& page : PolicyPage) Add(page, &PolicyFrame).Move(120, 420, 5760, 3000);

  PictureBox& policies = PolicyPage[0];
  int top = 60;
  // The order of this list is the order on the page, with tops from 60 to 1500. The fifth button
  // ends at 1815; a sixth would run from 1860 to 2175, into RRFrame at 1920.
  for (OptionButton* option :
       {&FCFSOptionButton, &SJFOptionButton, &PriorityOptionButton, &DynPriorityOptionButton, &RROptionButton}) {
    Add(*option, &policies).Move(60, top, 3360, kBoxHeight);
    top += 360;
  }
  Add(PriorityFrame, &policies).Move(3480, 0, 2220, 1380);
  Add(NoPriorityOption, &PriorityFrame).Move(120, 300, 2000, kBoxHeight);
  Add(PPEOptionButton, &PriorityFrame).Move(120, 660, 2000, kBoxHeight);
  Add(PNPEOptionButton, &PriorityFrame).Move(120, 1020, 2000, kBoxHeight);
  Add(RRFrame, &policies).Move(60, 1920, 5640, 1020);
  // Two pairs, each a box with its option 60 to the right; the wider gap of 300, from 2580 to
  // 2880, keeps the pairs apart.
  Add(TimeSlotComboBox, &RRFrame).Move(120, 300, 1200, kBoxHeight);
  Add(InstSlotOption, &RRFrame).Move(1380, 300, 1200, kBoxHeight);
  Add(TimePeriodComboBox, &RRFrame).Move(2880, 300, 1200, kBoxHeight);
  Add(TimePeriodOption, &RRFrame).Move(4140, 300, 1200, kBoxHeight);

  PictureBox& autorun = PolicyPage[1];
  Add(AutoRunCheckBox, &autorun).Move(60, 60, 2700, kBoxHeight);
  WorkloadTypeCombo.Caption = "Workload";
  Add(WorkloadTypeCombo, &autorun).Move(2880, 60, 2820, kBoxHeight);
  MaxProcsCombo.Caption = "Max. Processes";
  Add(MaxProcsCombo, &autorun).Move(60, 480, 2700, kBoxHeight);
  MaxAutoPagesComboBox.Caption = "Max. Pages";
  Add(MaxAutoPagesComboBox, &autorun).Move(2880, 480, 2820, kBoxHeight);
  CompPercentCombo.Caption = "%CPU Bound";
  Add(CompPercentCombo, &autorun).Move(60, 900, 2700, kBoxHeight);
  IntrPercentCombo.Caption = "%I/O Bound";
  Add(IntrPercentCombo, &autorun).Move(2880, 900, 2820, kBoxHeight);
  Add(AllowResourceAllocCheck, &autorun).Move(60, 1380, 3600, kBoxHeight);
  ResourceReqSlider.MinCaption = "Low";
  ResourceReqSlider.MaxCaption = "High";
  ResourceReqSlider.LargeChange = 25;
  ResourceReqSlider.ToolTipText = "Resource Level";
  Add(ResourceReqSlider, &autorun).Move(60, 1800, 5640, 600);
}

void OSUserForm::DeclareProgramPages() {
  Add(ProgramsFrame).Move(120, 6060, kQueueWidth, 3480);
  Add(ProgramsListView, &ProgramsFrame).Move(120, 240, 2700, 3120);
  // The list ends at 2820 and the strip at 8880, which keeps 120 between them and 120 to the
  // frame's right edge.
  Add(ProgramTabStrip, &ProgramsFrame).Move(2940, 180, 5940, 3240);
  ProgramTabStrip.Pages = &ProgramsFrame;
  for (auto& page : ProgramPage) Add(page, &ProgramsFrame).Move(3000, 540, 5820, 2820);

  PictureBox& process = ProgramPage[0];
  ProcessNameTextBox.Caption = "Process Name";
  Add(ProcessNameTextBox, &process).Move(60, 60, 3000, kBoxHeight);
  PriorityComboBox.Caption = "Priority";
  Add(PriorityComboBox, &process).Move(3180, 60, 2580, kBoxHeight);
  MemoryPagesComboBox.Caption = "Pages";
  Add(MemoryPagesComboBox, &process).Move(60, 480, 3000, kBoxHeight);
  LifeTimeText.Caption = "Lifetime";
  // LoadProgramProcess also refuses a text of more than 3 characters, so the two limits must
  // change together.
  LifeTimeText.MaxLength = 3;
  Add(LifeTimeText, &process).Move(60, 900, 2100, kBoxHeight);
  // Holds the two unit options, whose lefts of 0 and 1200 count from its own edge: 1200 + 1140 =
  // 2340 fits in 2400.
  Add(LifeTimeUnits, &process).Move(2220, 900, 2400, kBoxHeight);
  Add(LifeTimeTicksOption, &LifeTimeUnits).Move(0, 0, 1140, kBoxHeight);
  // CreateProcess copies this option's value into the record's LifetimeInSeconds.
  Add(LifeTimeSecsOption, &LifeTimeUnits).Move(1200, 0, 1140, kBoxHeight);
  Add(DispProfileOnExitCheck, &process).Move(60, 1320, 3600, kBoxHeight);
  Add(LoadProgramButton, &process).Move(60, 1800, 3000, kOSButtonHeight);

  PictureBox& program = ProgramPage[1];
  // LoadProgCommandClick reads this text: "-1" asks for an automatic address, and otherwise the
  // number must round to 1 to 32767.
  BaseAddressText.Caption = "Base Addr";
  Add(BaseAddressText, &program).Move(60, 60, 2700, kBoxHeight);
  Add(AutoBaseAddressCheck, &program).Move(2880, 60, 1200, kBoxHeight);
  Add(LoadProgCommand, &program).Move(60, 540, 1800, kOSButtonHeight);
  Add(RemoveProgCommand, &program).Move(1980, 540, 1800, kOSButtonHeight);
}

}  // namespace pentavore
