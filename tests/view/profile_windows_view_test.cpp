// A process's routine profile as a person sees it: the list with its totals, and the
// charts window that GRAPHICAL VIEW... brings forward.

#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/monitor/profile_windows.h"
#include "os/monitor/prog_profile_form.h"
#include "os/monitor/util_profile_form.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Feeds made-up counters to the profile window and follows them into its list, its elapsed time
// and the two charts. ProfiledProgram writes the figures straight into a process record, so no
// program has to run and the expected numbers are exact. The test then creates the profile form,
// opens the charts from it and closes both through the profile form's own button.
class ProfileWindowsViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;

  // A program whose record holds the counters of a finished run of three routines.
  int16_t ProfiledProgram() {
    Simulator& sim = App->Sim();
    const int16_t pid = CreateProgram(*sim.Cpu(0), "SORTER", 0);
    AppendCode(*sim.Cpu(0), {"NOP", "RET"});
    ProcessRecord& record = sim.ProcessTable[pid];
    // The record is its own parent, so a lookup through ParentIndex comes back to it and its
    // routines.
    record.ParentIndex = pid;
    record.ProfilingOn = true;
    // Equals the sum of the instruction counts below, 50 + 25 + 5, so each routine's share can be
    // worked out from either.
    record.BurstTicks = 80;
    record.Subroutines = {
        RoutineProfile{.Profiled = true, .Name = "Main", .CallCount = 1, .TimeInRoutine = 1200, .InstructionCount = 50},
        RoutineProfile{.Profiled = true, .Name = "SORT", .CallCount = 4, .TimeInRoutine = 2999, .InstructionCount = 25},
        RoutineProfile{.Profiled = true, .Name = "SWAP", .CallCount = 9, .TimeInRoutine = 600, .InstructionCount = 5}};
    return pid;
  }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsAProfileAndItsCharts() {
    const int16_t pid = ProfiledProgram();
    ProgProfileForm& profile = App->Sim().ProfileFrms.Create(pid);
    profile.DisplayProfileInfo(true);
    FormWindow* window = ShownWindow(*App, profile);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Profile data for Pid %1").arg(pid));
    auto* list = WidgetOf<QTreeWidget>(*window, profile.ProfileInfoListView);
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(1)->text(0), QString("SORT"));
    // SORT has 25 of the 80 instructions, 31.25 percent, shown with one decimal as 31.2; SWAP has
    // 5 of 80, 6.25 percent, shown as 6.2.
    QCOMPARE(list->topLevelItem(1)->text(3), QString(" 31.2"));
    QCOMPARE(list->topLevelItem(2)->text(3), QString(" 6.2"));
    QCOMPARE(QString::fromStdString(profile.ElapsedTimeText.Text()), QString(" 5"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("profile_data.png")));

    profile.GraphicalCommand.RaiseClick();
    UtilProfileForm& charts = *profile.UtilProfileFrm;
    FormWindow* chartsWindow = ShownWindow(*App, charts);
    QVERIFY(chartsWindow);
    QCOMPARE(chartsWindow->windowTitle(), QString("Profile charts for Pid %1: SORTER").arg(pid));
    std::vector<double> seconds;
    for (const BarChartRow& row : charts.TimeChart.Rows) seconds.push_back(row.Value);
    // The bars drop the fraction of a second: 1200, 2999 and 600 milliseconds give 1, 2 and 0. The
    // elapsed time above is not their sum of 3: the full times add up to 4799, and it reads 5.
    QCOMPARE(seconds, (std::vector<double>{1, 2, 0}));
    QCOMPARE(charts.UsageChart.Rows.size(), size_t{3});
    QCOMPARE(charts.UsageChart.Rows[1].Label, std::string("SORT"));
    QVERIFY(SaveWidgetPicture(*chartsWindow, ScreenshotPath("profile_charts.png")));

    // CLOSE after the final profile takes both windows away.
    profile.CloseCommand.RaiseClick();
    QCOMPARE(App->Sim().ProfileFrms.Count(), 0);
    // Runs the event loop briefly, so that events the closing has queued can be handled while App
    // still exists.
    QTest::qWait(50);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(ProfileWindowsViewTests)

}  // namespace pentavore

#include "profile_windows_view_test.moc"
