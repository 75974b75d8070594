// The shared libraries view: the loaded libraries with their users, UNLOAD, the refresh,
// and the two options the OS reads.

#include "memory/page_swapping.h"
#include "os/monitor/shared_lib_form.h"
#include "os/os_session_fixture.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

// The fixture writes library records and references straight into the process table instead of
// running a linker, then works the window's controls and reads back its lists and the table. A
// test loads its libraries and users first, then opens, refreshes or clicks the window so that its
// lists are made from them.
class SlSharedLibs : public OSSession {
 protected:
  SlSharedLibs() : Libs(Sim.SharedLibWindow()) {}

  // A library loaded into Cpu's memory that Users processes use; its pid.
  int16_t LoadLibrary(SimForm& Cpu, const std::string& Name, int16_t Base, int16_t Users) {
    // A library here is an ordinary one-instruction program whose record is then flagged. Users is
    // only a number written to the record: it adds no references, so a test that needs both must
    // set them to agree.
    const int16_t pid = CreateProgram(Cpu, Name, Base);
    AppendCode(Cpu, {"RET"});
    ProcessRecord& record = Sim.ProcessTable[pid];
    record.IsLibrary = -1;
    record.LibraryUserCount = Users;
    return pid;
  }
  // A process of a program named Program that has linked routines of the libraries named.
  int16_t UserOf(const std::string& Program, int16_t Base, std::initializer_list<std::string> Libraries) {
    LoadLoopProgram(Program, Base);
    const int16_t pid = CreateProcess("P");
    // Only the name is filled in, and the library's LibraryUserCount is left as it was.
    for (const std::string& library : Libraries) Sim.ProcessTable[pid].LibraryRefs.emplace_back().LibraryName = library;
    return pid;
  }
  std::vector<std::string> LibraryRows() const {
    std::vector<std::string> rows;
    // Joins the name and the user count, so LIBB with two users reads "LIBB 2".
    for (const ListItem& item : Libs.LibraryListView.ListItems()) rows.push_back(item.Text() + " " + item.SubItems[1]);
    return rows;
  }
  std::string SelectedRow() const {
    const int row = Libs.LibraryListView.SelectedIndex();
    // A negative index means no selection and must not reach Item.
    return row < 0 ? "(none)" : Libs.LibraryListView.Item(row).Text();
  }
  void ClickRow(int Row) {
    // The selection is set before the click is raised, so the click's handler finds the row
    // already selected.
    Libs.LibraryListView.SetSelectedIndex(Row);
    Libs.LibraryListView.ItemClick(Row);
  }
  // Asks the process table rather than the window, so a list not yet rebuilt cannot mislead a
  // test.
  bool Loaded(int16_t Pid) const { return IsValidPid(Sim.ProcessTable, Pid); }

  SharedLibForm& Libs;
};

TEST_F(SlSharedLibs, ViewLibrariesShowsTheWindowEmptyWithoutLibraries) {
  // A process without references exists, so the empty users list below is not due to an empty
  // process table.
  UserOf("APP", 0, {});
  EXPECT_TRUE(OS.LibraryCommand.Enabled());
  EXPECT_FALSE(Libs.Visible());
  OS.LibraryCommand.RaiseClick();
  EXPECT_TRUE(Libs.Visible());
  EXPECT_EQ(Platform.Foreground, &Libs);
  EXPECT_TRUE(LibraryRows().empty());
  EXPECT_EQ(Libs.ProcessesList.ListCount(), 0);
  EXPECT_FALSE(Libs.UnloadCommand.Enabled());
  EXPECT_EQ(Libs.FrequencyCombo.Text(), "0");
  EXPECT_FALSE(Libs.NoAutoUnloadCheck.Ticked());
  EXPECT_FALSE(Libs.DoNotSwapOutCheck.Ticked());
}

