/*
 * Copies one process's routine counters into a set of figures, fills the list from them, sums the
 * totals over the rows shown and hands the list to the chart window. Each display, whether it
 * comes from the check box, the refresh timer or a caller, goes through FillProfileList and then
 * RefreshCharts. The figures are taken anew while the process record still points at this window
 * with profiling on; after that the last copy is shown again. While ProfileFinished is set the
 * refresh cannot be switched on, and closing destroys the window instead of hiding it.
 */
#include "os/monitor/prog_profile_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "loader/routine_profiling.h"
#include "os/monitor/profile_windows.h"
#include "os/monitor/util_profile_form.h"
#include "programs/process_table.h"
#include "shell/force_fore.h"

namespace pentavore {
namespace {

constexpr int kBoxHeight = 315;

// A number as its text is written for the user, with a blank in the sign position of a
// number that is not negative: the shortest digits that give the number back.
std::string SignedNumberText(float Value) {
  char digits[32];
  // Fixed notation rules out an exponent. A value too long for the buffer makes to_chars report an
  // error, and the text is then "0".
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, Value, std::chars_format::fixed);
  const std::string text = error == std::errc{} ? std::string(digits, end) : std::string("0");
  return Value < 0 ? text : " " + text;
}

// Halves go to the even neighbour (the default rounding of the floating point unit).
double RoundHalfEven(double Value) { return std::nearbyint(Value); }

std::string UsageText(int32_t InstructionCount, int16_t BurstTicks) {
  if (BurstTicks <= 0) return SignedNumberText(0);
  // The division is done in double, so a large count times 100 cannot overflow. One instruction of
  // 3 ticks gives 33.33, times ten rounds to 333, and the text is " 33.3".
  const double percent = static_cast<double>(InstructionCount) * 100 / BurstTicks;
  return SignedNumberText(static_cast<float>(RoundHalfEven(percent * 10) / 10));
}

std::string WholeNumberText(double Value) {
  // A half goes to the even number: 2.5 gives " 2" and 3.5 gives " 4".
  const auto whole = static_cast<long long>(RoundHalfEven(Value));
  return (whole < 0 ? "" : " ") + std::to_string(whole);
}

// The routine now running gets the time since it was entered, and its clock starts again
// from now, so that its return does not count that time a second time.
void BringRunningRoutineUpToDate(ProcessRecord& Process, int32_t Now) {
  if (Process.ProcessState != ProcessStates::Running) return;
  if (Process.RoutineDepth < 0 || Process.RoutineDepth >= kRoutineStackDepth) return;
  const int16_t index = Process.RoutineStack[static_cast<size_t>(Process.RoutineDepth)];
  if (index < 0 || static_cast<size_t>(index) >= Process.Subroutines.size()) return;
  RoutineProfile& routine = Process.Subroutines[static_cast<size_t>(index)];
  // The sum is made in 64 bits and capped, so a long run stays at the int32_t maximum instead of
  // wrapping. With 400 ms counted, entry at 1000 and Now at 1250, the time becomes 650 and the
  // clock restarts at 1250; a display at 1300 then adds 50.
  const int64_t total = int64_t{routine.TimeInRoutine} + TicksBetween(routine.EnterTime, Now);
  routine.TimeInRoutine = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
  routine.EnterTime = Now;
}

// The counters are the process's own; the names and marks its program's.
ProfileFigures FiguresOf(const ProcessTableType& Table, const ProcessRecord& Process) {
  const ProcessRecord* program =
      Process.ParentIndex >= 0 && Process.ParentIndex < ProcessTableSize(Table) ? &Table[Process.ParentIndex] : nullptr;
  ProfileFigures figures{.ProgramName = Process.ProgramName, .BurstTicks = Process.BurstTicks, .Routines = {}};
  for (size_t i = 0; i < Process.Subroutines.size(); ++i) {
    const RoutineProfile& counters = Process.Subroutines[i];
    // Without a valid parent, or when the parent has fewer routines, the process's own entry
    // supplies the name and mark.
    const RoutineProfile& names = program && i < program->Subroutines.size() ? program->Subroutines[i] : counters;
    figures.Routines.push_back({.Name = names.Name,
                                .Profiled = names.Profiled,
                                .CallCount = counters.CallCount,
                                .InstructionCount = counters.InstructionCount,
                                .TimeInRoutine = counters.TimeInRoutine});
  }
  return figures;
}

}  // namespace

