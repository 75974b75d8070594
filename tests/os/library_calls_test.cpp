// Library subroutines a running process calls: linked on the first call, the library found
// in memory or loaded from its file, its data page shared, and every failure ending the
// caller with its numbered error.

#include <cstdlib>
#include <tuple>
#include <utility>

#include "cache/inst_cache_form.h"
#include "memory/memory_page_form.h"
#include "memory/page_table_form.h"
#include "os/library_calls_fixture.h"

namespace pentavore {
namespace {

// TWICE and HELLO are exported; HIDDEN is a routine of the library's own.
const SourceLines kMathsLibrary = {"LIBRARY MATHS",       "VAR K INTEGER", "FUN HIDDEN(X)",   "END FUN = X",
                                   "FUN TWICE(X) EXPORT", "K = 2",         "END FUN = X * K", "SUB HELLO EXPORT",
                                   "WRITE(\"hi\")",       "END SUB",       "END"};

const SourceLines kTwiceCaller = {"PROGRAM P", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "WRITE(TWICE(21))", "END"};

class LibraryCalls : public LibraryCallSession {
 protected:
  const ProcessRecord& Record(int16_t Pid) const { return Sim.ProcessTable[Pid]; }
  bool ConsoleShows(const std::string& Text) {
    return RunUntil([&] { return Console() == Text || OS.StopOS; }, 2000) && Console() == Text;
  }
  // The session ran to its end with the caller killed after the critical box of error
  // Number, whose text starts with Text.
  void ExpectCallerEndedBy(int16_t Pid, int16_t Number, const std::string& Text) {
    ASSERT_TRUE(RunToTheEnd(2000));
    const std::string title = "Error " + std::to_string(Number) + " - CPU 0: IO Error";
    const auto box = std::find_if(Platform.Boxes.begin(), Platform.Boxes.end(), [&](const Notice& notice) {
      return notice.Title == title && notice.Style == MessageStyle::Critical && notice.Text.rfind(Text, 0) == 0;
    });
    EXPECT_NE(box, Platform.Boxes.end()) << Platform.LastNotice().Title << ": " << Platform.LastNotice().Text;
    EXPECT_GE(LogLineAt(Named("P1", Pid) + "  killed"), 0);
    EXPECT_EQ(Console(), "");
  }
};

TEST_F(LibraryCalls, TheFirstCallLoadsTheLibraryAndEachSubroutineIsLinkedOnce) {
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  const int16_t pid = StartProcessOf({"PROGRAM P", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN",
                                      "SUB HELLO FROM \"MATHS\" LIB END SUB", "WRITE(TWICE(21))",
                                      "WRITE(TWICE(5))", "HELLO", "END"});
  ASSERT_TRUE(ConsoleShows("4210"));
  const int16_t library = ProgramNamed("MATHS");
  ASSERT_NE(library, -1);
  const std::string loaded = Named("P1", pid) + " MATHS library successfully loaded";
  const int loadLine = LogLineAt(loaded);
  EXPECT_GE(loadLine, 0);
  EXPECT_EQ(LogLineAt(loaded, loadLine + 1), -1) << "loaded once";
  EXPECT_EQ(Record(library).LibraryUserCount, 1);
  EXPECT_TRUE(Record(library).AttachedByOS);
  EXPECT_EQ(PagesShown(pid), "2") << "the second call maps no further page";
  EXPECT_EQ(Record(pid).LibraryNesting, -1) << "both calls have returned";
  EXPECT_EQ(Record(pid).LibraryCallBases.at(0), Record(library).BaseAddress);

  ASSERT_TRUE(ConsoleShows("4210hi"));
  EXPECT_EQ(Record(library).LibraryUserCount, 2) << "a second subroutine counts its process again";
  EXPECT_EQ(PagesShown(pid), "3");
  ASSERT_EQ(Record(pid).LibraryRefs.size(), 2u);
  EXPECT_EQ(Record(pid).LibraryRefs[1].SubroutineName, "HELLO/0");

  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(ProgramNamed("MATHS"), -1) << "the library goes with its last user";
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
}

TEST_F(LibraryCalls, ALibraryOnlyInTheLibraryFolderLoadsFromThereWithoutANotice) {
  WriteLibraryFile("Library/MATHS.lib", kMathsLibrary);
  const int16_t pid = StartProcessOf(kTwiceCaller);
  ASSERT_TRUE(RunToTheEnd(2000));
  EXPECT_EQ(Console(), "42");
  EXPECT_GE(LogLineAt(Named("P1", pid) + " MATHS library successfully loaded"), 0);
  EXPECT_EQ(LogLineAt(Named("P1", pid) + " MATHS library not in memory"), -1);
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
}

TEST_F(LibraryCalls, ALibraryAlreadyInMemoryIsUsedWithoutItsFile) {
  const int16_t library = CompileAndLoad(kMathsLibrary);
  const int16_t pid = StartProcessOf(kTwiceCaller);
  ASSERT_TRUE(ConsoleShows("42"));
  EXPECT_EQ(Record(library).LibraryUserCount, 1);
  EXPECT_EQ(Record(pid).LibraryRefs.at(0).LibraryPid, library);
  EXPECT_EQ(LogLineAt(Named("P1", pid) + " MATHS library successfully loaded"), -1);
}

// The library the OS loads beside the CPU's programs is listed at its own base, not at the
// base of the program the CPU holds, and its row goes with it after its last user.
TEST_F(LibraryCalls, TheLoadedLibraryIsListedAtItsOwnBaseAndItsRowGoesWithIt) {
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  const int16_t caller = StartProcessOf({"PROGRAM P", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "WRITE(TWICE(21))",
                                         "WRITE(TWICE(5))", "END"});
  const ListView& programs = Cpu0.ProgramInfoListView;
  const auto rowNamed = [&](const std::string& Name) {
    for (int row = 0; row < programs.Count(); ++row)
      if (programs.Item(row).Text() == Name) return row;
    return -1;
  };
  ASSERT_TRUE(ConsoleShows("42"));
  const int16_t library = ProgramNamed("MATHS");
  ASSERT_NE(library, -1);
  const int libraryRow = rowNamed("MATHS");
  ASSERT_GE(libraryRow, 0);
  EXPECT_EQ(std::atoi(programs.Cell(libraryRow, "BASEADDRESS").c_str()), Record(library).BaseAddress);
  EXPECT_NE(Record(library).BaseAddress, Record(Record(caller).RootIndex).BaseAddress);

  ASSERT_TRUE(RunToTheEnd(2000));
  EXPECT_EQ(Console(), "4210");
  EXPECT_EQ(ProgramNamed("MATHS"), -1);
  EXPECT_EQ(rowNamed("MATHS"), -1) << "no row is left of the library that went";
  ASSERT_EQ(programs.Count(), 1);
  EXPECT_EQ(programs.Item(0).Text(), "P");
  for (const std::string& item : Cpu0.ProgramListCombo.List()) EXPECT_NE(item, "MATHS");
}

// Two processes of one caller, the second first running once the first has ended: each
// writes its result, and each ends normally.
class LibraryCallsOneAfterTheOther : public LibraryCalls {
 protected:
  std::pair<int16_t, int16_t> RunTwoCallers() {
    CompileAndLoad(kTwiceCaller);
    const int16_t first = CreateProcess("P1");
    const int16_t second = CreateProcess("P2");
    Start();
    EXPECT_TRUE(RunToTheEnd(4000));
    EXPECT_EQ(Console(), "4242");
    EXPECT_GE(LogLineAt(Named("P1", first) + "  terminated normally"), 0);
    EXPECT_GE(LogLineAt(Named("P2", second) + "  terminated normally"), 0);
    EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
    return {first, second};
  }
};

// The person's library has no file to come back from: it stays once its users have gone.
TEST_F(LibraryCallsOneAfterTheOther, ALibraryThePersonLoadedStaysForTheNextCaller) {
  const int16_t library = CompileAndLoad(kMathsLibrary);
  RunTwoCallers();
  EXPECT_EQ(ProgramNamed("MATHS"), library);
  EXPECT_EQ(Record(library).LibraryUserCount, 0);
}

// The library the OS loaded goes with the first caller and comes back from its file.
TEST_F(LibraryCallsOneAfterTheOther, ALibraryTheOSLoadedGoesAndComesBackFromItsFile) {
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  const auto [first, second] = RunTwoCallers();
  const int firstLoad = LogLineAt(Named("P1", first) + " MATHS library successfully loaded");
  EXPECT_GE(firstLoad, 0);
  EXPECT_GT(LogLineAt(Named("P2", second) + " MATHS library successfully loaded"), firstLoad);
  EXPECT_EQ(ProgramNamed("MATHS"), -1);
}

TEST_F(LibraryCalls, AMissingLibraryGives2801) {
  const int16_t pid = StartProcessOf(kTwiceCaller);
  ExpectCallerEndedBy(pid, 2801, "Unable to locate library MATHS");
  EXPECT_GE(LogLineAt(Named("P1", pid) + " MATHS library not in memory"), 0);
}

// A routine of the library that it does not export is not there for its callers; the
// library stays loaded, without a user, so it can still be removed.
TEST_F(LibraryCalls, ASubroutineTheLibraryDoesNotExportGives2802AndCountsNoUser) {
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  const int16_t pid = StartProcessOf({"PROGRAM P", "FUN HIDDEN(X) FROM \"MATHS\" LIB END FUN", "WRITE(HIDDEN(1))", "END"});
  ExpectCallerEndedBy(pid, 2802, "Unable to locate subroutine HIDDEN/1 in library MATHS");
  const int16_t library = ProgramNamed("MATHS");
  ASSERT_NE(library, -1);
  EXPECT_EQ(Record(library).LibraryUserCount, 0);
  EXPECT_FALSE(Record(library).AttachedByOS);
}

TEST_F(LibraryCalls, AFileHoldingAnotherProgramIsNoLibraryOfThatName) {
  SourceLines other = kMathsLibrary;
  other[0] = "LIBRARY OTHER";
  WriteLibraryFile("MATHS.lib", other);
  const int16_t pid = StartProcessOf(kTwiceCaller);
  ExpectCallerEndedBy(pid, 2801, "Unable to locate library MATHS");
  EXPECT_NE(ProgramNamed("OTHER"), -1) << "what was loaded stays, as any loaded library";
}

TEST_F(LibraryCalls, ACorruptLibraryFileGivesItsReadersErrorAndLoadsNothing) {
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  std::string content;
  {
    std::ifstream in(Folder / "MATHS.lib", std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A second, cut-off block after a whole one: not even the whole one may load.
  std::ofstream(Folder / "MATHS.lib", std::ios::binary) << content << content.substr(0, content.size() / 2);
  const int16_t pid = StartProcessOf(kTwiceCaller);
  ASSERT_TRUE(RunToTheEnd(2000));
  EXPECT_EQ(Platform.LastNotice().Title, "Error 3005 - CPU 0: IO Error") << Platform.LastNotice().Text;
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  killed"), 0);
  for (const ProcessRecord& record : Sim.ProcessTable) EXPECT_FALSE(record.InUse && record.IsLibrary);
}

// A caller with ten data pages has no room for the library's page: with every frame in
// use it is refused at once, without swapping anything out; with a frame free, the page
// would be an eleventh.
TEST_F(LibraryCalls, ACallerWithTenPagesAndNoFreeFrameGets2803) {
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  const int16_t pid = StartProcessOf(kTwiceCaller, 10);
  ASSERT_TRUE(RunUntil([&] { return Sim.MemoryFrm->GetFreeMemoryPageCount() == 0 && OS.Running.Count() == 1; }));
  ExpectCallerEndedBy(pid, 2803, "Unable to obtain memory space for process " + std::to_string(pid));
  for (const std::string& line : LogTexts()) EXPECT_EQ(line.find("swapped out"), std::string::npos) << line;
}

TEST_F(LibraryCalls, ACallerWithTenPagesAndAFreeFrameGets4010) {
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  MemoryForm& memory = *Sim.MemoryFrm;
  memory.DemandPagingCheck.SetValue(1);
  memory.DemandPagingCheck.RaiseClick();
  // Two frames are held while the caller comes in, so that eight of its pages do.
  memory.MemorySizeCombo.SetListIndex(1);
  memory.AddCommandClick();
  const int16_t pid = StartProcessOf(kTwiceCaller, 10);
  memory.MemoryBlockCombo.SetListIndex(0);
  memory.RemoveCommandClick();
  ASSERT_EQ(memory.GetFreeMemoryPageCount(), 2);
  ExpectCallerEndedBy(pid, 4010, "Out of memory space");
}

// With no OS to serve it, a library call links nothing: the CPU's own RUN of a caller
// takes no base or address from what the call left on the stack, and the program ends at
// its own HLT, its base register its own for the next RUN.
TEST_F(LibraryCalls, AnOwnRunOfACallerStaysInItsCode) {
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  const int16_t pid = CompileAndLoad(kTwiceCaller);
  ASSERT_NE(pid, -1);
  ListView& programs = Cpu0.ProgramInfoListView;
  int row = 0;
  while (row < programs.Count() && programs.Item(row).Text() != "P") ++row;
  ASSERT_LT(row, programs.Count());
  const int16_t base = Record(pid).BaseAddress;
  for (int run = 0; run < 2; ++run) {
    programs.SetSelectedIndex(row);
    if (programs.ItemClick) programs.ItemClick(row);
    programs.RaiseClick();
    Cpu0.RunCommand.RaiseClick();
    EXPECT_EQ(Cpu0.BaseAddress, base) << "run " << run;
    ASSERT_TRUE(RunUntil([&] { return Cpu0.StopRun; }, 2000));
    EXPECT_TRUE(Cpu0.HaltInstruction) << "run " << run;
    EXPECT_EQ(Cpu0.BaseAddress, base) << "run " << run;
    EXPECT_EQ(Cpu0.Code.GetProgramIndexByBaseAddress(Cpu0.BaseAddress), pid);
  }
  EXPECT_EQ(ProgramNamed("MATHS"), -1) << "nothing was linked";
}

// The library's data is written through a slow memory, so the load waits while the caller
// stands in RUNNING: CPU 0 goes on holding the caller, shows its base and keeps its
// program chosen, whether or not the person suspends the OS meanwhile. A suspended OS
// stays suspended after the load, until RESUME; one not suspended refuses a CLEAR.
class LoadBesideCaller : public LibraryCalls, public ::testing::WithParamInterface<bool> {
 protected:
  bool Loading() const {
    return ProgramNamed("MATHS") != -1 && LogLineAt(Named("P1", Caller) + " MATHS library successfully loaded") < 0;
  }
  // Every process in RUNNING is its CPU's current process.
  void ExpectRunningHeldByTheirCpus(const std::string& When) const {
    for (const QueueEntry& entry : OS.Running.Entries()) {
      const int cpu = std::atoi(entry[kCPUColumn].c_str());
      EXPECT_EQ(Sim.CPUTable[static_cast<size_t>(cpu)].CurrentProcess, entry.Pid) << When;
    }
  }
  int16_t Caller = -1;
};

TEST_P(LoadBesideCaller, TheCallerStaysTheCpusProgramThroughTheLoad) {
  const bool suspendDuringLoad = GetParam();
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  Cpu0.InstCacheFrm->SlowRAMOption.SetValue(true);
  Cpu0.InstCacheFrm->SlowRAMOption.RaiseClick();
  CompileAndLoad(kTwiceCaller);
  const int16_t program = ProgramNamed("P");
  Caller = CreateProcess("P1");
  Start();

  // What CPU 0 shows of the caller just before the load begins.
  std::string baseShown;
  int rowChosen = -1;
  for (int ms = 0; !Loading() && ms < 20000; ++ms) {
    baseShown = Cpu0.BaseRegTextBox.Text();
    rowChosen = Cpu0.ProgramInfoListView.SelectedIndex();
    Platform.Advance(1);
  }
  ASSERT_TRUE(Loading()) << "the library never began to load";
  ASSERT_EQ(OS.Running.Find(Caller), 0);
  for (int ms = 0; Loading() && ms < 20000; ++ms) {
    ExpectRunningHeldByTheirCpus("during the load");
    EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), baseShown);
    EXPECT_EQ(Cpu0.ProgramInfoListView.SelectedIndex(), rowChosen);
    if (::testing::Test::HasFailure()) break;
    if (suspendDuringLoad && ms == 5) OS.Perform(&Platform.Tasks(), [this] { OS.SuspendCommand.RaiseClick(); });
    // The session only stands still for the load: it keeps its queues until it is suspended.
    if (!suspendDuringLoad && ms == 5) {
      OS.Perform(&Platform.Tasks(), [this] { OS.ClearCommand.RaiseClick(); });
      EXPECT_EQ(Platform.LastNotice(), (Notice{"Please first suspend OS and try again", 48}));
    }
    Platform.Advance(1);
  }
  ASSERT_FALSE(Loading());
  EXPECT_EQ(Cpu0.Code.GetProgramIndexByBaseAddress(Cpu0.BaseAddress), program);
  if (suspendDuringLoad) {
    RunCycles(50);
    EXPECT_EQ(OS.SuspendCommand.Caption(), "RESUME");
    EXPECT_FALSE(OS.OSCycleTimer.Enabled()) << "the OS runs on, suspended";
    EXPECT_EQ(Console(), "");
    ExpectRunningHeldByTheirCpus("suspended after the load");
    OS.Perform(&Platform.Tasks(), [this] { OS.SuspendCommand.RaiseClick(); });
  }
  ASSERT_TRUE(RunToTheEnd(20000));
  EXPECT_EQ(Console(), "42");
  EXPECT_GE(LogLineAt(Named("P1", Caller) + " MATHS library successfully loaded"), 0);
  EXPECT_EQ(LogLineAt(Named("P1", Caller) + "  killed"), -1);
}

INSTANTIATE_TEST_SUITE_P(Person, LoadBesideCaller, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "SuspendsDuringTheLoad" : "Waits");
});