TEST_F(SlSharedLibs, TheLastLibraryIsSelectedAndUnloadOnlyTakesAnUnusedOne) {
  const int16_t a = LoadLibrary(Cpu0, "LIBA", 200, 0);
  const int16_t b = LoadLibrary(Cpu0, "LIBB", 300, 2);
  UserOf("APP", 0, {"LIBB"});
  UserOf("BOTH", 100, {"LIBA", "LIBB"});
  OS.LibraryCommand.RaiseClick();
  EXPECT_EQ(LibraryRows(), (std::vector<std::string>{"LIBA 0", "LIBB 2"}));
  EXPECT_EQ(Libs.LibraryListView.Item(0).Tag, std::to_string(a));
  EXPECT_EQ(SelectedRow(), "LIBB");
  EXPECT_FALSE(Libs.UnloadCommand.Enabled());
  // BOTH refers to two libraries but is listed once, and it comes before APP although it was
  // created later.
  const std::vector<std::string> users{"BOTH", "APP"};
  EXPECT_EQ(Libs.ProcessesList.List(), users) << "users of both, each once";

  ClickRow(0);
  EXPECT_TRUE(Libs.UnloadCommand.Enabled());
  // The users are those of all the libraries, not of the selected one: APP uses only LIBB, yet it
  // stays listed with LIBA selected.
  EXPECT_EQ(Libs.ProcessesList.List(), users);

  // A process linked LIBA since the list was made: UNLOAD looks again and leaves it.
  Sim.ProcessTable[a].LibraryUserCount = 1;
  Libs.UnloadCommand.RaiseClick();
  EXPECT_TRUE(Loaded(a));
  // The refused UNLOAD still rebuilds the list, which now shows the count of 1 that stopped it.
  EXPECT_EQ(LibraryRows(), (std::vector<std::string>{"LIBA 1", "LIBB 2"}));

  Sim.ProcessTable[a].LibraryUserCount = 0;
  ClickRow(0);
  Libs.UnloadCommand.RaiseClick();
  EXPECT_FALSE(Loaded(a));
  EXPECT_TRUE(Loaded(b));
  EXPECT_EQ(LibraryRows(), std::vector<std::string>{"LIBB 2"}) << "rebuilt at once";
  for (int row = 0; row < Cpu0.ProgramInfoListView.Count(); ++row)
    EXPECT_NE(Cpu0.ProgramInfoListView.Item(row).Text(), "LIBA");

  // UNLOAD must also cope with no row being selected.
  Libs.LibraryListView.SetSelectedIndex(-1);
  Libs.UnloadCommand.RaiseClick();
  EXPECT_TRUE(Loaded(b));
}

TEST_F(SlSharedLibs, UntickingDoNotAutoUnloadRemovesEveryUnusedLibrary) {
  const int16_t a = LoadLibrary(Cpu0, "LIBA", 200, 0);
  const int16_t b = LoadLibrary(Cpu0, "LIBB", 300, 1);
  const int16_t c = LoadLibrary(Cpu0, "LIBC", 400, 0);
  // The box starts unticked, so it has to be ticked first for the unticking to be a change. With
  // counts of 0, 1 and 0, that change takes LIBA and LIBC and leaves LIBB.
  Libs.NoAutoUnloadCheck.SetValue(1);
  EXPECT_TRUE(Loaded(a) && Loaded(c)) << "ticking changes nothing";
  Libs.NoAutoUnloadCheck.SetValue(0);
  EXPECT_FALSE(Loaded(a));
  EXPECT_TRUE(Loaded(b));
  EXPECT_FALSE(Loaded(c));
  EXPECT_EQ(LibraryRows(), std::vector<std::string>{"LIBB 1"});
}

// The OS lets a library it attached go with its last user only while the box is unticked.
TEST_F(SlSharedLibs, DoNotAutoUnloadKeepsALibraryItsLastUserLeaves) {
  // The count of 1 stands for the single reference given to P1 below, so P1's end brings it to 0.
  const int16_t library = LoadLibrary(Cpu0, "LIBA", 200, 1);
  Sim.ProcessTable[library].AttachedByOS = true;
  LoadProgram("A", 0, {"NOP", "HLT"});
  const int16_t pid = CreateProcess("P1");
  Sim.ProcessTable[pid].LibraryRefs.push_back({.LibraryName = "LIBA", .LibraryPid = library});
  Libs.NoAutoUnloadCheck.SetValue(1);
  Start();
  ASSERT_TRUE(RunToTheEnd());
  ASSERT_TRUE(Loaded(library));
  EXPECT_EQ(Sim.ProcessTable[library].LibraryUserCount, 0);
  // The OS changed the count during the session, so the list is refreshed by hand before it is
  // read.
  Libs.RefreshCommand.RaiseClick();
  EXPECT_EQ(LibraryRows(), std::vector<std::string>{"LIBA 0"});
  EXPECT_TRUE(Libs.UnloadCommand.Enabled());
  Libs.NoAutoUnloadCheck.SetValue(0);
  EXPECT_FALSE(Loaded(library));
}

