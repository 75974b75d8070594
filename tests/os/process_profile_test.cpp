// The profile window of a profiled process: its routines' calls, instructions, share and
// run time, the totals, the refresh, the charts and when the window goes.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "os/compiled_process_fixture.h"
#include "os/monitor/prog_profile_form.h"
#include "os/monitor/profile_windows.h"
#include "os/monitor/util_profile_form.h"

namespace pentavore {
namespace {

// Checks the profile window by writing routine counters straight into a process record, having the
// window redisplay, and comparing its list columns, totals and chart rows with worked figures.
// SetUp leaves one profiled process in Pid and the table positions of its two routines in Alpha
// and Beta. Routine names are read from the parent program's record and counts from the process's
// own, and one index serves both tables. The charts are filled from the list, so many tests
// compare chart labels with Names(). The last test lets the program run to its end instead of
// setting counters.
class PpProfileWindow : public CompiledProcesses {
 protected:
  // A program with the routines ALPHA and BETA, loaded with profiling, and one process of it
  // made with "Display profile on exit" ticked.
  void SetUp() override {
    // Ticked before CompileAndLoad, so that the program is compiled and loaded with profiling
    // required.
    Sim.CompilerUserFrm->ProfilingReqCheck.SetValue(1);
    // ALPHA is called twice and BETA once; the last test expects exactly these call counts.
    CompileAndLoad({"PROGRAM PROF", "VAR X INTEGER", "SUB ALPHA PROFILE", "X = X + 1", "END SUB", "SUB BETA PROFILE",
                    "X = X + 2", "END SUB", "CALL ALPHA", "CALL BETA", "CALL ALPHA", "END"});
    ASSERT_TRUE(OS.DispProfileOnExitCheck.Enabled());
    // This has to come before CreateProcess, because the new process is expected to have its
    // ProfileWindow as soon as it exists.
    OS.DispProfileOnExitCheck.SetValue(1);
    Pid = CreateProcess("P1");
    ASSERT_GE(Pid, 0);
    ASSERT_NE(Record().ProfileWindow, nullptr);
    Alpha = RoutineIndex("ALPHA");
    Beta = RoutineIndex("BETA");
    // Index 0 is Main, so a 0 from RoutineIndex means that the name was not found.
    ASSERT_GT(Alpha, 0u);
    ASSERT_GT(Beta, 0u);
  }
  ProcessRecord& Record() { return Sim.ProcessTable[Pid]; }
  // Dereferences without a check, so it must not be called once the window has been destroyed and
  // the record's pointer is null.
  ProgProfileForm& Window() { return *Record().ProfileWindow; }
  ListView& List() { return Window().ProfileInfoListView; }
  size_t RoutineIndex(const std::string& Name) {
    // Matches by prefix, since the stored name need not equal the name in the source. The search
    // starts at 1 to pass over Main, which leaves 0 free to mean "not found".
    const std::vector<RoutineProfile>& names = Sim.ProcessTable[Record().ParentIndex].Subroutines;
    for (size_t i = 1; i < names.size(); ++i)
      if (names[i].Name.rfind(Name, 0) == 0) return i;
    return 0;
  }
  // The counters as the accounting leaves them: instructions and milliseconds of Main,
  // ALPHA and BETA, and the instructions of the whole process.
  void SetCounters(int16_t Burst, std::array<int32_t, 3> Instructions, std::array<int32_t, 3> Milliseconds) {
    // The burst is the divisor of the usage column. The three instruction counts should add up to
    // it if the shares are to make 100 %.
    Record().BurstTicks = Burst;
    // Maps the argument order Main, ALPHA, BETA to wherever the compiler put the routines in the
    // table.
    const std::array<size_t, 3> index{0, Alpha, Beta};
    for (size_t i = 0; i < 3; ++i) {
      RoutineProfile& routine = Record().Subroutines[index[i]];
      routine.InstructionCount = Instructions[i];
      routine.TimeInRoutine = Milliseconds[i];
      // A routine with no instructions also gets no calls, so it looks unused by either count.
      routine.CallCount = Instructions[i] > 0 ? 1 : 0;
    }
  }
  // What PROFILE... of the process list does.
  void PressProfile() {
    // DisplayProfileInfo reads the counters afresh, so tests also call this on an open window to
    // see new figures.
    Window().DisplayProfileInfo();
    Window().Show();
  }
  std::vector<std::string> ChartLabels(const BarChart& Chart) {
    std::vector<std::string> labels;
    // Keeps the row order, so a comparison with Names() checks the sequence as well as the set of
    // labels.
    for (const BarChartRow& row : Chart.Rows) labels.push_back(row.Label);
    return labels;
  }
  std::vector<double> ChartValues(const BarChart& Chart) {
    std::vector<double> values;
    for (const BarChartRow& row : Chart.Rows) values.push_back(row.Value);
    return values;
  }
  std::vector<std::string> Names() { return Column(List(), "SUBROUTINE"); }

