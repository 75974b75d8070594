// Starting CPUs 1 to 3 from a CPU window, and closing them with their questions.

#include <filesystem>
#include <fstream>

#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/scratch_folder.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class CpuWindows : public SimulatorFixture {
 protected:
  // Presses NEW CPU in the given window and returns the window with the highest number. That is
  // the new one only while the numbers in use have no gap: with CPU 0 alone, the count becomes 2
  // and Cpu(1) comes back.
  SimForm& Start(SimForm& from) {
    from.NewCPUCommand.RaiseClick();
    return *Sim.Cpu(Sim.CountActiveCPUs() - 1);
  }
  // All three presses go to CPU 0's window, and with CPU 0 they fill the simulator's limit of
  // four.
  void StartThree() {
    for (int k = 0; k < 3; ++k) Cpu0.NewCPUCommand.RaiseClick();
  }
};

TEST_F(CpuWindows, ThreeStartsGiveCpusOneToThreeAndAFourthIsRefused) {
  StartThree();
  for (int16_t n = 1; n <= 3; ++n) {
    SimForm* cpu = Sim.Cpu(n);
    // ASSERT rather than EXPECT, since the lines below use the pointer.
    ASSERT_NE(cpu, nullptr);
    EXPECT_TRUE(cpu->Visible());
    EXPECT_EQ(cpu->RegSetListView.Count(), 32);
    EXPECT_EQ(Sim.CPUTable[n].LooselyCoupled, 0);
    EXPECT_EQ(Sim.CPUTable[n].ByteOrder, 0);
  }
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
  // The press comes from CPU 2's window this time: the limit counts the CPUs of the whole
  // simulator, whichever window asks.
  Sim.Cpu(2)->NewCPUCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Number of CPUs cannot exceed 4", 48}));
  EXPECT_EQ(Sim.CountActiveCPUs(), 4);
}

TEST_F(CpuWindows, ALooseBigEndianCpuHasItsOwnOs) {
  // The options describe the CPU to be started, so they are set before the press. CPU 0 itself
  // stays "Tightly coupled" in the list checked at the end.
  Cpu0.CouplingLooseOption.SetValue(true);
  Cpu0.BigEndianOption.SetValue(true);
  SimForm& cpu1 = Start(Cpu0);
  EXPECT_EQ(Sim.CPUTable[1].LooselyCoupled, 1);
  EXPECT_EQ(Sim.CPUTable[1].ByteOrder, 1);
  EXPECT_EQ(cpu1.OSXCommand.Caption(), "OS 1...");
  EXPECT_FALSE(cpu1.OS0CommandButton.Enabled());
  EXPECT_EQ(Cpu0.CPUListCombo.List(), (std::vector<std::string>{"0: Tightly coupled", "1: Loosely coupled"}));
}

