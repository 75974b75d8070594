// The CPU window while one of its actions waits (on the memory delay or a notice): what a
// person can still do there, and what is held until the waiting action has ended. Each
// person's action is started as a task, as the application starts it.

#include "cache/inst_cache_form.h"
#include "cache/data_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/memory_page_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "cpu/running_fixture.h"
#include "support/program_code.h"

namespace pentavore {
namespace {

class CpuWaitsTest : public RunningFixture {
 protected:
  CpuWaitsTest() { Cpu0.InstCacheFrm->SlowRAMOption.SetValue(true); }

  void Press(Button& Which) {
    Platform.Tasks().Start([&Which] { Which.RaiseClick(); });
  }
  void Act(std::function<void()> Action) { Platform.Tasks().Start(std::move(Action)); }
  // Time passes until nothing waits any more.
  void Settle() {
    for (int ms = 0; ms < 5000 && Platform.Tasks().WaitingCount() > 0; ++ms) Platform.Advance(1);
    ASSERT_EQ(Platform.Tasks().WaitingCount(), 0u) << "an action never ended";
  }
};

// The editing and stepping controls of the CPU window: none may be used while a step or a
// run step waits in the middle of an instruction.
std::vector<Control*> HeldControls(SimForm& Cpu) {
  return {&Cpu.RunCommand,       &Cpu.StepCommand,        &Cpu.ResetCommandButton, &Cpu.AddNewCommand,
          &Cpu.InsertAboveCommand, &Cpu.InsertBelowCommand, &Cpu.DeleteCommand,     &Cpu.EditCommand,
          &Cpu.MoveUpCommand,    &Cpu.MoveDownCommand,    &Cpu.OptimizeCommand,    &Cpu.AssembleCommand,
          &Cpu.FetchCommand,     &Cpu.DecodeCommand,      &Cpu.ExecuteCommand,     &Cpu.CPURegistersCombo,
          &Cpu.RemoveCommandButton, &Cpu.ShareCommandButton};
}

void ExpectHeld(SimForm& Cpu) {
  for (Control* control : HeldControls(Cpu)) EXPECT_FALSE(control->Enabled()) << control->Name();
  EXPECT_FALSE(Cpu.OSUserFrm->StartCommandButton.Enabled());
  EXPECT_FALSE(Cpu.OSUserFrm->StepCommand.Enabled());
}

// STEP waits on the memory delay of its store: meanwhile the CPU is held as by a run, and
// every other way of stepping it (STEP again, a double click or Enter on the code, the
// phase buttons) does nothing; the step ends with one instruction done and the CPU free.
TEST_F(CpuWaitsTest, AStepWaitingOnTheMemoryHoldsTheCpuAndNoSecondStepRunsBesideIt) {
  LoadCode({"MOV #3, R01", "STB R01, 20", "MOV #4, R02"});
  Cpu0.StepCommand.RaiseClick();  // MOV #3, R01
  ASSERT_EQ(Reg(1), 3);
  Press(Cpu0.StepCommand);  // the store, which waits
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u);
  ASSERT_TRUE(Cpu0.StepUnderway());
  ExpectHeld(Cpu0);

  const std::vector<std::function<void()>> others = {
      [this] { Cpu0.StepCommand.RaiseClick(); },      [this] { Cpu0.MemoryListView.DblClick(); },
      [this] { Cpu0.MemoryListView.KeyPress(13); },   [this] { Cpu0.FetchCommand.RaiseClick(); },
      [this] { Cpu0.DecodeCommand.RaiseClick(); },    [this] { Cpu0.ExecuteCommand.RaiseClick(); },
      [this] { Cpu0.RunCommand.RaiseClick(); }};
  for (const auto& other : others) Act(other);
  EXPECT_EQ(Platform.Tasks().WaitingCount(), 1u) << "another step began beside the waiting one";
  Settle();
  EXPECT_EQ(Reg(2), 0) << "the instruction after the store ran";
  EXPECT_EQ(Memory().PeekByte(0, 20), 3);
  EXPECT_FALSE(Cpu0.CPUCycleTimer.Enabled());
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());
  EXPECT_TRUE(Cpu0.StepCommand.Enabled());
  EXPECT_TRUE(Cpu0.ResetCommandButton.Enabled());
  EXPECT_TRUE(Cpu0.AddNewCommand.Enabled());
  EXPECT_TRUE(Cpu0.OSUserFrm->StartCommandButton.Enabled());
}

