// A program compiled and loaded while a tightly coupled CPU 1 is open has a copy on each
// CPU. CPU 1's copies go with CPU 1's close: no CPU lists them any more, and nothing may find
// them afterwards.

#include "os/library_calls_fixture.h"

namespace pentavore {
namespace {

const SourceLines kCopiedLibrary = {"LIBRARY MATHS", "FUN TWICE(X) EXPORT", "END FUN = X * 2", "END"};
const SourceLines kCopiedCaller = {"PROGRAM P", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "WRITE(TWICE(21))", "END"};

class ClosedCpuCopies : public LibraryCallSession {
 protected:
  ClosedCpuCopies() {
    Cpu0.CouplingTightOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
  }
  int CopiesNamed(const std::string& Name) const {
    int copies = 0;
    for (const ProcessRecord& record : Sim.ProcessTable)
      if (record.InUse && record.ProgramName == Name && record.RecordKind == RecordKinds::RootProgram) ++copies;
    return copies;
  }
  // The person closes CPU 1's window and answers every question Yes (or OK).
  void CloseCpu1() {
    if (Cpu1->CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
    Platform.ScriptAnswer(Answer::Yes);
    Cpu1->Perform(&Platform.Tasks(), [this] { Cpu1->QueryClose(); });
    Platform.Advance(10);
  }
  // The person selects Name in CPU 0's program list, presses REMOVE and answers Yes.
  void RemoveOnCpu0(const std::string& Name) {
    ListView& list = Cpu0.ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row)
      if (list.Item(row).Text() == Name) {
        list.SetSelectedIndex(row);
        list.Click();
      }
    Platform.ScriptAnswer(Answer::Yes);
    Cpu0.RemoveCommandButton.RaiseClick();
  }

  SimForm* Cpu1 = nullptr;
};

TEST_F(ClosedCpuCopies, ALibraryRemovedAfterTheCloseIsGoneForItsCallers) {
  CompileAndLoad(kCopiedLibrary);
  ASSERT_EQ(CopiesNamed("MATHS"), 2) << "one copy per CPU";
  CloseCpu1();
  ASSERT_EQ(Sim.Cpu(1), nullptr);
  EXPECT_EQ(CopiesNamed("MATHS"), 1) << "CPU 1's copy goes with CPU 1";

  RemoveOnCpu0("MATHS");
  EXPECT_EQ(CopiesNamed("MATHS"), 0);
  CompileAndLoad(kCopiedCaller);
  const int16_t pid = CreateProcess("P1");
  Start();
  ASSERT_TRUE(RunToTheEnd(2000));
  const auto box = std::find_if(Platform.Boxes.begin(), Platform.Boxes.end(), [](const Notice& notice) {
    return notice.Title == "Error 2801 - CPU 0: IO Error" && notice.Text.rfind("Unable to locate library MATHS", 0) == 0;
  });
  EXPECT_NE(box, Platform.Boxes.end()) << Platform.LastNotice().Title << ": " << Platform.LastNotice().Text;
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  killed"), 0);
}

}  // namespace
}  // namespace pentavore