// A compilation in the compiler window is under way (reading tokens, or listing the code it
// made) when a process's first call loads its library from the file: the library loads at
// once, the process writes its result and ends, and the compilation ends with the same
// program in its tab as one made with nothing beside it.
class CompileBesideLibraryLoad : public LibraryCalls, public ::testing::WithParamInterface<bool> {
 protected:
  CompilerUserForm& Window = *Sim.CompilerUserFrm;
  bool Listing() const {
    return Window.ProgressTextBox[1]->Text().find("Displaying generated code") != std::string::npos;
  }
  std::vector<std::vector<std::string>> CodeRows() const {
    std::vector<std::vector<std::string>> rows;
    const ListView& list = *Window.CodeListView[1];
    for (int row = 0; row < list.Count(); ++row) rows.push_back(list.Item(row).SubItems);
    return rows;
  }
};

TEST_P(CompileBesideLibraryLoad, TheLibraryLoadsAndTheCompilationKeepsItsProgram) {
  const bool whileListing = GetParam();
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  CompileAndLoad(kTwiceCaller);
  const int16_t pid = CreateProcess("P1");

  // A second tab, its program compiled slowly: every token and listed row waits 300 ms.
  Window.NewCommand.RaiseClick();
  std::string source = "PROGRAM TWO\r\nVAR B INTEGER\r\nB = 2\r\n";
  for (int line = 0; line < 12; ++line) source += "B = B + " + std::to_string(line) + "\r\n";
  source += "WRITE(B)\r\nEND\r\n";
  Window.CurrentSourceBox().SetText(source);
  Sim.Compiler.FastCompile = false;
  Platform.Boxes.clear();
  Platform.Tasks().Start([this] { Window.CompileCommandButton.RaiseClick(); });
  ASSERT_TRUE(Window.CompilingSourceCode);
  if (whileListing) ASSERT_TRUE(RunUntil([&] { return Listing(); }, 20000));
  ASSERT_TRUE(Sim.CompilerWorkspaceBusy);

  Start();
  const std::string loaded = Named("P1", pid) + " MATHS library successfully loaded";
  bool compilingAtLoad = false;
  ASSERT_TRUE(RunUntil([&] {
    if (LogLineAt(loaded) >= 0 && !compilingAtLoad) compilingAtLoad = Window.CompilingSourceCode;
    return OS.StopOS;
  }, 2000));
  EXPECT_TRUE(compilingAtLoad) << "the library was loaded only after the compilation";
  EXPECT_EQ(Console(), "42");
  EXPECT_GE(LogLineAt(loaded), 0);
  EXPECT_EQ(LogLineAt(Named("P1", pid) + "  killed"), -1);
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Title << ": " << Platform.LastNotice().Text;

  for (int step = 0; step < 100000 && Window.CompilingSourceCode; ++step) Platform.Advance(50);
  ASSERT_FALSE(Window.CompilingSourceCode);
  EXPECT_NE(Window.ProgressTextBox[1]->Text().find("Display completed..."), std::string::npos);
  const std::vector<std::vector<std::string>> rows = CodeRows();
  const int16_t codeCount = Sim.Compiler.CodeCount;
  EXPECT_EQ(Sim.Compiler.ProgramName, "TWO");
  Sim.Compiler.FastCompile = true;
  ASSERT_TRUE(Window.CompileCurrentSource());
  EXPECT_EQ(rows, CodeRows()) << "the compilation beside the load made another program";
  EXPECT_EQ(codeCount, Sim.Compiler.CodeCount);
}