// STOP sets the stop at once, but the run step under way still waits on its memory access:
// until it has ended, choosing a program (a click or a double click) and RESET PROGRAM are
// refused with the notice of a running program.
TEST_F(CpuWaitsTest, AfterStopTheRunStepStillWaitingKeepsItsProgram) {
  Cpu0.CreateNewProgram("OTHER", 200, 0, 0, 2);
  LoadCode({"MOV #3, R01", "L:", "STB R01, 20", "JMP $L"});
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Cpu0.RunCommand.RaiseClick();
  for (int ms = 0; ms < 200 && Platform.Tasks().WaitingCount() == 0; ++ms) Platform.Advance(1);
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u) << "no run step waited on the memory";
  Cpu0.StopCommandButton.RaiseClick();
  ASSERT_TRUE(Cpu0.StopRun);
  Platform.Boxes.clear();

  Cpu0.ProgramInfoListView.SetSelectedIndex(1);
  Act([this] { Cpu0.ProgramInfoListView.Click(); });
  Act([this] { Cpu0.ResetCommandButtonClick(); });
  Act([this] { Cpu0.ProgramInfoListView.DblClick(); });
  const std::string refusal = "Stop currently running program first, before selecting another";
  ASSERT_EQ(Platform.Boxes.size(), 3u);
  EXPECT_EQ(Platform.Boxes[0].Text, refusal);
  EXPECT_EQ(Platform.Boxes[1].Text, refusal);
  EXPECT_EQ(Platform.Boxes[2].Text, "Please stop running program first");
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Settle();
  EXPECT_EQ(Memory().PeekByte(0, 20), 3);
  EXPECT_EQ(WithoutTime(Platform.LastNotice().Text), "CPU 0: Run time = ");
  EXPECT_TRUE(Cpu0.ResetCommandButton.Enabled());
}