// The programs already in the shared code memory are there on a new tightly coupled CPU:
// its lists show them, with their breakpoints, the selected one is ready to run, and a
// later change of code reaches both CPUs.
TEST_F(CpuWindows, ANewTightlyCoupledCpuTakesOverTheProgramsInSharedMemory) {
  CreateProgram(Cpu0, "First", 0);
  AppendCode(Cpu0, {"MOV #5, R01", "Loop:", "SUB #1, R01", "JNE $Loop", "HLT"});
  // The returned number is kept to check below that the new CPU has this program as its current
  // process.
  const int16_t second = CreateProgram(Cpu0, "Second", 100);
  AppendCode(Cpu0, {"ADD #2, R02", "HLT"});
  // Row 2 is "SUB #1, R01", as the label "Loop:" takes row 1 for itself.
  Cpu0.MemoryListView.SetChecked(2, true);
  Cpu0.MemoryListView.ItemCheck(2);

  SimForm& cpu1 = Start(Cpu0);
  ASSERT_EQ(cpu1.ProgramInfoListView.Count(), 2);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(cpu1.ProgramInfoListView.Item(row).SubItems, Cpu0.ProgramInfoListView.Item(row).SubItems) << row;
    EXPECT_EQ(cpu1.ProgramInfoListView.Item(row).Tag, Cpu0.ProgramInfoListView.Item(row).Tag) << row;
  }
  EXPECT_EQ(cpu1.ProgramListCombo.List(), Cpu0.ProgramListCombo.List());
  EXPECT_EQ(MemoryRows(cpu1), MemoryRows(Cpu0));
  EXPECT_TRUE(cpu1.MemoryListView.Item(2).Checked);
  EXPECT_EQ(cpu1.ProgramInfoListView.SelectedIndex(), 1);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, second);
  EXPECT_EQ(cpu1.BaseRegTextBox.Text(), "100");
  // The first program fills rows 0 to 4, its label included, so the second one starts at row 5.
  EXPECT_EQ(cpu1.MemoryListView.SelectedIndex(), 5);  // the PC at the selected program's start
  EXPECT_TRUE(cpu1.RunCommand.Enabled());
  EXPECT_TRUE(cpu1.AddNewCommand.Enabled());
  EXPECT_EQ(cpu1.OSUserFrm->ProgramsListView.Count(), 2);

  // One more line on CPU 0 makes 5 + 2 + 1 = 8 rows, and CPU 1 shows them without being started
  // again.
  AppendCode(Cpu0, {"SUB #1, R02"});
  EXPECT_EQ(MemoryRows(cpu1), MemoryRows(Cpu0));
  EXPECT_EQ(cpu1.MemoryListView.Count(), 8);
}

// A jump may name a label further down: the new CPU takes the program over whole, with no
// box, and runs it.
TEST_F(CpuWindows, ANewCpuTakesOverAProgramThatJumpsToALabelFurtherDown) {
  CreateProgram(Cpu0, "Calls", 0);
  AppendCode(Cpu0, {"MSF", "HLT", "SUB:", "INC R01", "RET"});
  Cpu0.MemoryListView.SetSelectedIndex(1);
  // The call goes in above row 1, once its label exists. The rows are then MSF, CAL $SUB, HLT,
  // SUB:, INC R01, RET: six of them, with the label two rows below the call.
  Cpu0.Code.InsertAboveCommandClick("CAL $SUB", 2, 0, 4);
  ASSERT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
  ASSERT_EQ(Cpu0.Code.InstListPtr(), 6);

  SimForm& cpu1 = Start(Cpu0);
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
  EXPECT_EQ(MemoryRows(cpu1), MemoryRows(Cpu0));
  // The program is picked in CPU 1's own list, so the run and its register belong to CPU 1 and not
  // to CPU 0.
  cpu1.ProgramInfoListView.SetSelectedIndex(0);
  cpu1.ProgramInfoListView.RaiseClick();
  cpu1.RunCommand.RaiseClick();
  // The run proceeds in virtual time, so the test has to move the clock on before it looks at the
  // outcome.
  Platform.Advance(5000);
  ASSERT_EQ(Platform.Boxes.size(), 1u) << Platform.Boxes.front().Text;
  // Only the start of the text is compared, because the measured time follows it.
  EXPECT_EQ(Platform.LastNotice().Text.rfind("CPU 1: Run time = ", 0), 0u) << Platform.LastNotice().Text;
  EXPECT_EQ(cpu1.Registers.PeekRegisterValue(1), 1);  // the routine ran once, then HLT
}

TEST_F(CpuWindows, ALooselyCoupledCpuStartsWithoutThePrograms) {
  CreateProgram(Cpu0, "First", 0);
  AppendCode(Cpu0, {"HLT"});
  // Loose coupling is chosen after CPU 0 has its program: the new CPU does not share that memory,
  // so its lists stay empty and there is nothing to run.
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu1 = Start(Cpu0);
  EXPECT_EQ(cpu1.ProgramInfoListView.Count(), 0);
  EXPECT_EQ(cpu1.MemoryListView.Count(), 0);
  EXPECT_FALSE(cpu1.RunCommand.Enabled());
}

