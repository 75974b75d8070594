// A program loaded while code memory is full makes room by swapping another program out:
// never one whose code a process stands in or has linked, and a library that did leave
// memory is never called where it used to be.

#include "compiler/window/compiler_user_form.h"
#include "os/library_calls_fixture.h"

namespace pentavore {
namespace {

// SLOW waits a second before it answers, so its caller stays inside it for a while.
const SourceLines kSlowLibrary = {"LIBRARY SLOWLIB", "FUN SLOW(X) EXPORT", "WAIT(1)", "END FUN = X * 2", "END"};

// Works a little before each of its two calls, running on its CPU meanwhile.
const SourceLines kSlowCaller = {"PROGRAM P",      "VAR I INTEGER", "FUN SLOW(X) FROM \"SLOWLIB\" LIB END FUN",
                                 "FOR I = 1 TO 30", "NEXT",          "WRITE(SLOW(21))",
                                 "FOR I = 1 TO 30", "NEXT",          "WRITE(SLOW(21))",
                                 "END"};

const SourceLines kNewProgram = {"PROGRAM NEWP", "WRITE(7)", "END"};

// Runs for a while, writing nothing.
const SourceLines kBusyProgram = {"PROGRAM BUSY", "VAR J INTEGER", "FOR J = 1 TO 40", "NEXT", "END"};

// The person has loaded SLOWLIB and then P.
class LoadWithFullCodeMemory : public LibraryCallSession {
 protected:
  LoadWithFullCodeMemory() {
    Library = CompileAndLoad(kSlowLibrary);
    Program = CompileAndLoad(kSlowCaller);
  }
  // P's code rows fill the code memory to two rows short of full: a program of more rows
  // needs room made for it.
  void FillCodeMemory() {
    const int16_t base = Sim.ProcessTable[Program].BaseAddress;
    while (Cpu0.Code.InstListPtr() < kMaxInstructionRecords - 2)
      EXPECT_TRUE(Cpu0.Code.AddNewInstruction(Program, "NOP", 0, false, 1, base, {.NoLongUpdate = true}));
    Cpu0.Code.BubbleSortInstructionList();
    EXPECT_TRUE(Cpu0.Code.UpdateMemoryInstructions(true));
  }
  // CREATE NEW PROCESS of the program the OS window lists as ProgramName.
  int16_t CreateProcessOf(const std::string& ProgramName, const std::string& Name) {
    ListView& programs = OS.ProgramsListView;
    for (int row = 0; row < programs.Count(); ++row)
      if (programs.Item(row).Text() == ProgramName) programs.SetSelectedIndex(row);
    return CreateProcess(Name);
  }
  // NEWP compiled and LOAD IN MEMORY pressed for CPU 0, as the click starts it; returns once
  // the load has ended.
  void LoadNewProgram() {
    CompilerUserForm& window = *Sim.CompilerUserFrm;
    std::string source;
    for (const std::string& line : kNewProgram) source.append(line).append("\r\n");
    window.CurrentSourceBox().SetText(source);
    ASSERT_TRUE(window.CompileCurrentSource());
    ASSERT_GT(static_cast<int>(Sim.ProcessTable[Library].StoredInstructions.size()), Sim.Compiler.CodeCount)
        << "SLOWLIB has rows enough to make room for NEWP";
    window.CPUXferListCombo.SetListIndex(0);
    Platform.Boxes.clear();
    Platform.Tasks().Start([&window] { window.TransferCommandButton.RaiseClick(); });
    for (int step = 0; step < 10000 && window.LoadingProgram; ++step) Platform.Advance(10);
    ASSERT_FALSE(window.LoadingProgram) << "the load never ended";
  }
  bool Shown(const Notice& Box) const {
    return std::find(Platform.Boxes.begin(), Platform.Boxes.end(), Box) != Platform.Boxes.end();
  }

