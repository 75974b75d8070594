// The demo guide on F9: notes 101 to 104 in CPU 0's window, then the instruction dialog's
// notes 105 to 109 while it composes "ADD #10, R06".

#include <algorithm>

#include "programs/new_instruction_form.h"
#include "shell/demo_notes.h"
#include "shell/message_form.h"
#include "support/compiled_program_runner.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class DemoGuide : public SimulatorFixture {
 protected:
  // The notes the user answers, in order: Continue, or Cancel at note CancelAt. Each note
  // is remembered with the control it points at and whether the user can see that control.
  void AnswerNotes(int count, int cancelAt = 0) {
    for (int k = 1; k <= count; ++k) {
      Platform.ModalActions.push_back([this, k, cancelAt](Form&) {
        Shown.push_back(Notes.MessageText.Text());
        const Control& pointedAt = *Notes.NoteHistory().back().Ctrl;
        PointedAt.push_back(pointedAt.Name());
        if (!OnShow(pointedAt)) Hidden.push_back(pointedAt.Name());
        k == cancelAt ? Notes.CancelCommandClick() : Notes.ContinueCommandClick();
      });
    }
  }
  static bool OnShow(const Control& Ctrl) {
    for (const Control* c = &Ctrl; c; c = c->Parent())
      if (!c->Visible()) return false;
    return Ctrl.Owner() && Ctrl.Owner()->Visible();
  }
  std::vector<std::string> Texts(int first, int last) {
    std::vector<std::string> texts;
    for (int n = first; n <= last; ++n) texts.push_back(DemoNote(n));
    return texts;
  }
  std::vector<std::string> Instructions() const {
    std::vector<std::string> rows;
    for (int row = 0; row < Cpu0.MemoryListView.Count(); ++row)
      rows.push_back(Cpu0.MemoryListView.Cell(row, "INSTRUCTION"));
    return rows;
  }

  MessageForm& Notes = *Sim.MessageFrm;
  std::vector<std::string> Shown, PointedAt, Hidden;
};

// Each note points at the control it names, on show; the last step presses NEW, which adds
// the instruction to the new program, and the dialog goes at the end.
TEST_F(DemoGuide, FunctionKeyNineWalksThroughANewProgramAndItsFirstInstruction) {
  AnswerNotes(9);
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Shown, Texts(101, 109));
  EXPECT_EQ(PointedAt, (std::vector<std::string>{"NewProgNameText", "AddNewProgCommand", "ProgramInfoListView",
                                                 "AddNewCommand", "TabStrip1", "InstructionList", "SourceFrame",
                                                 "DestinationFrame", "ApplyCommand"}));
  EXPECT_EQ(Hidden, std::vector<std::string>{});
  EXPECT_EQ(Platform.Boxes.front(), (Notice{"Starting demo mode.", 64}));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"End of demo mode", 64}));
  EXPECT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_FALSE(Sim.DemoModeActive);
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "PROGNAME"), "TestProg");
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "BASEADDRESS"), "0100");
  ASSERT_EQ(Instructions(), std::vector<std::string>{"ADD #10, R06"});
  EXPECT_EQ(Cpu0.Code.Record(0).OwnerBaseAddress, 100);

  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.DialogDemoRunning);
}

// F9 over a program that has run asks REMOVE ALL PROGRAMS' question first: No keeps
// everything, Yes empties the machine, every register box included, and shows the page
// the first notes point at.
TEST_F(DemoGuide, FunctionKeyNineAsksBeforeItRemovesTheProgramsAndClearsEveryRegisterBox) {
  CreateProgram(Cpu0, "Mine", 50);
  AppendCode(Cpu0, {"MOV #5, R01", "HLT"});
  bool stopped = false;
  RunSelectedProgram(Sim, Platform, {}, stopped);
  ASSERT_TRUE(stopped);
  Cpu0.TabStripInstructions.SelectTab(2);
  const auto boxes = [this] {
    return std::vector<std::string>{Cpu0.PCRegTextBox.Text(), Cpu0.BaseRegTextBox.Text(), Cpu0.MemAddrRegText.Text(),
                                    Cpu0.MemDataRegText.Text(), Cpu0.IRRegTextBox.Text()};
  };
  const std::vector<std::string> before = boxes();
  ASSERT_EQ(before[1], "50");

  const Notice question{"There are unsaved programs. Do you still wish to remove all programs?", 4 + 48};
  Platform.Boxes.clear();
  Platform.ScriptAnswer(Answer::No);
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>{question});
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_EQ(boxes(), before);

  Platform.Boxes.clear();
  Platform.ScriptAnswer(Answer::Yes);
  int pageAtFirstNote = 0;
  Platform.ModalActions.push_back([&](Form&) {
    pageAtFirstNote = Cpu0.TabStripInstructions.SelectedTab();
    Notes.CancelCommandClick();
  });
  Cpu0.FormKeyDown(120);
  ASSERT_GE(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Platform.Boxes[0], question);
  EXPECT_EQ(Platform.Boxes[1], (Notice{"Starting demo mode.", 64}));
  EXPECT_EQ(pageAtFirstNote, 1);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"0", "0", "0", "", ""}));
}

