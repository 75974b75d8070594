// Edits of code beside a run: a tightly coupled CPU runs the very code memory that the
// other CPU windows show, so no window changes that code while one of them runs or steps
// it, and the code views of the CPUs that share it never differ. Each person's action is
// started as a task, as the application starts it.

#include <gtest/gtest.h>

#include "cache/inst_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/memory_page_form.h"
#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

const std::string kRunningNotice = "CPU1: Please stop running program first";

// CPU 0 holds P; CPU 1, started afterwards with "START NEW CPU..." (TIGHT), shares its code.
class CodeEditsBesideRuns : public SimulatorFixture {
 protected:
  CodeEditsBesideRuns() {
    CreateProgram(Cpu0, "P", 0);
    AppendCode(Cpu0, {"MOV #5, R01", "STB R01, 20", "JMP 0"});
    Cpu0.CouplingTightOption.SetValue(true);
    Press(Cpu0, Cpu0.NewCPUCommand);
    Cpu1 = Sim.Cpu(1);
    Cpu1->SpeedSlider.SetValue(1);
    Cpu1->InstCacheFrm->SlowRAMOption.SetValue(true);  // a step waits on its store
  }

  void Act(SimForm& Window, std::function<void()> Action) { Window.Perform(&Platform.Tasks(), std::move(Action)); }
  void Press(SimForm& Window, Button& Which) {
    Act(Window, [&Which] { Which.RaiseClick(); });
  }
  void Settle() {
    for (int ms = 0; ms < 5000 && Platform.Tasks().WaitingCount() > 0; ++ms) Platform.Advance(1);
    ASSERT_EQ(Platform.Tasks().WaitingCount(), 0u) << "an action never ended";
  }
  void RunCpu1() {
    Press(*Cpu1, Cpu1->RunCommand);
    Platform.Advance(20);
    ASSERT_FALSE(Cpu1->StopRun);
  }
  void StopCpu1() {
    Press(*Cpu1, Cpu1->StopCommandButton);
    Settle();
    ASSERT_TRUE(Cpu1->StopRun);
  }
  // CPU 1 in the middle of a STEP: its store waits on the memory.
  void StepCpu1() {
    Press(*Cpu1, Cpu1->StepCommand);  // MOV #5, R01
    Settle();
    Press(*Cpu1, Cpu1->StepCommand);  // STB R01, 20, which waits
    ASSERT_TRUE(Cpu1->StepUnderway());
  }
  std::vector<std::string> NoticeTexts() const {
    std::vector<std::string> texts;
    for (const Notice& notice : Platform.Boxes) texts.push_back(notice.Text);
    return texts;
  }
  void ExpectOneCode(const std::vector<std::string>& Rows) {
    EXPECT_EQ(MemoryRows(Cpu0), Rows);
    EXPECT_EQ(MemoryRows(*Cpu1), Rows);
  }

  SimForm* Cpu1 = nullptr;
};

// The edit was made before CPU 1 started: CPU 1's code holds it all the same, so UNDO is
// refused while CPU 1 runs, and once CPU 1 has stopped it takes the edit back on both.
TEST_F(CodeEditsBesideRuns, UndoOfAnEditMadeBeforeATightCpuStartedWaitsForItsRunAndReachesIt) {
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  ASSERT_EQ(MemoryRows(*Cpu1), rows);
  RunCpu1();
  Press(Cpu0, Cpu0.UndoCommand);
  EXPECT_EQ(Platform.LastNotice(), (Notice{kRunningNotice, 64}));
  ExpectOneCode(rows);

  StopCpu1();
  Press(Cpu0, Cpu0.UndoCommand);
  ExpectOneCode({"0000 0000 MOV #5, R01", "0006 0006 STB R01, 20"});
  EXPECT_EQ(Sim.UndoStackCount, 2);
}

