// Library subroutines a running process calls: linked on the first call, the library found
// in memory or loaded from its file, its data page shared, and every failure ending the
// caller with its numbered error.

#include "os/library_calls_fixture.h"

namespace pentavore {
namespace {

// TWICE and HELLO are exported; HIDDEN is a routine of the library's own.
const SourceLines kMathsLibrary = {"LIBRARY MATHS",       "VAR K INTEGER", "FUN HIDDEN(X)",   "END FUN = X",
                                   "FUN TWICE(X) EXPORT", "K = 2",         "END FUN = X * K", "SUB HELLO EXPORT",
                                   "WRITE(\"hi\")",       "END SUB",       "END"};

class LibraryCalls : public LibraryCallSession {
 protected:
  const ProcessRecord& Record(int16_t Pid) const { return Sim.ProcessTable[Pid]; }
  bool ConsoleShows(const std::string& Text) {
    return RunUntil([&] { return Console() == Text || OS.StopOS; }, 2000) && Console() == Text;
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

  ASSERT_TRUE(ConsoleShows("4210hi"));
  EXPECT_EQ(Record(library).LibraryUserCount, 2) << "a second subroutine counts its process again";
  EXPECT_EQ(PagesShown(pid), "3");
  ASSERT_EQ(Record(pid).LibraryRefs.size(), 2u);
  EXPECT_EQ(Record(pid).LibraryRefs[1].SubroutineName, "HELLO/0");

  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(ProgramNamed("MATHS"), -1) << "the library goes with its last user";
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
}

}  // namespace
}  // namespace pentavore