// Cancelling at each note, or at none: what the demo did up to that note stays, nothing
// after it happens, the dialog goes, and F9 afterwards runs the whole demo again, the
// dialog's notes included. With nothing to lose, F9 asks nothing.
class DemoCancelledAtEachNote : public DemoGuide, public ::testing::WithParamInterface<int> {};

TEST_P(DemoCancelledAtEachNote, KeepsWhatWasDoneAndTheNextDemoRunsWhole) {
  const int cancelAt = GetParam();
  const int notes = cancelAt == 0 ? 9 : cancelAt;
  AnswerNotes(notes, cancelAt);
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Shown, Texts(101, 100 + notes));
  EXPECT_EQ(Cpu0.NewProgNameText.Text(), cancelAt == 0 || cancelAt >= 2 ? "TestProg" : "");
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), cancelAt == 0 || cancelAt >= 3 ? 1 : 0);
  EXPECT_EQ(Instructions().size(), cancelAt == 0 ? 1u : 0u);
  EXPECT_FALSE(Cpu0.NewInstructionFrm->Visible());
  std::vector<Notice> ends;
  if (cancelAt != 0) ends.push_back({"Demo is cancelled", 64});
  // The dialog's walkthrough reports its own cancel; the demo then ends as usual.
  if (cancelAt == 0 || cancelAt >= 5) ends.push_back({"End of demo mode", 64});
  EXPECT_EQ(std::vector<Notice>(Platform.Boxes.begin() + 1, Platform.Boxes.end()), ends);
  EXPECT_FALSE(Notes.CancelMessage);
  EXPECT_FALSE(Sim.DemoModeActive);

  Shown.clear();
  Platform.Boxes.clear();
  if (Cpu0.ProgramInfoListView.Count() > 0) Platform.ScriptAnswer(Answer::Yes);
  AnswerNotes(9);
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Shown, Texts(101, 109));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"End of demo mode", 64}));
  EXPECT_EQ(Instructions(), std::vector<std::string>{"ADD #10, R06"});
}

INSTANTIATE_TEST_SUITE_P(Notes, DemoCancelledAtEachNote, ::testing::Range(0, 10), [](const auto& info) {
  return info.param == 0 ? std::string("None") : "AtNote" + std::to_string(100 + info.param);
});