// A CPU closed after an edit and a new one of its number with code of its own: UNDO never
// reaches into the newcomer's code.
TEST_F(CodeEditsBesideRuns, UndoLeavesALooselyCoupledCpuThatTookAClosedCpusNumberAlone) {
  Platform.ScriptAnswer(Answer::Yes);
  Act(*Cpu1, [this] { Cpu1->QueryClose(); });
  Settle();
  ASSERT_EQ(Sim.Cpu(1), nullptr);
  Cpu0.CouplingLooseOption.SetValue(true);
  Press(Cpu0, Cpu0.NewCPUCommand);
  SimForm& loose = *Sim.Cpu(1);
  CreateProgram(loose, "Q", 100);
  AppendCode(loose, {"NOP"});
  Platform.Boxes.clear();
  Press(loose, loose.UndoCommand);  // Q's NOP
  Press(loose, loose.UndoCommand);  // P's JMP 0, on CPU 0 alone
  EXPECT_EQ(MemoryRows(loose), std::vector<std::string>{});
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 MOV #5, R01", "0006 0006 STB R01, 20"}));
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
}

// Every command that changes code, pressed on CPU 0 while CPU 1 runs or steps the code:
// refused with CPU 1's notice before any question, dialog or change.
struct EditCase {
  const char* Command;
  std::function<void(SimForm& Cpu0, FakePlatform& Platform)> Prepare;  // before CPU 1 starts
  std::function<Button&(SimForm& Cpu0)> Control;
  std::string Refusal = kRunningNotice;
};

const std::vector<EditCase>& EditCases() {
  static const std::vector<EditCase> cases = {
      {"ADD NEW...", {}, [](SimForm& C) -> Button& { return C.AddNewCommand; }},
      {"INSERT ABOVE...", {}, [](SimForm& C) -> Button& { return C.InsertAboveCommand; }},
      {"INSERT BELOW...", {}, [](SimForm& C) -> Button& { return C.InsertBelowCommand; }},
      {"APPLY of the dialog opened before", [](SimForm& C, FakePlatform&) { C.AddNewCommand.RaiseClick(); },
       [](SimForm& C) -> Button& { return C.NewInstructionFrm->ApplyCommand; }},
      {"ENTER LABEL of the dialog opened before",
       [](SimForm& C, FakePlatform&) {
         C.AddNewCommand.RaiseClick();
         C.NewInstructionFrm->LabelTextBox.SetText("HERE");
       },
       [](SimForm& C) -> Button& { return C.NewInstructionFrm->EnterLabelCommand; }},
      {"EDIT...", {}, [](SimForm& C) -> Button& { return C.EditCommand; }},
      {"DELETE", {}, [](SimForm& C) -> Button& { return C.DeleteCommand; }},
      {"MOVE UP", {}, [](SimForm& C) -> Button& { return C.MoveUpCommand; }},
      {"MOVE DOWN", {}, [](SimForm& C) -> Button& { return C.MoveDownCommand; }},
      {"UNDO", {}, [](SimForm& C) -> Button& { return C.UndoCommand; }},
      {"LOAD...", {}, [](SimForm& C) -> Button& { return C.LoadCommand; }},
      {"REMOVE...", {}, [](SimForm& C) -> Button& { return C.RemoveCommandButton; }},
      {"OPTIMIZE", [](SimForm& C, FakePlatform&) { C.Simulation().CompilerUserFrm->OptimizeCheck.SetValue(1); },
       [](SimForm& C) -> Button& { return C.OptimizeCommand; }},
      // A new program would become the current one of CPU 1 while it runs.
      {"ADD of a new program",
       [](SimForm& C, FakePlatform&) {
         C.NewProgNameText.SetText("NEW");
         C.ProgBaseAddrText.SetText("500");
       },
       [](SimForm& C) -> Button& { return C.AddNewProgCommand; }, "Please stop running program(s) first"},
  };
  return cases;
}

TEST_F(CodeEditsBesideRuns, EveryEditOfTheSharedCodeIsRefusedWhileATightCpuRunsOrStepsIt) {
  for (const bool stepping : {false, true}) {
    for (const EditCase& edit : EditCases()) {
      SCOPED_TRACE(std::string(edit.Command) + (stepping ? " beside a step" : " beside a run"));
      ClickMemoryRow(Cpu0, 2);
      if (edit.Prepare) edit.Prepare(Cpu0, Platform);
      const std::vector<std::string> rows = MemoryRows(Cpu0);
      const int undoCount = Sim.UndoStackCount;
      if (stepping)
        StepCpu1();
      else
        RunCpu1();
      Platform.Boxes.clear();
      Platform.FileRequests.clear();
      Button& button = edit.Control(Cpu0);
      ASSERT_TRUE(button.Enabled());
      Press(Cpu0, button);
      EXPECT_EQ(NoticeTexts(), std::vector<std::string>{edit.Refusal});
      EXPECT_EQ(Cpu1->ProgramInfoListView.Count(), 1);
      EXPECT_TRUE(Platform.FileRequests.empty()) << "the open dialog was shown";
      EXPECT_TRUE(Platform.ModalShows.empty()) << "the instruction dialog was shown";
      ExpectOneCode(rows);
      EXPECT_EQ(Sim.UndoStackCount, undoCount);
      if (stepping)
        Settle();
      else
        StopCpu1();
      Cpu0.NewInstructionFrm->Hide();
      Cpu1->ResetCommandButton.RaiseClick();
    }
  }
}