ProgProfileForm::ProgProfileForm(Simulator& sim, int16_t Pid)
    : ToolForm(sim, "ProgProfileForm"), UtilProfileFrm(std::make_unique<UtilProfileForm>(sim)) {
  SetCaption("Profile data for Pid " + std::to_string(Pid));
  ScaleWidth = 7200;
  ScaleHeight = 5000;
  Add(ProfileFrame).Move(120, 60, 6960, 3000);
  Add(ProfileInfoListView, &ProfileFrame).Move(120, 300, 6720, 2580);

  ElapsedTimeText.Caption = "Elapsed time (sec)";
  TotalInstructionsText.Caption = "No of instructions";
  InstPerSecText.Caption = "Instructions per sec";
  int top = 3180;
  for (TextBox* box : {&ElapsedTimeText, &TotalInstructionsText, &InstPerSecText}) {
    box->Locked = true;
    box->Alignment = 1;
    Add(*box).Move(120, top, 3240, kBoxHeight);
    top += 360;
  }
  Add(ShowUnusedFunCheck).Move(3600, 3180, 3480, kBoxHeight);
  Add(RefreshFrame).Move(3600, 3480, 3480, 720);
  Add(RefreshCheck, &RefreshFrame).Move(120, 300, 1440, kBoxHeight);
  RefreshRateCombo.Caption = "Refresh Rate";
  Add(RefreshRateCombo, &RefreshFrame).Move(1620, 300, 1380, kBoxHeight);
  Add(RefreshUnitLabel, &RefreshFrame).Move(3060, 330, 360, 255);
  Add(RefreshTimer);
  Add(GraphicalCommand).Move(ScaleWidth - 2640, ScaleHeight - 735, 1200, 615);
  AddWindowControls(true);

  // The first rate is chosen before Click is attached, so no handler runs here; "1" agrees with
  // the 1000 ms the timer is declared with.
  RefreshRateCombo.SetListIndex(0);
  RefreshTimer.Attach(sim.Host());
  ShowUnusedFunCheck.Click = [this] { DisplayProfileInfo(); };
  RefreshCheck.Click = [this] { RefreshTimer.SetEnabled(RefreshCheck.Ticked() && !ProfileFinished); };
  RefreshRateCombo.Click = [this] { RefreshTimer.SetInterval(std::atoi(RefreshRateCombo.Text().c_str()) * 1000); };
  RefreshTimer.Tick = [this] { RefreshTimerTick(); };
  GraphicalCommand.Click = [this] { ForceFore::ForceForegroundWindow(Sim.Host(), *UtilProfileFrm); };

  sim.Announce(*UtilProfileFrm);
  SetProcessId(Pid);
}

ProgProfileForm::~ProgProfileForm() {
  // Records point here without owning the window, so a pointer left behind would dangle.
  for (ProcessRecord& record : Sim.ProcessTable)
    if (record.ProfileWindow == this) record.ProfileWindow = nullptr;
}

void ProgProfileForm::SetProcessId(int16_t Pid) {
  ProfilePid = Pid;
  const bool known = Pid >= 0 && Pid < ProcessTableSize(Sim.ProcessTable);
  const std::string name = known ? Sim.ProcessTable[Pid].ProgramName : std::string();
  UtilProfileFrm->SetCaption("Profile charts for Pid " + std::to_string(Pid) + ": " + name);
}

bool ProgProfileForm::OwnsRecord() const {
  if (ProfilePid < 0 || ProfilePid >= ProcessTableSize(Sim.ProcessTable)) return false;
  const ProcessRecord& record = Sim.ProcessTable[ProfilePid];
  // The slot may have passed to another process, so a valid pid is not enough: the record must
  // still point at this very window.
  return record.ProfileWindow == this && record.ProfilingOn;
}