// F9 while CPU 0, or a CPU that shares its memory, runs the code: the demo would empty that
// memory and write into it, so F9 is refused before its question, and again after it when
// a run began while the question waited.
struct BusyCase {
  const char* Name;
  int RunningCpu;
  bool StartedDuringTheQuestion;
};
void PrintTo(const BusyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FunctionKeyNineBesideARun : public DemoGuide, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(FunctionKeyNineBesideARun, StartsNoDemo) {
  const BusyCase& c = GetParam();
  CreateProgram(Cpu0, "Mine", 50);
  AppendCode(Cpu0, {"MOV #5, R01", "JMP 0"});
  if (c.RunningCpu == 1) Cpu0.NewCPUCommand.RaiseClick();
  SimForm& runner = *Sim.Cpu(c.RunningCpu);
  runner.ProgramInfoListView.SetSelectedIndex(0);
  runner.ProgramInfoListView.Click();
  bool answered = !c.StartedDuringTheQuestion;
  Platform.NoticeClosesWhen = [&] { return answered; };
  if (!c.StartedDuringTheQuestion) runner.RunCommand.RaiseClick();
  Platform.Advance(100);
  Platform.Boxes.clear();
  if (c.StartedDuringTheQuestion) Platform.ScriptAnswer(Answer::Yes);

  Platform.Tasks().Start([this] { Cpu0.FormKeyDown(120); });
  Platform.Advance(100);
  if (c.StartedDuringTheQuestion) {
    runner.RunCommand.RaiseClick();
    answered = true;
    Platform.Advance(100);
  }
  ASSERT_FALSE(runner.StopRun);
  const Notice refusal{"CPU" + std::to_string(c.RunningCpu) + ": Please stop running program first", 64};
  ASSERT_FALSE(Platform.Boxes.empty());
  EXPECT_EQ(Platform.LastNotice(), refusal);
  EXPECT_EQ(Platform.Boxes.size(), c.StartedDuringTheQuestion ? 2u : 1u);
  EXPECT_TRUE(Platform.ModalShows.empty());
  EXPECT_FALSE(Sim.DemoModeActive);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV #5, R01", "JMP 0"}));
  EXPECT_FALSE(Cpu0.NewInstructionFrm->Visible());
  runner.StopCommandButton.RaiseClick();
  Platform.Advance(100);
}

INSTANTIATE_TEST_SUITE_P(Runs, FunctionKeyNineBesideARun,
                         ::testing::Values(BusyCase{"CpuZeroRuns", 0, false},
                                           BusyCase{"ATightlyCoupledCpuRuns", 1, false},
                                           BusyCase{"CpuZeroStartedWhileTheQuestionWaits", 0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The demo beside the user's other actions, each started as the application starts it: as
// a task, with virtual time moving on. A person reads each note for a second, and can
// click it only while no box waits for an answer (the box lies over it).
class DemoBesideOtherActions : public DemoGuide {
 protected:
  void ReadNotes(int count) {
    for (int k = 0; k < count; ++k)
      Platform.ModalActions.push_back([this](Form& note) {
        Shown.push_back(Notes.MessageText.Text());
        CoveredABox = CoveredABox || Platform.BoxesOpen() > 0;
        Platform.WaitFor(1000);
        Platform.WaitUntil([&] { return Platform.BoxesOpen() == 0 || !note.Visible(); });
        if (note.Visible()) Notes.ContinueCommandClick();
      });
  }
  void PressF9() {
    Platform.Tasks().Start([this] { Cpu0.FormKeyDown(120); });
  }
  bool DemoEnded() const { return Platform.LastNotice() == Notice{"End of demo mode", 64}; }
  int BoxesSaying(const std::string& Text) const {
    return static_cast<int>(std::count_if(Platform.Boxes.begin(), Platform.Boxes.end(),
                                          [&](const Notice& box) { return box.Text == Text; }));
  }

  bool CoveredABox = false;
};

// F9 pressed again and again while the demo runs (its notes, its typing, its clicks and the
// instruction dialog's notes) starts no second demo: the first one runs to its end as if
// alone, with one program and the dialog's instruction.
TEST_F(DemoBesideOtherActions, FunctionKeyNineDoesNothingWhileADemoRuns) {
  ReadNotes(9);
  PressF9();
  Timer presser{"F9Presser", 100};
  presser.Attach(Platform);
  int presses = 0;
  presser.Tick = [&] {
    if (DemoEnded()) return presser.SetEnabled(false);
    ++presses;
    Cpu0.FormKeyDown(120);
  };
  presser.SetEnabled(true);
  for (int step = 0; step < 600 && !DemoEnded(); ++step) Platform.Advance(100);
  ASSERT_TRUE(DemoEnded());
  EXPECT_GT(presses, 50);
  EXPECT_EQ(Shown, Texts(101, 109));
  EXPECT_EQ(BoxesSaying("Starting demo mode."), 1);
  EXPECT_EQ(Platform.Boxes.size(), 2u) << Platform.Boxes[1].Text;
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "PROGNAME"), "TestProg");
  EXPECT_EQ(Instructions(), std::vector<std::string>{"ADD #10, R06"});
  EXPECT_FALSE(Sim.DemoModeActive);
}

// Its first question is part of it: a second F9 while the question waits asks nothing.
TEST_F(DemoBesideOtherActions, FunctionKeyNineDoesNothingWhileTheDemosQuestionWaits) {
  CreateProgram(Cpu0, "Mine", 50);
  bool answered = false;
  Platform.NoticeClosesWhen = [&] { return answered; };
  Platform.ScriptAnswer(Answer::No);
  PressF9();
  PressF9();
  Platform.Advance(1000);
  answered = true;
  Platform.Advance(1000);
  // One question, answered No: nothing else happened.
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_NE(Platform.Boxes[0].Text.find("remove all programs?"), std::string::npos) << Platform.Boxes[0].Text;
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
}

// Closing CPU 0 while the demo reads a note or pauses between its steps: the question
// waits over the demo, which takes no step and shows no note until it is answered. Yes
// ends the demo and the application within two seconds; No lets the demo go on.
struct DemoCloseCase {
  const char* Name;
  int CloseAt;  // virtual ms after F9: note 101 is read until 1000, the name typed until 1500
  Answer Reply;
};
void PrintTo(const DemoCloseCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ClosingCpuZeroDuringTheDemo : public DemoBesideOtherActions,
                                    public ::testing::WithParamInterface<DemoCloseCase> {};

TEST_P(ClosingCpuZeroDuringTheDemo, TheQuestionWaitsOverTheDemoAndYesEndsEverything) {
  const DemoCloseCase& c = GetParam();
  ReadNotes(9);
  PressF9();
  Platform.Advance(c.CloseAt);
  ASSERT_EQ(Shown.size(), 1u);
  bool answered = false;
  Platform.NoticeClosesWhen = [&] { return answered; };
  Platform.ScriptAnswer(c.Reply);
  Platform.Tasks().Start([this] { Cpu0.QueryClose(); });
  const Notice question{"Stopping the simulator. Do you wish to continue?", 4 + 48};
  EXPECT_EQ(Platform.LastNotice(), question);
  Platform.Advance(3000);
  // Nothing moved on behind the question.
  EXPECT_EQ(Shown.size(), 1u);
  EXPECT_NE(Cpu0.ProgBaseAddrText.Text(), "100");
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);

  answered = true;
  const size_t boxesAtAnswer = Platform.Boxes.size();
  if (c.Reply == Answer::Yes) {
    Platform.Advance(2000);
    EXPECT_EQ(Sim.Cpu(0), nullptr);
    EXPECT_EQ(Sim.MessageFrm, nullptr);
    EXPECT_EQ(Sim.CompilerUserFrm, nullptr);
    EXPECT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Platform.Boxes.size(), boxesAtAnswer);
  } else {
    Platform.NoticeClosesWhen = nullptr;
    for (int step = 0; step < 600 && !DemoEnded(); ++step) Platform.Advance(100);
    EXPECT_TRUE(DemoEnded());
    EXPECT_EQ(Shown, Texts(101, 109));
    EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  }
  EXPECT_FALSE(CoveredABox);
}

INSTANTIATE_TEST_SUITE_P(Moments, ClosingCpuZeroDuringTheDemo,
                         ::testing::Values(DemoCloseCase{"WhileANoteIsRead", 500, Answer::Yes},
                                           DemoCloseCase{"WhileANoteIsReadNo", 500, Answer::No},
                                           DemoCloseCase{"DuringAPause", 1200, Answer::Yes},
                                           DemoCloseCase{"DuringAPauseNo", 1200, Answer::No}),
                         [](const auto& info) { return std::string(info.param.Name); });

// CPU 0's close box clicked while the guide shows NEW pressed, and the request coming again
// while its question waits: one question, over which the guide clicks nothing. No lets the
// demo add its instruction and end as ever; Yes ends everything with nothing clicked.
class ClosingCpuZeroDuringThePressOfNew : public DemoBesideOtherActions,
                                          public ::testing::WithParamInterface<Answer> {};

TEST_P(ClosingCpuZeroDuringThePressOfNew, AsksOnceAndTheGuideWaitsForTheAnswer) {
  ReadNotes(9);
  PressF9();
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  for (int ms = 0; ms < 60000 && !dialog.ApplyCommand.Pressed(); ++ms) Platform.Advance(1);
  ASSERT_TRUE(dialog.ApplyCommand.Pressed());
  int clicks = 0;
  dialog.ApplyCommand.Click = [&clicks, apply = dialog.ApplyCommand.Click] {
    ++clicks;
    apply();
  };
  bool answered = false;
  Platform.NoticeClosesWhen = [&] { return answered; };
  Platform.ScriptAnswer(GetParam());
  Platform.Tasks().Start([this] { Cpu0.QueryClose(); });
  Platform.Advance(500);
  Platform.Tasks().Start([this] { Cpu0.QueryClose(); });
  Platform.Advance(3000);
  const std::string question = "Stopping the simulator. Do you wish to continue?";
  EXPECT_EQ(BoxesSaying(question), 1);
  EXPECT_EQ(Platform.BoxesOpen(), 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(dialog.Visible());

  answered = true;
  Platform.NoticeClosesWhen = nullptr;
  if (GetParam() == Answer::Yes) {
    Platform.Advance(3000);
    EXPECT_EQ(Sim.Cpu(0), nullptr);
    EXPECT_EQ(Platform.LastNotice().Text, question);
    EXPECT_EQ(clicks, 0);
    return;
  }
  for (int step = 0; step < 600 && !DemoEnded(); ++step) Platform.Advance(100);
  EXPECT_TRUE(DemoEnded());
  EXPECT_EQ(BoxesSaying(question), 1);
  EXPECT_EQ(Platform.Boxes.size(), 3u);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Instructions(), std::vector<std::string>{"ADD #10, R06"});
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(Sim.DemoModeActive);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingCpuZeroDuringThePressOfNew, ::testing::Values(Answer::No, Answer::Yes),
                         [](const auto& info) { return std::string(info.param == Answer::Yes ? "Yes" : "No"); });

// The user removes the new program while the demo pauses after registering it: "ADD
// NEW..." is disabled then, and the guide does not press what no one can press. The demo
// ends without the dialog and without a word of error.
TEST_F(DemoBesideOtherActions, TheGuidePressesNoButtonThatWasDisabledMeanwhile) {
  ReadNotes(4);
  PressF9();
  Platform.Advance(5100);  // the demo pauses after pressing ADD
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  Platform.ScriptAnswer(Answer::Yes);
  Platform.Tasks().Start([this] { Cpu0.ClearCommandButton.RaiseClick(); });
  for (int step = 0; step < 600 && !DemoEnded(); ++step) Platform.Advance(100);
  ASSERT_TRUE(DemoEnded());
  EXPECT_EQ(Shown, Texts(101, 104));
  EXPECT_FALSE(Cpu0.AddNewCommand.Enabled());
  EXPECT_FALSE(Cpu0.NewInstructionFrm->Visible());
  EXPECT_EQ(Instructions(), std::vector<std::string>{});
  std::vector<std::string> texts;
  for (const Notice& box : Platform.Boxes) texts.push_back(box.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Starting demo mode.", "Do you really wish to remove all programs?",
                                             "End of demo mode"}));
}