// DELETE asks first; a RUN pressed on CPU 1 while the question is open makes the answer Yes
// too late: the instruction stays on both CPUs.
TEST_F(CodeEditsBesideRuns, ARunStartedWhileDeleteAsksItsQuestionRefusesTheDelete) {
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  ClickMemoryRow(Cpu0, 2);
  Platform.NoticeClosesWhen = [this] { return !Cpu1->StopRun; };
  Platform.ScriptAnswer(Answer::Yes);
  Press(Cpu0, Cpu0.DeleteCommand);
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u) << "no question";
  Press(*Cpu1, Cpu1->RunCommand);
  Platform.Advance(20);
  Platform.NoticeClosesWhen = nullptr;
  ASSERT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Platform.Boxes[1].Text, kRunningNotice);
  ExpectOneCode(rows);
  StopCpu1();
}

// A swapped-out program chosen on CPU 0 (a click, a double click, RESET PROGRAM) while CPU 1
// runs or steps P: the program comes in on both CPUs behind P, so nothing moves under CPU
// 1's PC, and CPU 1 keeps P, in its list too, and runs on.
struct SwapInCase {
  const char* Action;
  std::function<void(SimForm& Cpu0)> AfterTheClick;  // the click chose Q on CPU 0
};

TEST_F(CodeEditsBesideRuns, AProgramSwappedInBesideARunComesInBehindTheRunningCode) {
  const int16_t q = CreateProgram(Cpu0, "Q", 300);
  AppendCode(Cpu0, {"INC R02", "HLT"});
  // Q goes out; P is chosen, on both CPUs, and starts afresh.
  const auto chooseP = [this, q] {
    Cpu0.SwapProgramOut(q);
    for (SimForm* cpu : {&Cpu0, Cpu1}) {
      cpu->ProgramInfoListView.SetSelectedIndex(0);
      cpu->ProgramInfoListView.RaiseClick();
    }
    Cpu1->ResetCommandButton.RaiseClick();
  };
  chooseP();
  const std::vector<std::string> withoutQ = MemoryRows(Cpu0);
  ASSERT_EQ(MemoryRows(*Cpu1), withoutQ);
  const std::vector<SwapInCase> cases = {
      {"a click", {}},
      {"a double click", [](SimForm& C) { C.ProgramInfoListView.DblClick(); }},
      {"RESET PROGRAM", [](SimForm& C) { C.ResetCommandButton.RaiseClick(); }},
  };
  for (const bool stepping : {false, true}) {
    for (const SwapInCase& c : cases) {
      SCOPED_TRACE(std::string(c.Action) + (stepping ? " beside a step" : " beside a run"));
      if (stepping)
        StepCpu1();
      else
        RunCpu1();
      Act(Cpu0, [this, &c] {
        Cpu0.ProgramInfoListView.SetSelectedIndex(1);
        Cpu0.ProgramInfoListView.RaiseClick();
        if (c.AfterTheClick) c.AfterTheClick(Cpu0);
      });
      std::vector<std::string> withQ = withoutQ;
      for (const char* row : {"0064 0000 INC R02", "0067 0003 HLT"}) withQ.push_back(row);
      ExpectOneCode(withQ);
      EXPECT_EQ(Cpu1->ProgramInfoListView.SelectedIndex(), 0) << "CPU 1 shows Q chosen while it runs P";
      EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, 0);
      if (stepping) {
        Settle();
        EXPECT_EQ(Cpu1->MemoryPageFrm->Memory.PeekByte(0, 20), 5) << "P's store";
      } else {
        StopCpu1();
      }
      EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, 0);
      chooseP();
      Cpu1->MemoryPageFrm->Memory.InitMemoryData(0);
    }
  }
}

}  // namespace
}  // namespace pentavore