INSTANTIATE_TEST_SUITE_P(ReadingTokensAndListing, CompileBesideLibraryLoad, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WhileListing" : "WhileReadingTokens");
                         });

// HELLO writes a text that lies in the library's data page: the caller's copy of that page
// must come through an ALLOCMEM whose block would reach it, and the program's writes to
// every byte of its block, whole.
struct LibraryPageAllocCase {
  int Pages;       // the caller's own data pages; the library's page comes after them
  int16_t Size;    // the block asked for
  std::string Shown;
  int16_t Start;   // where the array's block begins; -1: the array keeps its old block
};

void PrintTo(const LibraryPageAllocCase& c, std::ostream* out) {
  *out << c.Pages << " pages and the library's, " << c.Size << " bytes asked for";
}

class LibraryPageAlloc : public LibraryCalls, public ::testing::WithParamInterface<LibraryPageAllocCase> {
 protected:
  // The OS and the CPU run at their fastest: the program writes its whole block.
  LibraryPageAlloc() {
    OS.SpeedSlider.SetValue(OS.SpeedSlider.Min);
    Cpu0.SpeedSlider.SetValue(Cpu0.SpeedSlider.Min);
  }
  int16_t AddressOfVariable(const std::string& Name) const {
    for (const VariableEntry& variable : Sim.Compiler.VariableTable)
      if (variable.InUse && variable.Name == Name) return variable.Address;
    ADD_FAILURE() << "no variable " << Name;
    return 0;
  }
  // A statement takes a few cycles, and the program writes 300 bytes one by one.
  static constexpr int kLongRun = 60000;
};