// A person's change of what the waiting store works on (its data, the caches, the stage
// registers) comes after the store, between two instructions: the change waits, the store
// ends as it began, and what the person asked for is what stays.
TEST_F(CpuWaitsTest, ChangesOfDataCachesAndStagesWaitForTheStoreUnderWay) {
  struct Case {
    const char* Name;
    std::function<void()> Change;
    uint8_t ByteAfter;  // the byte the store writes, once both are done
  };
  MemoryPageForm& data = *Cpu0.MemoryPageFrm;
  const std::vector<Case> cases = {
      {"the data memory's RESET ALL", [&data] { data.ResetCommand.RaiseClick(); }, 0},
      {"UPDATE of the stored row",
       [&data] {
         data.MemoryPageListView.SetSelectedIndex(3);  // page 0, bytes 16 to 23
         data.MemoryPageListView.RaiseClick();
         data.MemDataTextBox[4].SetText("AA");
         data.UpdateCommand.RaiseClick();
       },
       0xAA},
      {"the data cache's FLUSH", [this] { Cpu0.DataCacheFrm->FlushCommand.RaiseClick(); }, 3},
      {"the instruction cache's RESET", [this] { Cpu0.InstCacheFrm->ResetCommand.RaiseClick(); }, 3},
      {"the pipeline's FLUSH", [this] { Cpu0.InstPipelineFrm->FlushCommand.RaiseClick(); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadCode({"MOV #3, R01", "STB R01, 20", "MOV #4, R02"});
    Cpu0.StepCommand.RaiseClick();
    Press(Cpu0.StepCommand);  // the store, which waits
    ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u);
    Act(c.Change);
    Act(c.Change);  // a second one, while the first waits, is refused
    EXPECT_EQ(Platform.Tasks().WaitingCount(), 2u) << "the change did not wait for the store";
    Settle();
    EXPECT_EQ(Memory().PeekByte(0, 20), c.ByteAfter);
    EXPECT_EQ(Reg(1), 3);
    EXPECT_EQ(Reg(2), 0);
    EXPECT_TRUE(Cpu0.StepCommand.Enabled());
  }
}

// EXECUTE stores to memory and waits: the phase buttons and a second EXECUTE do nothing
// meanwhile, and the phases then go on in order.
TEST_F(CpuWaitsTest, APhaseButtonWaitingOnTheMemoryRunsAlone) {
  LoadCode({"MOV #3, R01", "STB R01, 20", "MOV #4, R03"});
  for (Button* phase : {&Cpu0.FetchCommand, &Cpu0.DecodeCommand, &Cpu0.ExecuteCommand, &Cpu0.FetchCommand,
                        &Cpu0.DecodeCommand}) {
    ASSERT_TRUE(phase->Enabled()) << phase->Name();
    Press(*phase);
    Settle();
  }
  ASSERT_EQ(Reg(1), 3);
  Press(Cpu0.ExecuteCommand);
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u) << "the store did not wait";
  ExpectHeld(Cpu0);
  for (Button* other : {&Cpu0.ExecuteCommand, &Cpu0.FetchCommand, &Cpu0.DecodeCommand})
    Act([other] { other->RaiseClick(); });
  EXPECT_EQ(Platform.Tasks().WaitingCount(), 1u);
  Settle();
  EXPECT_EQ(Memory().PeekByte(0, 20), 3);
  EXPECT_EQ(Reg(3), 0) << "a phase ran past the store";
  EXPECT_TRUE(Cpu0.FetchCommand.Enabled());
  EXPECT_FALSE(Cpu0.DecodeCommand.Enabled());
  EXPECT_FALSE(Cpu0.ExecuteCommand.Enabled());
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());
}

// The compiler's RUN and LOAD stay disabled while any CPU runs and come back as they were
// once the last has stopped, in whichever order the person presses STOP.
TEST_F(CpuWaitsTest, TheCompilersRunAndLoadComeBackOnceTheLastCpuStops) {
  CompilerUserForm& compiler = *Sim.CompilerUserFrm;
  LoadCode({"L:", "JMP $L"});
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu1 = *Sim.StartCpu();
  ASSERT_GE(CreateProgram(cpu1, "LOOP", 200), 0);
  AppendCode(cpu1, {"L:", "JMP $L"});
  cpu1.SpeedSlider.SetValue(1);
  for (const bool firstStopsFirst : {true, false}) {
    // A compiled program that may be loaded and run.
    compiler.RunCommandButton.SetEnabled(true);
    compiler.TransferCommandButton.SetEnabled(true);
    Press(Cpu0.RunCommand);
    Press(cpu1.RunCommand);
    Platform.Advance(50);  // many run steps, each stopping and starting the CPU's controls
    ASSERT_FALSE(Cpu0.StopRun);
    ASSERT_FALSE(cpu1.StopRun);
    EXPECT_FALSE(compiler.RunCommandButton.Enabled());
    SimForm& first = firstStopsFirst ? Cpu0 : cpu1;
    SimForm& second = firstStopsFirst ? cpu1 : Cpu0;
    Press(first.StopCommandButton);
    Platform.Advance(50);  // the run step under way sees the stop
    EXPECT_FALSE(compiler.RunCommandButton.Enabled()) << "one CPU still runs";
    EXPECT_FALSE(compiler.TransferCommandButton.Enabled());
    Press(second.StopCommandButton);
    Platform.Advance(50);
    EXPECT_TRUE(compiler.RunCommandButton.Enabled());
    EXPECT_TRUE(compiler.TransferCommandButton.Enabled());
  }
}

}  // namespace
}  // namespace pentavore