TEST_F(CpuWindows, ClosingCpuTwoFreesItsNumberAndEveryListForgetsIt) {
  StartThree();
  SimForm* cpu2 = Sim.Cpu(2);
  // Answers are scripted before the call that asks, as the question is put and answered inside
  // QueryClose.
  Platform.ScriptAnswer(Answer::No);
  cpu2->QueryClose();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Stopping CPU 2. Do you wish to continue?", 4 + 48}));
  ASSERT_EQ(Sim.Cpu(2), cpu2);  // No leaves it open

  // Registers CPU 2's OS window as stay-on-top, so that the close has an entry to remove. An entry
  // left behind would be met by the toggle after the close.
  Sim.SetStayOnTop(1, *cpu2->OSUserFrm);
  // The closing CPU must give back exactly one timer resolution request; the others keep theirs.
  const int requests = Platform.TimerResolutionRequests;
  Platform.ScriptAnswer(Answer::Yes);
  cpu2->QueryClose();
  Sim.ToggleStayOnTopWindows();  // nothing refers to the closed CPU's windows
  EXPECT_EQ(Sim.Cpu(2), nullptr);
  EXPECT_EQ(Sim.CPUTable[2].CPUWindow, nullptr);
  EXPECT_EQ(Sim.CPUTable[2].OSWindow, nullptr);
  EXPECT_EQ(Platform.TimerResolutionRequests, requests - 1);
  const std::vector<std::string> left{"0: Tightly coupled", "1: Tightly coupled", "3: Tightly coupled"};
  for (int n : {0, 1, 3}) EXPECT_EQ(Sim.Cpu(n)->CPUListCombo.List(), left) << n;
  // With CPU 2 gone, a place in the list is no longer the CPU's number: CPU 3 stands at index 2
  // and must still be the selected entry of its own window.
  EXPECT_EQ(Sim.Cpu(3)->CPUListCombo.ListIndex(), 2);
  EXPECT_EQ(Sim.CompilerUserFrm->CPUXferListCombo.List(), (std::vector<std::string>{"0", "1", "3"}));
  EXPECT_FALSE(Sim.CPUTable[0].OSWindow->ReadyQueueFrm->CPUShapeActive(2));

  // The free number in the middle is taken again, so the new CPU is 2 and not 4.
  Sim.Cpu(3)->NewCPUCommand.RaiseClick();
  ASSERT_NE(Sim.Cpu(2), nullptr);
  EXPECT_EQ(Sim.Cpu(2)->MyProcessorNo, 2);
  EXPECT_EQ(Cpu0.CPUListCombo.ListCount(), 4);
}

TEST_F(CpuWindows, TheCpuListBringsAnotherCpuForward) {
  SimForm& cpu1 = Start(Cpu0);
  Platform.WindowMoves.clear();
  // With CPUs 0 and 1 open, index 1 is CPU 1.
  Cpu0.CPUListCombo.SetListIndex(1);
  EXPECT_TRUE(Platform.IsForegroundWindow(cpu1));
  Cpu0.CPUListCombo.SetListIndex(0);  // its own entry: nothing to bring forward
  EXPECT_TRUE(Platform.IsForegroundWindow(cpu1));
}

TEST_F(CpuWindows, ABusyCpuAsksFirstWhetherToStopTheSimulation) {
  SimForm& cpu1 = Start(Cpu0);
  // Makes the CPU count as running without starting a program.
  cpu1.StopRun = false;
  Platform.ScriptAnswer(Answer::Cancel);
  cpu1.QueryClose();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"CPU is busy. Do you really wish to stop simulation?", 1 + 48}));
  ASSERT_EQ(Sim.Cpu(1), &cpu1);

  // A busy CPU asks two questions, answered in this order: Ok to stopping the simulation, then Yes
  // to stopping the CPU. Cancel above ended the close at the first.
  Platform.ScriptAnswer(Answer::Ok);
  Platform.ScriptAnswer(Answer::Yes);
  cpu1.QueryClose();
  EXPECT_EQ(Sim.Cpu(1), nullptr);
}