  int16_t Library = -1;
  int16_t Program = -1;
};

// The moment of the load: P's process inside SLOW, waiting there while another process
// runs on the CPU, or between its two calls, running, with SLOWLIB linked. Neither SLOWLIB
// nor P may leave memory, and no other program is free to: NEWP finds no space, and P
// writes its own results.
class LoadBesideLibraryUser : public LoadWithFullCodeMemory, public ::testing::WithParamInterface<bool> {};

TEST_P(LoadBesideLibraryUser, NeverSwapsOutCodeTheProcessStandsInOrHasLinked) {
  const bool inside = GetParam();
  if (inside) {
    // At a base of its own, clear of where P's rows grow.
    Sim.CompilerUserFrm->AutoBaseAddressCheck.SetValue(0);
    Sim.CompilerUserFrm->BaseAddressTextBox.SetText("7000");
    CompileAndLoad(kBusyProgram);
    Sim.CompilerUserFrm->AutoBaseAddressCheck.SetValue(1);
  }
  FillCodeMemory();
  const int16_t pid = CreateProcessOf("P", "P1");
  const int16_t busy = inside ? CreateProcessOf("BUSY", "B1") : int16_t{-1};
  Start();
  if (inside)
    ASSERT_TRUE(RunUntil([&] { return WaitingNow(pid) && OS.Running.Find(busy) >= 0; }, 2000));
  else
    ASSERT_TRUE(RunUntil([&] { return Console() == "42" && OS.Running.Find(pid) >= 0; }, 4000));
  ASSERT_EQ(Sim.ProcessTable[pid].LibraryNesting, inside ? 0 : -1);
  LoadNewProgram();
  EXPECT_TRUE(Shown(Notice{"Cannot find space for NEWP", 48}));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code failed to load in memory", 16}));
  EXPECT_FALSE(Sim.ProcessTable[Library].SwappedOut);
  EXPECT_FALSE(Sim.ProcessTable[Program].SwappedOut);

  ASSERT_TRUE(RunToTheEnd(8000));
  EXPECT_EQ(Console(), "4242");
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  terminated normally"), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, LoadBesideLibraryUser, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "InsideTheCallWhileAnotherRuns" : "BetweenTheCalls");
                         });

// Before any process has called it, SLOWLIB is the first program with rows enough, and it
// makes room for NEWP, which takes its base. A call then brings SLOWLIB back at a base of
// its own when there is room again (the person has removed NEWP), and otherwise finds it
// not in memory: never NEWP's code where SLOWLIB stood.
class CallAfterLibrarySwappedOut : public LoadWithFullCodeMemory, public ::testing::WithParamInterface<bool> {};

TEST_P(CallAfterLibrarySwappedOut, BringsTheLibraryBackOrFindsItNotInMemory) {
  FillCodeMemory();
  const int16_t oldBase = Sim.ProcessTable[Library].BaseAddress;
  LoadNewProgram();
  ASSERT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
  ASSERT_TRUE(Sim.ProcessTable[Library].SwappedOut);
  const int16_t newProgram = ProgramNamed("NEWP");
  ASSERT_EQ(Sim.ProcessTable[newProgram].BaseAddress, oldBase);
  if (GetParam()) {
    ListView& programs = Cpu0.ProgramInfoListView;
    for (int row = 0; row < programs.Count(); ++row)
      if (programs.Item(row).Text() == "NEWP") programs.SetSelectedIndex(row);
    Platform.ScriptAnswer(Answer::Yes);  // "Do you really wish to remove the selected program?"
    Platform.ScriptAnswer(Answer::Yes);  // "Selected program is not saved. ..."
    Cpu0.RemoveCommandButton.RaiseClick();
    ASSERT_EQ(ProgramNamed("NEWP"), -1);
  }

  Platform.Boxes.clear();
  const int16_t pid = CreateProcessOf("P", "P1");
  Start();
  ASSERT_TRUE(RunToTheEnd(8000));
  if (GetParam()) {
    EXPECT_EQ(Console(), "4242");
    EXPECT_GE(LogLineAt(Named("P1", pid) + "  terminated normally"), 0);
    EXPECT_FALSE(Sim.ProcessTable[Library].SwappedOut);
    EXPECT_NE(Sim.ProcessTable[Library].BaseAddress, oldBase);
    EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
  } else {
    EXPECT_EQ(Console(), "");
    EXPECT_TRUE(Shown(Notice{"Unable to locate library SLOWLIB", 16, "Error 2801 - CPU 0: IO Error"}));
    EXPECT_GE(LogLineAt(Named("P1", pid) + " SLOWLIB library not in memory"), 0);
    EXPECT_GE(LogLineAt(Named("P1", pid) + "  killed"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(NewProgramRemoved, CallAfterLibrarySwappedOut, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AgainAfterARemoval" : "NoneLeft");
                         });

}  // namespace
}  // namespace pentavore