TEST_P(LibraryPageAlloc, ABlockNeverCoversTheLibrarysPage) {
  const LibraryPageAllocCase& c = GetParam();
  WriteLibraryFile("MATHS.lib", kMathsLibrary);
  const std::string size = std::to_string(c.Size);
  const int16_t pid = StartProcessOf({"PROGRAM P", "VAR A ARRAY(2) BYTE", "VAR I INTEGER", "VAR R INTEGER",
                                      "SUB HELLO FROM \"MATHS\" LIB END SUB", "HELLO", "R = ALLOCMEM(" + size + ", A)",
                                      "WRITE(R)", "IF R = 0 THEN", "FOR I = 0 TO " + std::to_string(c.Size - 1),
                                      "A(I) = 33", "NEXT", "END IF", "HELLO", "WAIT(1)", "END"},
                                     c.Pages);
  const int16_t descriptor = AddressOfVariable("A");
  RunUntil([&] { return Console() == c.Shown || OS.StopOS; }, kLongRun);
  ASSERT_EQ(Console(), c.Shown);
  const ProcessRecord& process = Record(pid);
  ASSERT_TRUE(process.InUse) << "it waits a second before it ends";
  const int16_t libraryPage = static_cast<int16_t>(c.Pages);
  ASSERT_TRUE(process.DataMemoryWindow->PageTableFrm->Table.Entry(libraryPage).LibraryPage);
  const int16_t start = process.DataMemoryWindow->Memory.ReadMemoryWord(0, descriptor, true);
  if (c.Start >= 0) {
    EXPECT_EQ(start, c.Start);
  } else {
    EXPECT_LT(start, libraryPage * kDataPageSize);
  }
  ASSERT_TRUE(RunToTheEnd(kLongRun));
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
}