// The walkthrough belongs to the demo: the dialog the user opens between the demo's notes
// shows none, the one the demo opens does; closing it while the guide types ends the
// walkthrough without a word and applies nothing.
TEST_F(DemoBesideOtherActions, TheDialogsNotesComeOnlyWithTheDemosOwnAddNew) {
  ReadNotes(7);
  PressF9();
  Platform.Advance(5100);  // the demo pauses after pressing ADD
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  Platform.Tasks().Start([&] { Cpu0.AddNewCommand.RaiseClick(); });
  Platform.Advance(10);
  EXPECT_TRUE(dialog.Visible());
  EXPECT_FALSE(dialog.DialogDemoRunning);
  EXPECT_EQ(Shown.size(), 2u);
  Platform.Tasks().Start([&] { dialog.CancelCommandButtonClick(); });
  // The demo's own "ADD NEW..." runs the walkthrough; the user closes the dialog while the
  // guide types the source value.
  for (int step = 0; step < 600 && Shown.size() < 7; ++step) Platform.Advance(100);
  ASSERT_EQ(Shown.size(), 7u);
  EXPECT_EQ(Shown.back(), DemoNote(107));
  EXPECT_TRUE(dialog.DialogDemoRunning);
  Platform.Advance(1100);
  Platform.Tasks().Start([&] { dialog.CancelCommandButtonClick(); });
  for (int step = 0; step < 600 && !DemoEnded(); ++step) Platform.Advance(100);
  EXPECT_TRUE(DemoEnded());
  EXPECT_EQ(Shown.size(), 7u);
  EXPECT_EQ(BoxesSaying("Demo is cancelled"), 0);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.DialogDemoRunning);
  EXPECT_EQ(Instructions(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pentavore