// CPUs 0 and 1 share memory; CPU 2 has its own, and its library goes through its own window.
TEST_F(SlSharedLibs, ALibraryOfALooselyCoupledCpuGoesThroughItsOwnWindow) {
  SimForm& cpu1 = *Sim.StartCpu();
  // The coupling chosen on CPU 0 applies to the next CPU started: CPU 2 starts loosely coupled,
  // and the option then goes back to tight.
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu2 = *Sim.StartCpu();
  Cpu0.CouplingTightOption.SetValue(true);
  ASSERT_EQ(Sim.CPUTable[2].LooselyCoupled, 1);
  (void)cpu1;
  for (const bool byUnload : {true, false}) {
    const int16_t library = LoadLibrary(cpu2, "OWN", 200, 0);
    ASSERT_EQ(Sim.ProcessTable[library].OwnerCPU, 2);
    // The second round loads the same name at the same base, so a count of 1 also shows that the
    // first round left nothing behind.
    ASSERT_EQ(cpu2.ProgramInfoListView.Count(), 1);
    if (byUnload) {
      // The library was loaded after the window's list was made; the refresh brings it in and
      // selects it for UNLOAD.
      Libs.RefreshCommand.RaiseClick();
      ASSERT_EQ(SelectedRow(), "OWN");
      Libs.UnloadCommand.RaiseClick();
    } else {
      Libs.NoAutoUnloadCheck.SetValue(1);
      Libs.NoAutoUnloadCheck.SetValue(0);
    }
    EXPECT_FALSE(Loaded(library)) << byUnload;
    EXPECT_EQ(cpu2.ProgramInfoListView.Count(), 0) << "its code is out of CPU 2's memory";
    EXPECT_EQ(cpu2.MemoryListView.Count(), 0);
  }
}

TEST_F(SlSharedLibs, TheFrequencyRefreshesTheListPeriodically) {
  OS.LibraryCommand.RaiseClick();
  // Entry 4 is 10 seconds, counted from this choice: 9990 ms pass without a refresh, and the next
  // 10 ms complete the period.
  Libs.FrequencyCombo.SetListIndex(4);
  EXPECT_EQ(Libs.FrequencyCombo.Text(), "10");
  LoadLibrary(Cpu0, "LIBA", 200, 0);
  Platform.Advance(9990);
  EXPECT_TRUE(LibraryRows().empty());
  Platform.Advance(10);
  EXPECT_EQ(LibraryRows(), std::vector<std::string>{"LIBA 0"});

  Libs.FrequencyCombo.SetListIndex(0);
  LoadLibrary(Cpu0, "LIBB", 300, 0);
  // Three of the former 10-second periods pass, and LIBB still does not appear.
  Platform.Advance(30000);
  EXPECT_EQ(LibraryRows(), std::vector<std::string>{"LIBA 0"}) << "0 stops the refresh";
  EXPECT_FALSE(Libs.RefreshTimer.Enabled());
}

TEST_F(SlSharedLibs, DoNotSwapOutKeepsEveryLibraryPageIn) {
  const int16_t library = LoadLibrary(Cpu0, "LIBA", 200, 0);
  PageSwapping swapping(Sim, OS);
  // The library has no users, so nothing but the box can keep its page in; ticking it changes the
  // answer for the same page.
  EXPECT_FALSE(swapping.IsNoSwapLibraryPage(library)) << "no running user";
  Libs.DoNotSwapOutCheck.SetValue(1);
  EXPECT_TRUE(swapping.IsNoSwapLibraryPage(library));
}

}  // namespace
}  // namespace pentavore
