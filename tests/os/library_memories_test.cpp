// A loosely coupled CPU has code memory of its own: a library its OS's processes call is
// loaded there, beside any copy that the shared memory holds for the other OS.

#include "loader/program_loader.h"
#include "os/library_calls_fixture.h"

namespace pentavore {
namespace {

const SourceLines kHalvesLibrary = {"LIBRARY HALVES", "VAR K INTEGER", "FUN HALF(X) EXPORT", "K = 2", "END FUN = X / K",
                                    "END"};

// Each caller calls HALF twice, P with a long loop between its calls, so that Q ends
// first and its copy goes with it. With CPU 1 holding a program more before Q, a library
// loaded into one memory stands at a base that holds other code in the other; without it,
// both copies stand at one base. Each caller links the copy in its own memory and writes
// its own results, and each copy goes with its own last user.
class LibraryCallsInTwoMemories : public LibraryCallSession, public ::testing::WithParamInterface<bool> {
 protected:
  LibraryCallsInTwoMemories() {
    Cpu0.CouplingLooseOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
  }
  static SourceLines Caller(const std::string& Name, int Argument, int Loops) {
    const std::string call = "WRITE(HALF(" + std::to_string(Argument) + "))";
    return {"PROGRAM " + Name, "VAR I INTEGER", "FUN HALF(X) FROM \"HALVES\" LIB END FUN", call,
            "FOR I = 1 TO " + std::to_string(Loops), "NEXT", call, "END"};
  }
  // Compiles Lines and loads them into CPU Number's memory.
  void CompileAndLoadInto(const SourceLines& Lines, int16_t Number) {
    std::string source;
    for (const std::string& line : Lines) source.append(line).append("\r\n");
    Sim.CompilerUserFrm->CurrentSourceBox().SetText(source);
    ASSERT_TRUE(Sim.CompilerUserFrm->CompileCurrentSource()) << source;
    ASSERT_EQ(UploadProgram(Sim, UploadRequest{.CPUNumber = Number}), UploadOutcome::Loaded);
  }
  // CREATE NEW PROCESS on the OS's window for the program it lists last; the new pid.
  static int16_t CreateProcessOn(OSUserForm& Os, const std::string& Name) {
    Os.ProgramsListView.SetSelectedIndex(Os.ProgramsListView.Count() - 1);
    Os.ProcessNameTextBox.SetText(Name);
    Os.LoadProgramButton.RaiseClick();
    return Os.Ready.Empty() ? int16_t{-1} : Os.Ready.Entries().back().Pid;
  }
  // How often each of Results the console shows, read from its start: each number comes
  // whole, whichever CPU wrote it; -1 when anything else stands there.
  std::vector<int> Written(const std::vector<std::string>& Results) const {
    std::vector<int> counts(Results.size(), 0);
    const std::string text = Console();
    for (size_t at = 0; at < text.size();) {
      size_t which = 0;
      while (which < Results.size() && text.compare(at, Results[which].size(), Results[which]) != 0) ++which;
      if (which == Results.size()) return {-1};
      ++counts[which];
      at += Results[which].size();
    }
    return counts;
  }

  SimForm* Cpu1 = nullptr;
};

TEST_P(LibraryCallsInTwoMemories, EachCallerRunsTheCopyInItsOwnMemory) {
  ASSERT_EQ(Sim.CPUTable[1].LooselyCoupled, 1);
  WriteLibraryFile("HALVES.lib", kHalvesLibrary);
  CompileAndLoadInto(Caller("P", 84, 40), 0);
  if (GetParam()) CompileAndLoadInto({"PROGRAM PAD", "VAR A INTEGER", "A = 1", "A = A + 2", "END"}, 1);
  CompileAndLoadInto(Caller("Q", 200, 1), 1);
  OSUserForm& os1 = *Cpu1->OSUserFrm;
  const int16_t p = CreateProcessOn(OS, "P1");
  const int16_t q = CreateProcessOn(os1, "Q1");
  ASSERT_NE(p, -1);
  ASSERT_NE(q, -1);
  Start();
  os1.StartCommandButton.RaiseClick();

  ASSERT_TRUE(RunUntil([&] { return OS.StopOS && os1.StopOS; }, 8000));
  EXPECT_EQ(Written({"42", "100"}), (std::vector<int>{2, 2})) << Console();
  EXPECT_GE(LogLineAt(Named("P1", p) + "  terminated normally"), 0);
  EXPECT_GE(LogLineAt(Named("Q1", q) + "  terminated normally"), 0);
  EXPECT_GE(LogLineAt(Named("P1", p) + " HALVES library successfully loaded"), 0);
  EXPECT_GE(LogLineAt(Named("Q1", q) + " HALVES library successfully loaded"), 0);
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Title << ": " << Platform.LastNotice().Text;
  for (const ProcessRecord& record : Sim.ProcessTable)
    EXPECT_FALSE(record.InUse && record.IsLibrary != 0) << record.ProgramName << " of CPU " << record.OwnerCPU
                                                         << " stays with " << record.LibraryUserCount << " users";
}

INSTANTIATE_TEST_SUITE_P(PaddedOnCpu1, LibraryCallsInTwoMemories, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "DifferentBases" : "OneBase");
                         });

}  // namespace
}  // namespace pentavore