// One page and the library's as the second: 300 bytes from the top of the first page would
// reach into it, so the block begins on the third. Nine pages and the library's as the
// tenth: 2300 bytes would reach into it and there is no page after it, so -1.
INSTANTIATE_TEST_SUITE_P(Cases, LibraryPageAlloc,
                         ::testing::Values(LibraryPageAllocCase{1, 300, "hi0hi", 2 * kDataPageSize},
                                           LibraryPageAllocCase{9, 2300, "hi-1hi", -1}),
                         [](const ::testing::TestParamInfo<LibraryPageAllocCase>& info) {
                           return info.index == 0 ? std::string("GrowsPastIt") : std::string("RefusedWithoutRoom");
                         });

// What the caller holds in its registers comes back from a library call as it was: the
// library's routine writes registers of its own, which the caller cannot know. A loop's
// limit, a register variable, a subroutine's local, and the locals of a subroutine that
// calls another one that makes the call, all stand in registers across it, whether the
// routine is linked in when the program is compiled or called through the OS.
struct RegistersAcrossCallCase {
  std::string Name;
  SourceLines Body;  // after the declaration of TWICE
  std::string Shown;
};

void PrintTo(const RegistersAcrossCallCase& c, std::ostream* out) { *out << c.Name; }

// TWICE passes its argument through three locals on its way, so it writes the registers
// from R01 to R06 and reaches whatever the caller holds in the lower ones.
const SourceLines kRegisterHungryMaths = {"LIBRARY MATHS", "FUN TWICE(X) EXPORT", "VAR A INTEGER", "VAR B INTEGER",
                                          "VAR C INTEGER", "A = X", "B = A", "C = B", "END FUN = C * 2", "END"};

