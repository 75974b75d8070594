// A kill shows the process's walk to the bin before it frees the process and its CPU, and
// a person may act during the walk: close the CPU the process runs on, or have it killed a
// second time. The process ends once, with its library, and nothing of it stays on a CPU.

#include "app/sim_form.h"
#include "os/library_calls_fixture.h"
#include "os/monitor/ready_queue_form.h"

namespace pentavore {
namespace {

const SourceLines kDoublingLibrary = {"LIBRARY MATHS", "FUN TWICE(X) EXPORT", "END FUN = X * 2", "END"};

struct DuringTheWalk {
  const char* Name;
  void (*Act)(class KillWalk&);
};

class KillWalk : public LibraryCallSession, public ::testing::WithParamInterface<DuringTheWalk> {
 public:
  // The person closes CPU 1's window and answers every question Yes (or OK).
  void CloseCpu1() {
    if (Cpu1->CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
    Platform.ScriptAnswer(Answer::Yes);
    Cpu1->Perform(&Platform.Tasks(), [this] { Cpu1->QueryClose(); });
  }
  // The person selects the walking process in RUNNING and presses KILL.
  void PressKill() {
    OS.RProcessListView.SetSelectedIndex(OS.Running.Find(Caller));
    OS.Perform(&Platform.Tasks(), [this] { OS.KillCommandButton.RaiseClick(); });
  }

 protected:
  // CPU 1 shares CPU 0's memory. Q loops for ever; the caller P links TWICE from MATHS,
  // then loops for ever with a lifetime of one second. Q goes onto CPU 0, P onto CPU 1.
  void StartBothProcesses() {
    WriteLibraryFile("MATHS.lib", kDoublingLibrary);
    Cpu0.CouplingTightOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
    CompileAndLoad({"PROGRAM Q", "VAR J INTEGER", "J = 0", "WHILE J = 0", "WEND", "END"});
    Other = CreateProcess("Q");
    CompileAndLoad(
        {"PROGRAM P", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "VAR J INTEGER", "J = TWICE(21)", "WHILE J > 0",
         "WEND", "END"});
    Choose(OS.LifeTimeSecsOption);
    OS.LifeTimeText.SetText("1");
    Caller = CreateProcess("P");
    OS.SpeedSlider.SetValue(10);
    OS.ReadyQueueFrm->Show();
    OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
    OS.Perform(&Platform.Tasks(), [this] { OS.StartCommandButton.RaiseClick(); });
  }
  // The kill's walk: the shape moves while the process still stands in RUNNING.
  bool KillWalks() const { return OS.ReadyQueueFrm->AnimatedPid() == Caller && OS.Running.Find(Caller) >= 0; }
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 20000) {
    for (int ms = 0; ms < Limit && !Done(); ms += 5) Platform.Advance(5);
    return Done();
  }
  int KilledLines() const {
    const std::vector<std::string> texts = LogTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), Named("P", Caller) + "  killed"));
  }

  SimForm* Cpu1 = nullptr;
  int16_t Other = -1, Caller = -1;
};

TEST_P(KillWalk, TheProcessEndsOnceWithItsLibraryAndNoCpuHoldsIt) {
  StartBothProcesses();
  ASSERT_GE(Caller, 0);
  ASSERT_TRUE(AdvanceUntil([this] { return !Sim.ProcessTable[Caller].LibraryRefs.empty(); }))
      << "P never linked its library";
  ASSERT_EQ(Sim.ProcessTable[Caller].RunningCPU, 1);
  ASSERT_TRUE(AdvanceUntil([this] { return KillWalks(); })) << "P's lifetime never ended";

  GetParam().Act(*this);
  ASSERT_TRUE(AdvanceUntil([this] { return !IsValidPid(Sim.ProcessTable, Caller) && !KillWalks(); }))
      << "P never ended";
  Platform.Advance(2000);
  EXPECT_EQ(KilledLines(), 1);
  EXPECT_EQ(ProgramNamed("MATHS"), -1) << "the library outlived its only user";
  for (const CPUTableEntry& cpu : Sim.CPUTable)
    EXPECT_NE(cpu.CurrentProcess, Caller) << "a CPU still holds the ended process";
  EXPECT_TRUE(Sim.CPUTable[0].Busy && Sim.CPUTable[0].CurrentProcess == Other) << "Q no longer runs on CPU 0";
  EXPECT_FALSE(OS.StopOS);
}

INSTANTIATE_TEST_SUITE_P(Roads, KillWalk,
                         ::testing::Values(DuringTheWalk{"ItsCpuCloses", [](KillWalk& Test) { Test.CloseCpu1(); }},
                                           DuringTheWalk{"KillPressed", [](KillWalk& Test) { Test.PressKill(); }}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace pentavore