TEST_F(CpuWindows, AnIdleCpuHoldingAProcessIsBusyUnlessItsOsCycles) {
  SimForm& cpu1 = Start(Cpu0);
  // The process entry is made by hand. StopRun is untouched here, so the process assigned to CPU 1
  // is what makes it busy.
  Sim.ProcessTable.resize(1);
  Sim.ProcessTable[0].InUse = true;
  Sim.ProcessTable[0].RunningCPU = 1;
  EXPECT_TRUE(cpu1.CPUIsBusy());
  cpu1.OSUserFrm->OSCycleTimer.SetEnabled(true);
  EXPECT_FALSE(cpu1.CPUIsBusy());
  cpu1.OSUserFrm->OSCycleTimer.SetEnabled(false);
  // The same process now belongs to CPU 0, so it no longer holds CPU 1, even with the OS timer
  // off.
  Sim.ProcessTable[0].RunningCPU = 0;
  EXPECT_FALSE(cpu1.CPUIsBusy());
  Sim.ProcessTable.clear();
}

TEST_F(CpuWindows, ClosingCpuZeroAsksOnlyTheStopQuestionWithNothingUnsaved) {
  Platform.ScriptAnswer(Answer::No);
  // The window is shown first, so that its being visible after No means something.
  Cpu0.Show();
  Cpu0.QueryClose();
  EXPECT_TRUE(Cpu0.Visible());
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.QueryClose();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Stopping the simulator. Do you wish to continue?", 4 + 48}));
  // Two closes gave two boxes, one question each.
  EXPECT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Sim.Cpu(0), nullptr);  // the application ends with CPU 0's window
}

TEST_F(CpuWindows, SourceRecoveryFilesGoOnlyAfterTheLastYes) {
  ScratchFolder work;
  // The simulator works in the scratch folder, so the recovery file it deletes is the one written
  // here.
  Platform.WorkFolder = work.Path().string();
  const auto recovery = work / "~[0001]NoName.tx$";
  std::ofstream(recovery) << "x";
  auto& compiler = *Sim.CompilerUserFrm;
  ASSERT_FALSE(compiler.SourceTabs.empty());
  // A modified source tab and a program row with SAVESTATUS "1" bring up one question each. The
  // second already asks about stopping the simulator, so two answers carry a close through.
  compiler.SourceTabs[0].InUse = true;
  compiler.SourceTabs[0].ModifiedSinceSave = true;
  Cpu0.ProgramInfoListView.AddItem("P1", "");
  Cpu0.ProgramInfoListView.SetCell(0, "SAVESTATUS", "1");

  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptAnswer(Answer::No);
  Cpu0.QueryClose();
  EXPECT_EQ(Platform.Boxes.at(0).Text, "There are unsaved source files. Do you wish to continue?");
  EXPECT_EQ(Platform.LastNotice().Text, "There are unsaved programs. Do you still wish to stop the simulator?");
  EXPECT_TRUE(std::filesystem::exists(recovery));  // the user turned back: the safety net stays

  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.QueryClose();
  EXPECT_FALSE(std::filesystem::exists(recovery));
}

TEST_F(CpuWindows, ShowOpensTheInstructionDialogAsAViewer) {
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  // Starts as true, so the test fails if the dialog never opens and the action below never runs.
  bool couldChange = true;
  // Runs while the dialog is open, the only time its viewer state can be seen. Hiding the dialog
  // lets ShowCommand's click return.
  Platform.ModalActions.push_back([&](Form&) {
    couldChange = dialog.ApplyCommand.Visible() || dialog.EnterLabelCommand.Visible() || dialog.LabelTextBox.Visible();
    dialog.Hide();
  });
  Cpu0.ShowCommand.RaiseClick();
  EXPECT_FALSE(couldChange);
  // The controls are back after the viewer closes: the same dialog object also serves for entering
  // instructions, which needs them.
  EXPECT_TRUE(dialog.ApplyCommand.Visible());
  EXPECT_TRUE(dialog.LabelTextBox.Visible());
}

}  // namespace
}  // namespace pentavore