const std::vector<RegistersAcrossCallCase> kRegistersAcrossCall = {
    {"ForLoop", {"FOR I = 1 TO 3", "WRITE(TWICE(I))", "NEXT"}, "246"},
    {"RegVar", {"REGVAR N INTEGER", "N = 5", "WRITE(TWICE(1))", "WRITE(N)"}, "25"},
    {"SubLocal", {"SUB SHOW", "VAR L INTEGER", "L = 5", "WRITE(TWICE(1))", "WRITE(L)", "END SUB", "SHOW"}, "25"},
    // A subroutine's caller saves what it knows the subroutine writes: that must take in
    // whatever the library may write, even where the subroutine's code comes later.
    {"LocalsAcrossASubThatCallsIt",
     {"SUB SHOW", "VAR A INTEGER", "VAR B INTEGER", "VAR C INTEGER", "VAR D INTEGER", "A = 1", "B = 2", "C = 3",
      "D = 4", "SPOIL", "WRITE(A + B + C + D)", "END SUB", "SUB SPOIL", "WRITE(TWICE(1))", "END SUB", "SHOW"},
     "210"},
};

class RegistersAcrossLibraryCall : public LibraryCalls,
                                   public ::testing::WithParamInterface<std::tuple<bool, RegistersAcrossCallCase>> {};