  int16_t Pid = -1;
  size_t Alpha = 0, Beta = 0;
};

// One set of counters and the texts expected for it. Usage is in list order; the computed figures
// carry a leading space, while Total is the plain instruction count.
struct PpTotalsCase {
  int16_t Burst;
  std::array<int32_t, 3> Instructions;
  std::array<int32_t, 3> Milliseconds;
  std::vector<std::string> Usage;
  std::string Elapsed, Total, PerSecond;
};

// Shares are instructions over burst, rounded half to even at one decimal: 1 / 16 is 6.25 and
// gives 6.2, 3 / 16 is 18.75 and gives 18.8. Elapsed time is the sum of the three routine times,
// 1500 + 1000 + 2000 = 4500 ms in the first case, and the rate there is 16 / 4.5 = 3.56, shown as
// 4.
TEST_F(PpProfileWindow, ShowsEachRoutinesShareAndTheTotals) {
  const std::vector<PpTotalsCase> cases{
      // 1 and 3 of 16 instructions; 4.5 s rounds to the even 4.
      {16, {12, 1, 3}, {1500, 1000, 2000}, {" 75", " 6.2", " 18.8"}, " 4", "16", " 4"},
      // 5.5 s rounds to the even 6; 16 / 5.5 is 2.9.
      {16, {12, 1, 3}, {2500, 1000, 2000}, {" 75", " 6.2", " 18.8"}, " 6", "16", " 3"},
      // 31.25 and 6.25 go to the even neighbour; no time yet gives no rate.
      {80, {50, 25, 5}, {0, 0, 0}, {" 62.5", " 31.2", " 6.2"}, " 0", "80", " 0"},
  };
  // The cases share one window, so the count of 3 on later passes also shows that a redisplay
  // replaces the rows rather than adding to them.
  for (const PpTotalsCase& test : cases) {
    SetCounters(test.Burst, test.Instructions, test.Milliseconds);
    PressProfile();
    ASSERT_EQ(List().Count(), 3);
    EXPECT_EQ(Names()[0], "Main");
    EXPECT_EQ(Column(List(), "USAGE"), test.Usage);
    EXPECT_EQ(Column(List(), "INSTCOUNT")[1], std::to_string(test.Instructions[1]));
    EXPECT_EQ(Column(List(), "INSUBTIME")[2], std::to_string(test.Milliseconds[2]));
    EXPECT_EQ(Window().ElapsedTimeText.Text(), test.Elapsed);
    EXPECT_EQ(Window().TotalInstructionsText.Text(), test.Total);
    EXPECT_EQ(Window().InstPerSecText.Text(), test.PerSecond);
  }
  EXPECT_EQ(Window().ProfileFrame.Caption(), Record().ProgramName);
  EXPECT_EQ(Window().Caption(), "Profile data for Pid " + std::to_string(Pid));
  EXPECT_EQ(Window().UtilProfileFrm->Caption(),
            "Profile charts for Pid " + std::to_string(Pid) + ": " + Record().ProgramName);
}

// Run time is cut to whole seconds here, not rounded as the elapsed total is: 2999 ms charts as 2
// and 3000 ms as 3.
TEST_F(PpProfileWindow, ChartsTheListsRowsWithRunTimeInWholeSeconds) {
  SetCounters(16, {12, 1, 3}, {0, 2999, 3000});
  PressProfile();
  UtilProfileForm& charts = *Window().UtilProfileFrm;
  for (const BarChart* chart : {&charts.UsageChart, &charts.InstChart, &charts.TimeChart})
    EXPECT_EQ(ChartLabels(*chart), Names());
  // The chart takes the rounded figure of the list, 6.2, and not the exact 6.25.
  EXPECT_EQ(ChartValues(charts.UsageChart), (std::vector<double>{75, 6.2, 18.8}));
  EXPECT_EQ(ChartValues(charts.InstChart), (std::vector<double>{12, 1, 3}));
  EXPECT_EQ(ChartValues(charts.TimeChart), (std::vector<double>{0, 2, 3}));

  // Green bars labelled to two decimals on white; the axis maximum stays 100 when scaled.
  struct Expected {
    const BarChart& Chart;
    bool AutoScale;
    int MajorDivs;
  };
  for (const Expected& expected : {Expected{charts.UsageChart, false, 5}, Expected{charts.InstChart, true, 10},
                                   Expected{charts.TimeChart, true, 50}}) {
    const BarChartSetUp& setUp = expected.Chart.SetUp;
    EXPECT_EQ(setUp.AutoScale, expected.AutoScale);
    EXPECT_EQ(setUp.MaxVal, 100);
    EXPECT_EQ(setUp.MajorDivs, expected.MajorDivs);
    EXPECT_EQ(setUp.Colour, 0x00FF00u);
    EXPECT_TRUE(setUp.TopLabel);
    EXPECT_EQ(setUp.TopLabelStyle, "0.00");
    EXPECT_EQ(setUp.Background, std::optional<uint32_t>(0xFFFFFF));
  }

  // The tabs show one chart at a time.
  charts.TabStrip1.SelectTab(3);
  // Tabs count from 1 and charts from 0, so tab 3 is chart 2.
  EXPECT_EQ(charts.CurrentChart, 2);
  EXPECT_TRUE(charts.ChartBox[2].Visible());
  EXPECT_FALSE(charts.ChartBox[0].Visible());
  charts.TabStrip1.SelectTab(1);
  EXPECT_TRUE(charts.ChartBox[0].Visible());
  EXPECT_FALSE(charts.ChartBox[2].Visible());
}

// ALPHA has run nothing, so its row is left out until the box is ticked; the other two still add
// up to the burst, 13 + 3 = 16.
TEST_F(PpProfileWindow, ListsUnusedRoutinesOnlyWhenAsked) {
  SetCounters(16, {13, 0, 3}, {0, 0, 0});
  PressProfile();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main", Sim.ProcessTable[Record().ParentIndex].Subroutines[Beta].Name}));
  // The tick alone must rebuild both the list and the charts; no new display is asked for.
  Window().ShowUnusedFunCheck.SetValue(1);
  ASSERT_EQ(List().Count(), 3);
  EXPECT_EQ(Column(List(), "INSTCOUNT"), (std::vector<std::string>{"13", "0", "3"}));
  EXPECT_EQ(Column(List(), "USAGE")[1], " 0");
  EXPECT_EQ(ChartLabels(Window().UtilProfileFrm->UsageChart), Names());
}

// Each display adds the time since EnterTime to the routine and then moves EnterTime to now. The
// first gives 100 + 300 = 400 and the second 400 + 200 = 600; with EnterTime left in place the
// second would add 500 and show 900.
TEST_F(PpProfileWindow, ADisplayInsideARunningRoutineCountsItsTimeOnce) {
  SetCounters(16, {12, 1, 3}, {0, 0, 100});
  ProcessRecord& process = Record();
  process.ProcessState = ProcessStates::Running;
  // Depth 1 with BETA in that stack slot makes BETA the routine now being timed.
  process.RoutineDepth = 1;
  process.RoutineStack[1] = static_cast<int16_t>(Beta);
  process.Subroutines[Beta].EnterTime = Sim.UpTimeTicks;
  Platform.Advance(300);
  PressProfile();
  EXPECT_EQ(Column(List(), "INSUBTIME")[2], "400");
  Platform.Advance(200);
  PressProfile();
  EXPECT_EQ(Column(List(), "INSUBTIME")[2], "600");
  EXPECT_EQ(process.Subroutines[Beta].EnterTime, Sim.UpTimeTicks);
  // Main, not running, keeps its time.
  EXPECT_EQ(Column(List(), "INSUBTIME")[0], "0");
}

TEST_F(PpProfileWindow, RefreshesAtTheChosenRateUntilTheFinalProfile) {
  SetCounters(16, {12, 1, 3}, {0, 0, 0});
  PressProfile();
  ProgProfileForm& window = Window();
  // The second entry of the rate list stands for 2000 ms, as the interval below confirms.
  window.RefreshRateCombo.SetListIndex(1);
  window.RefreshCheck.SetValue(1);
  EXPECT_TRUE(window.RefreshTimer.Running());
  EXPECT_EQ(window.RefreshTimer.Interval(), 2000);
  SetCounters(16, {10, 1, 5}, {0, 0, 0});
  // One millisecond before the tick the list must still hold the old count.
  Platform.Advance(1999);
  EXPECT_EQ(Column(List(), "INSTCOUNT")[2], "3");
  Platform.Advance(1);
  EXPECT_EQ(Column(List(), "INSTCOUNT")[2], "5");
  EXPECT_EQ(ChartValues(window.UtilProfileFrm->InstChart), (std::vector<double>{10, 1, 5}));

  // The argument true makes this the final display: it sets ProfileFinished and stops the refresh
  // timer.
  window.DisplayProfileInfo(true);
  EXPECT_TRUE(window.ProfileFinished);
  EXPECT_FALSE(window.RefreshTimer.Running());
  window.RefreshCheck.SetValue(0);
  window.RefreshCheck.SetValue(1);
  EXPECT_FALSE(window.RefreshTimer.Running());
  // The final profile stays final, whatever is ticked afterwards.
  window.ShowUnusedFunCheck.SetValue(1);
  window.RefreshCheck.SetValue(0);
  window.RefreshCheck.SetValue(1);
  EXPECT_FALSE(window.RefreshTimer.Running());
  SetCounters(16, {9, 1, 6}, {0, 0, 0});
  // Five of the chosen intervals pass, yet the list keeps 5 although the counter now says 6.
  Platform.Advance(10000);
  EXPECT_EQ(Column(List(), "INSTCOUNT")[2], "5");
}

// The chart rows have to be rebuilt on each refresh, labels included: the list grows from one row
// to three while the window is open.
TEST_F(PpProfileWindow, ChartsFollowRoutinesThatJoinTheListDuringRefresh) {
  SetCounters(16, {16, 0, 0}, {0, 0, 0});
  PressProfile();
  UtilProfileForm& charts = *Window().UtilProfileFrm;
  EXPECT_EQ(ChartLabels(charts.TimeChart), (std::vector<std::string>{"Main"}));
  Window().RefreshCheck.SetValue(1);
  SetCounters(16, {12, 1, 3}, {0, 1000, 4000});
  // No rate was chosen, so this relies on the initial interval bringing a tick within one second.
  Platform.Advance(1000);
  ASSERT_EQ(List().Count(), 3);
  for (const BarChart* chart : {&charts.UsageChart, &charts.InstChart, &charts.TimeChart})
    EXPECT_EQ(ChartLabels(*chart), Names());
  EXPECT_EQ(ChartValues(charts.TimeChart), (std::vector<double>{0, 1, 4}));
  // REFRESH reads the list again.
  Window().ShowUnusedFunCheck.SetValue(0);
  charts.RefreshCommand.RaiseClick();
  EXPECT_EQ(ChartValues(charts.UsageChart), (std::vector<double>{75, 6.2, 18.8}));
}

TEST_F(PpProfileWindow, ClosingHidesUntilTheFinalProfileThenDestroysBothWindows) {
  // CLOSE and the close box alike.
  const std::array<std::function<void(ProgProfileForm&)>, 2> closes{
      [](ProgProfileForm& window) { window.CloseCommand.RaiseClick(); },
      [](ProgProfileForm& window) { window.QueryClose(); }};
  for (const auto& close : closes) {
    // The first pass ends with the window destroyed, so the second needs a new one for the same
    // process.
    if (!Record().ProfileWindow) Sim.ProfileFrms.Create(Pid);
    const int windows = Sim.ProfileFrms.Count();
    SetCounters(16, {12, 1, 3}, {0, 0, 0});
    PressProfile();
    close(Window());
    // Before the final profile, closing only hides: the window can still be read and the count is
    // unchanged.
    EXPECT_FALSE(Window().Visible());
    EXPECT_EQ(Sim.ProfileFrms.Count(), windows);

    Window().DisplayProfileInfo(true);
    Window().Show();
    Window().GraphicalCommand.RaiseClick();
    EXPECT_TRUE(Window().UtilProfileFrm->Visible());
    EXPECT_EQ(Platform.Foreground, Window().UtilProfileFrm.get());
    // This destroys the window whose reference the closure holds, so from here on only the
    // record's pointer may be looked at, not Window().
    close(Window());
    EXPECT_EQ(Sim.ProfileFrms.Count(), windows - 1);
    EXPECT_EQ(Record().ProfileWindow, nullptr);
    // The chart window was in front; the platform must not be left pointing at it after it is
    // gone.
    EXPECT_EQ(Platform.Foreground, nullptr);
  }
}

TEST_F(PpProfileWindow, AProfiledProgramEndsAndShowsItsFinalProfile) {
  Start();
  ASSERT_TRUE(RunLongToTheEnd());
  // Kept as a pointer of its own, because the record's ProfileWindow moves to another window
  // further down.
  ProgProfileForm* window = Record().ProfileWindow;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Visible());
  EXPECT_TRUE(window->ProfileFinished);
  EXPECT_EQ(Platform.Foreground, window);
  const std::vector<RoutineProfile>& names = Sim.ProcessTable[Record().ParentIndex].Subroutines;
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main", names[Alpha].Name, names[Beta].Name}));
  EXPECT_EQ(Column(List(), "CALLCOUNT"), (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(window->TotalInstructionsText.Text(), std::to_string(Record().BurstTicks));
  const std::vector<std::string> finalList = Column(List(), "INSTCOUNT");

  // A new profiled process in the ended one's record gets a window of its own; the ended
  // process's window keeps its final figures.
  ProcessRecord& reused = Record();
  // Clears the counters the finished window was filled from, so that rereading them would show.
  for (RoutineProfile& routine : reused.Subroutines) routine.InstructionCount = 0;
  reused.Subroutines[Beta].InstructionCount = 7;
  reused.ProcessState = ProcessStates::Ready;
  ProgProfileForm& next = Sim.ProfileFrms.Create(Pid);
  EXPECT_NE(&next, window);
  EXPECT_EQ(reused.ProfileWindow, &next);
  next.DisplayProfileInfo();
  // Names() now reads the new window. Main has no instructions here and is left out like any other
  // unused routine.
  EXPECT_EQ(Names(), (std::vector<std::string>{names[Beta].Name}));
  // Ticking and unticking makes the old window list its rows twice; they must come from its own
  // final figures, not from the reused record.
  window->ShowUnusedFunCheck.SetValue(1);
  window->ShowUnusedFunCheck.SetValue(0);
  EXPECT_EQ(Column(window->ProfileInfoListView, "INSTCOUNT"), finalList);
  EXPECT_EQ(Sim.ProfileFrms.Count(), 2);
}

}  // namespace
}  // namespace pentavore
