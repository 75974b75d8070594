// The OS marks the row where a process stands with the PC arrow when it suspends, moves the
// process off its CPU or ends it. However the person suspends, steps, resumes, clicks rows of
// the code, and sends a process to wait, back to READY or to its end, CPU 0's code shows one
// arrow at most.

#include "app/sim_form.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

class PCArrow : public OSSession {
 protected:
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  int Arrows() const {
    const ListView& code = Cpu0.MemoryListView;
    int arrows = 0;
    for (int row = 0; row < code.Count(); ++row) arrows += code.Item(row).IconKey == "RED_RIGHT_ARROW";
    return arrows;
  }
  // The person clicks the code's first row: the view selects it, whatever the click does.
  void ClickFirstRow() {
    Cpu0.MemoryListView.SetSelectedIndex(0);
    Cpu0.Perform(&Platform.Tasks(), [this] { Cpu0.MemoryListView.Click(); });
  }
  // The person presses Which on the first RUNNING entry, then the OS runs a while.
  void PressOnRunning(Button& Which) {
    OS.RProcessListView.SetSelectedIndex(0);
    Press(OS, Which);
    RunCycles(5);
  }
};

TEST_F(PCArrow, TheCodeShowsOneArrowWhateverTheOSDoes) {
  LoadProgram("A", 0, {"L:", "NOP", "NOP", "NOP", "NOP", "NOP", "JMP $L"});
  OS.ProgramsListView.SetSelectedIndex(0);
  CreateProcess("P1");
  CreateProcess("P2");
  Press(OS, OS.StartCommandButton);
  RunCycles(3);
  const std::vector<std::pair<std::string, std::function<void()>>> actions{
      {"SUSPEND", [this] { Press(OS, OS.SuspendCommand); }},
      {"click", [this] { ClickFirstRow(); }},
      {"STEP", [this] { Press(OS, OS.StepCommand); }},
      {"STEP", [this] { Press(OS, OS.StepCommand); }},
      {"click", [this] { ClickFirstRow(); }},
      {"RESUME", [this] { Press(OS, OS.SuspendCommand); RunCycles(3); }},
      {"QUEUE", [this] { PressOnRunning(OS.QueueCommandButton); }},
      {"click", [this] { ClickFirstRow(); }},
      {"QUEUE", [this] { PressOnRunning(OS.QueueCommandButton); }},
      {"SUSPEND", [this] { Press(OS, OS.SuspendCommand); }},
      {"STEP", [this] { Press(OS, OS.StepCommand); }},
      {"click", [this] { ClickFirstRow(); }},
      {"RESUME", [this] { Press(OS, OS.SuspendCommand); RunCycles(3); }},
      {"WAIT", [this] { PressOnRunning(OS.WaitCommandButton); }},
      {"click", [this] { ClickFirstRow(); }},
      {"KILL", [this] { PressOnRunning(OS.KillCommandButton); }},
  };
  std::string done;
  for (const auto& [name, act] : actions) {
    act();
    done += " " + name;
    EXPECT_LE(Arrows(), 1) << "after" << done;
  }
}

}  // namespace
}  // namespace pentavore