const ProfileFigures& ProgProfileForm::CurrentFigures() {
  if (ProfileFinished || !OwnsRecord()) return Figures_;
  ProcessRecord& process = Sim.ProcessTable[ProfilePid];
  // This writes to the process record itself, so it has to come before the copy is made.
  BringRunningRoutineUpToDate(process, Sim.UpTimeTicks);
  Figures_ = FiguresOf(Sim.ProcessTable, process);
  return Figures_;
}

void ProgProfileForm::FillProfileList() {
  const ProfileFigures& figures = CurrentFigures();
  ProfileFrame.SetCaption(figures.ProgramName);
  ProfileInfoListView.SetRedraw(false);
  ProfileInfoListView.Clear();
  const bool all = Sim.CompilerUserFrm && Sim.CompilerUserFrm->AllProfilesCheck.Ticked();
  int64_t timeTotal = 0;
  int64_t instructionTotal = 0;
  for (const ProfileFigures::Routine& routine : figures.Routines) {
    // A row left out here is left out of the totals too. The usage column is still measured
    // against the whole process's BurstTicks, so the shown rows need not add up to 100.
    if (!routine.Profiled && !all) continue;
    if (!ShowUnusedFunCheck.Ticked() && routine.InstructionCount <= 0) continue;
    ListItem row;
    row.SubItems = {routine.Name, std::to_string(routine.CallCount), std::to_string(routine.InstructionCount),
                    UsageText(routine.InstructionCount, figures.BurstTicks), std::to_string(routine.TimeInRoutine)};
    ProfileInfoListView.AddListItem(std::move(row));
    timeTotal += routine.TimeInRoutine;
    instructionTotal += routine.InstructionCount;
  }
  ProfileInfoListView.SetRedraw(true);
  ShowTotals(timeTotal, instructionTotal);
}

void ProgProfileForm::ShowTotals(int64_t TimeTotal, int64_t InstructionTotal) {
  const double seconds = static_cast<double>(TimeTotal) / 1000;
  // The rate uses the unrounded seconds: 1500 ms and 3000 instructions show " 2" seconds but "
  // 2000" per second.
  ElapsedTimeText.SetText(WholeNumberText(seconds));
  TotalInstructionsText.SetText(std::to_string(InstructionTotal));
  // Before any routine time has built up there is no rate to give.
  InstPerSecText.SetText(WholeNumberText(TimeTotal > 0 ? static_cast<double>(InstructionTotal) / seconds : 0));
}

void ProgProfileForm::RefreshCharts() {
  UtilProfileForm& charts = *UtilProfileFrm;
  // With the timer stopped the charts are set up again at each display that has rows. While it
  // runs they are set up once for this list and then just refilled.
  const bool hasRows = ProfileInfoListView.Count() > 0;
  if (hasRows && (!RefreshTimer.Running() || !charts.Shows(ProfileInfoListView)))
    charts.Initialize(ProfileInfoListView);
  else if (RefreshTimer.Running())
    charts.PopulateCharts();
}

void ProgProfileForm::DisplayProfileInfo(std::optional<bool> LastProfile) {
  // The figures must be read before ProfileFinished is set below, because from then on
  // CurrentFigures hands back the old copy and the last counts would be missed.
  FillProfileList();
  RefreshCharts();
  // A display without the argument leaves a final profile final.
  if (!LastProfile) return;
  ProfileFinished = *LastProfile;
  RefreshTimer.SetEnabled(!ProfileFinished && RefreshCheck.Ticked());
}

void ProgProfileForm::RefreshTimerTick() {
  FillProfileList();
  RefreshCharts();
}

void ProgProfileForm::Destroy() { Sim.ProfileFrms.Destroy(*this); }

void ProgProfileForm::CloseCommandClick() {
  // The owner may free this window, so nothing of it is touched after Destroy.
  if (ProfileFinished) return Destroy();
  Hide();
}

void ProgProfileForm::QueryClose() { CloseCommandClick(); }

}  // namespace pentavore
