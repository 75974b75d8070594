// A program removed while the instruction dialog is open on it, or while the demo's
// walkthrough composes an instruction for it: nothing is added to a program that has gone
// or whose slot a new program took, and no UNDO is left that could reach a later program.
// CPU 1 shares CPU 0's code; each person's action is started as a task.

#include <gtest/gtest.h>

#include "programs/new_instruction_form.h"
#include "shell/message_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

const Notice kProgramGone{"The program of this dialog has been removed", 48};

enum class Removal { AllPrograms, TheProgram };
enum class Opened { AddNew, InsertBelow };

struct RemovalCase {
  const char* Name;
  Removal How;
  int RemovingCpu;
  Opened With;
  bool NewProgramInItsPlace;  // a program made afterwards at the same base takes its slot
};
void PrintTo(const RemovalCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RemovalBesideTheDialog : public SimulatorFixture {
 protected:
  RemovalBesideTheDialog() {
    Cpu0.CouplingTightOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
  }

  void Act(Form& Window, std::function<void()> Action) { Window.Perform(&Platform.Tasks(), std::move(Action)); }
  void Press(Form& Window, Button& Which) {
    Act(Window, [&Which] { Which.RaiseClick(); });
    Platform.Advance(10);
  }
  // The person answers Yes to every question of the removal.
  void Remove(Removal How, SimForm& Cpu) {
    for (int question = 0; question < 2; ++question) Platform.ScriptAnswer(Answer::Yes);
    Press(Cpu, How == Removal::AllPrograms ? Cpu.ClearCommandButton : Cpu.RemoveCommandButton);
  }
  std::vector<std::string> NoticeTexts() const {
    std::vector<std::string> texts;
    for (const Notice& notice : Platform.Boxes) texts.push_back(notice.Text);
    return texts;
  }

  SimForm* Cpu1 = nullptr;
};

class RemovalBesideAnOpenDialog : public RemovalBesideTheDialog, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalBesideAnOpenDialog, AddsNothingAndLeavesNoUndo) {
  const RemovalCase& c = GetParam();
  CreateProgram(Cpu0, "P", 100);
  AppendCode(Cpu0, {"MOV #5, R01", "HLT"});
  ClickMemoryRow(Cpu0, 1);
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  Press(Cpu0, c.With == Opened::AddNew ? Cpu0.AddNewCommand : Cpu0.InsertBelowCommand);
  ASSERT_TRUE(dialog.Visible());

  Remove(c.How, *Sim.Cpu(c.RemovingCpu));
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
  std::vector<std::string> rows;
  if (c.NewProgramInItsPlace) {
    ASSERT_EQ(CreateProgram(*Cpu1, "Q", 100), 0);  // the removed program's slot
    AppendCode(*Cpu1, {"NOP"});
    rows = MemoryRows(Cpu0);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(Cpu0.NewInstructionFrm->BaseAddressText.Text(), "100");
  }
  Platform.Boxes.clear();
  const bool undoBefore = Cpu0.UndoCommand.Enabled();
  Press(dialog, dialog.ApplyCommand);
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>{kProgramGone});
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(MemoryRows(*Cpu1), rows);
  EXPECT_EQ(Cpu0.UndoCommand.Enabled(), undoBefore);

  // What UNDO still holds is the new program's own edit, at most. CPU 1, which made that
  // edit, stood on its instruction: it is told, and Q starts again there.
  Platform.Boxes.clear();
  Press(Cpu0, Cpu0.UndoCommand);
  EXPECT_EQ(MemoryRows(Cpu0), std::vector<std::string>{});
  EXPECT_FALSE(Cpu0.UndoCommand.Enabled());
  const std::vector<std::string> told{"CPU1: The instruction at PC 0 of Q has been deleted. The program has been reset."};
  EXPECT_EQ(NoticeTexts(), c.NewProgramInItsPlace ? told : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Removals, RemovalBesideAnOpenDialog,
    ::testing::Values(RemovalCase{"AllProgramsOnTheCoupledCpu", Removal::AllPrograms, 1, Opened::AddNew, false},
                      RemovalCase{"AllProgramsOnItsOwnCpu", Removal::AllPrograms, 0, Opened::InsertBelow, false},
                      RemovalCase{"TheProgramOnTheCoupledCpu", Removal::TheProgram, 1, Opened::InsertBelow, false},
                      RemovalCase{"TheProgramOnItsOwnCpu", Removal::TheProgram, 0, Opened::AddNew, false},
                      RemovalCase{"AllProgramsThenANewOneInItsSlot", Removal::AllPrograms, 1, Opened::AddNew, true},
                      RemovalCase{"TheProgramThenANewOneInItsSlot", Removal::TheProgram, 0, Opened::InsertBelow, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The demo's walkthrough composes its instruction for the program the demo made. REMOVE ALL
// PROGRAMS on the coupled CPU, while the guide presses ADD NEW... (the person reads the
// question for a while) or types the source value, ends the walkthrough: the demo ends as
// ever, with nothing added and nothing to undo.
struct DemoMoment {
  const char* Name;
  std::function<bool(SimForm& Cpu0)> Reached;
};
void PrintTo(const DemoMoment& Moment, std::ostream* Out) { *Out << Moment.Name; }

class RemovalDuringTheDemo : public RemovalBesideTheDialog, public ::testing::WithParamInterface<DemoMoment> {};

TEST_P(RemovalDuringTheDemo, EndsTheWalkthroughWithNothingAdded) {
  for (int note = 101; note <= 109; ++note)
    Platform.ModalActions.push_back([this](Form& shown) {
      Platform.WaitFor(1000);
      if (shown.Visible()) Sim.MessageFrm->ContinueCommandClick();
    });
  Act(Cpu0, [this] { Cpu0.FormKeyDown(120); });
  for (int ms = 0; ms < 60000 && !GetParam().Reached(Cpu0); ++ms) Platform.Advance(1);
  ASSERT_TRUE(GetParam().Reached(Cpu0));

  int32_t askedAt = -1;
  Platform.NoticeClosesWhen = [&] {
    if (askedAt < 0) askedAt = Platform.TickCount();
    return Platform.TickCount() >= askedAt + 1500;
  };
  Remove(Removal::AllPrograms, *Cpu1);
  const Notice end{"End of demo mode", 64};
  for (int step = 0; step < 600 && Platform.LastNotice() != end; ++step) Platform.Advance(100);
  EXPECT_EQ(Platform.LastNotice(), end);
  EXPECT_EQ(MemoryRows(Cpu0), std::vector<std::string>{});
  EXPECT_EQ(MemoryRows(*Cpu1), std::vector<std::string>{});
  EXPECT_FALSE(Cpu0.NewInstructionFrm->Visible());
  EXPECT_FALSE(Cpu0.UndoCommand.Enabled());
  EXPECT_FALSE(Sim.DemoModeActive);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RemovalDuringTheDemo,
    ::testing::Values(DemoMoment{"WhileTheGuidePressesAddNew", [](SimForm& C) { return C.AddNewCommand.Pressed(); }},
                      DemoMoment{
                          "WhileTheGuideTypesTheSourceValue",
                          [](SimForm& C) { return C.NewInstructionFrm->Groups[1].Source.ValTextBox.Text() == "10"; }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace pentavore