TEST_P(RegistersAcrossLibraryCall, TheCallerKeepsWhatItHeld) {
  const auto& [linkedIn, c] = GetParam();
  WriteLibraryFile("Library/MATHS.lib", kRegisterHungryMaths);
  SourceLines caller{"PROGRAM P",
                     std::string("FUN TWICE(X) FROM \"MATHS\" ") + (linkedIn ? "STATIC " : "") + "LIB END FUN"};
  caller.insert(caller.end(), c.Body.begin(), c.Body.end());
  caller.push_back("END");
  const int16_t pid = StartProcessOf(caller);
  ASSERT_TRUE(RunToTheEnd(2000)) << Console();
  EXPECT_EQ(Console(), c.Shown);
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  terminated normally"), 0);
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistersAcrossLibraryCall,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kRegistersAcrossCall)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, RegistersAcrossCallCase>>& info) {
                           return (std::get<0>(info.param) ? "Static" : "Dynamic") + std::get<1>(info.param).Name;
                         });

// Names that would lead out of the two library folders are never made into paths: the
// library is not in memory, whatever files there are. The language refuses such names, so
// the caller writes them into its data memory itself.
class UnsafeLibraryNames : public LibraryCalls, public ::testing::WithParamInterface<std::string> {
 protected:
  // Typed string cell Text at Address: tag 3, the characters and a closing 0.
  static void StringCell(std::vector<std::string>& Code, int Address, const std::string& Text) {
    std::vector<int> bytes{3};
    for (const char c : Text) bytes.push_back(static_cast<unsigned char>(c));
    bytes.push_back(0);
    for (size_t i = 0; i < bytes.size(); ++i) {
      Code.push_back("MOV #" + std::to_string(bytes[i]) + ", R01");
      Code.push_back("STB R01, " + std::to_string(Address + static_cast<int>(i)));
    }
  }
};

TEST_P(UnsafeLibraryNames, AreNotInMemoryAndGive2801) {
  const std::string name = GetParam();
  std::filesystem::create_directories(Folder / "a");
  std::vector<std::string> code{"MSF"};
  StringCell(code, 20, name);
  StringCell(code, 60, "TWICE/1");
  code.insert(code.end(), {"PSH #20", "PSH #60", "SWI 16", "HLT"});
  const int16_t program = CreateProgram(Cpu0, "A", 0);
  for (const std::string& line : code) AppendCode(Cpu0, {line});
  ASSERT_NE(program, -1);
  const int16_t pid = CreateProcess("P1");
  Start();
  ExpectCallerEndedBy(pid, 2801, "Unable to locate library " + name);
  EXPECT_GE(LogLineAt(Named("P1", pid) + " " + name + " library not in memory"), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeLibraryNames, ::testing::Values("../x", "a/b", ""),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace pentavore
