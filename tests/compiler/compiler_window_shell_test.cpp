// The compiler window's make-up, its pages, its splitter, closing it, and the buttons that
// bring other windows forward.

#include <gtest/gtest.h>

#include "compiler/window/program_tool_form.h"
#include "os/kernel/os_user_form.h"
#include "shell/window_services.h"
#include "source_tab_fixture.h"

namespace pentavore::testing {
namespace {

// Checks the compiler window as a whole: how its controls start, which page it shows, how the
// splitter and a resize share out the space, and what survives closing. Closing only hides the
// window, so the source tabs, their compiled programs and the chosen page must still be there when
// it is shown again. Calls that bring a window forward are read from the moves the test platform
// records, not from a real desktop.
class CompilerWindowShell : public SourceTabFixture {
 protected:
  // Compares only the beginning of the caption, so text that follows it does not matter. The whole
  // record is searched, so a move made earlier in the same test counts too.
  bool ForegroundStartsWith(const std::string& caption) const {
    for (const std::string& move : Platform.WindowMoves)
      if (move.rfind("fore:" + caption, 0) == 0) return true;
    return false;
  }
};

TEST_F(CompilerWindowShell, ControlsStartWithTheirCaptionsAndStates) {
  // Holds pointers, so the loop reads the live controls of this window; the caption also labels a
  // failed check.
  struct ButtonState {
    const Button* Control;
    const char* Caption;
    bool Enabled;
  };
  const std::vector<ButtonState> buttons{
      {&Window.NewCommand, "NEW", true},
      {&Window.CompileCommandButton, "COMPILE", false},
      {&Window.RunCommandButton, "RUN", false},
      {&Window.CancelCommandButton, "CANCEL", false},
      {&Window.SymbolTableCommand, "SHOW SYMBOL TABLE...", false},
      {&Window.SubDetailsCommand, "SHOW SUBROUTINE  LIST...", false},
      {&Window.ASTCommand, "SHOW AST...", false},
      {&Window.ClassMapCommand, "SHOW CLASS    MAP...", false},
      {&Window.SaveCommandButton, "SAVE...", false},
      {&Window.PrintSrcCommand, "PRINT...", false},
      {&Window.TransferCommandButton, "LOAD IN    MEMORY...", false},
      {&Window.PrintCodeCommand, "PRINT...", false},
      {&Window.SaveCodeCommand, "SAVE...", false},
      {&Window.ShowCodeCommand, "SHOW...", false},
      {&Window.HelpCommand, "SHOW HELP INFORMATION...", true},
      {&Window.ShowOSCommand, "SHOW OS 0...", true},
      {&Window.ShowCPUCommand, "SHOW CPU 0 ...", true},
      {&Window.CloseFormCommand, "CLOSE", true},
  };
  for (const ButtonState& b : buttons) {
    EXPECT_EQ(b.Control->Caption(), b.Caption);
    EXPECT_EQ(b.Control->Enabled(), b.Enabled) << b.Caption;
  }
  struct CheckState {
    const CheckBox* Control;
    const char* Caption;
    int Value;
    bool Enabled;
  };
  const std::vector<CheckState> checks{
      {&Window.OptimizeCheck, "Enable optimizer", 0, true},
      {&Window.FastCompileCheckBox, "Enable fast compilation", 1, false},
      {&Window.GenCodeCheck, "Generate program code", 1, true},
      {&Window.DependencyCheck, "Show data dependencies", 0, true},
      {&Window.DisplayOnlyFirstErrCheck, "Display all compiler errors", 0, true},
      {&Window.ProfilingReqCheck, "Required", 0, true},
      {&Window.AllProfilesCheck, "All", 1, false},
      {&Window.AutoSaveCheck, "Auto save source files", 0, true},
      {&Window.UseCompOptCheck, "Use compiler optimisations", 0, false},
      {&Window.AutoBaseAddressCheck, "Auto", 1, true},
  };
  // The starting value and the enabled state are separate: fast compilation and "All" start
  // ticked, yet cannot be changed until something enables them.
  for (const CheckState& c : checks) {
    EXPECT_EQ(c.Control->Caption(), c.Caption);
    EXPECT_EQ(c.Control->Value(), c.Value) << c.Caption;
    EXPECT_EQ(c.Control->Enabled(), c.Enabled) << c.Caption;
  }
  // The base address box starts at -1 and disabled, in step with "Auto" being ticked above.
  EXPECT_EQ(Window.BaseAddressTextBox.Text(), "-1");
  EXPECT_FALSE(Window.BaseAddressTextBox.Enabled());
  EXPECT_TRUE(Window.CodeSizeTextBox.Locked);
  EXPECT_TRUE(Window.SelectedOptimizerOption.Value());
  EXPECT_FALSE(Window.SelectedOptimizerOption.Enabled());
  EXPECT_EQ(Window.OptimiserOptionsListView.Count(), 17);
  EXPECT_EQ(Window.OptimiserOptionsListView.Item(16).Text(), "Apply tail recursion in leaf subroutines");
  EXPECT_FALSE(Window.OptimiserOptionsListView.Enabled());
  EXPECT_EQ(Window.CPUListCombo.Text(), "0");
  EXPECT_EQ(Window.CPUXferListCombo.Text(), "0");
  EXPECT_TRUE(S.FastCompile);
  EXPECT_EQ(Window.CodeListView[0]->ColumnHeaders()[4].Width, 0);  // the dependency columns are hidden
  EXPECT_FALSE(Window.FileBackupTimer.Running());
  EXPECT_TRUE(Window.SystemUpRSTimer.Running());
  EXPECT_EQ(Window.SourceFrame.Caption(), "PROGRAM SOURCE (INPUT)");
  EXPECT_EQ(Window.ProgressFrame.Caption(), "COMPILER PROGRESS");
  EXPECT_EQ(Window.CodeFrame.Caption(), "PROGRAM CODE (OUTPUT)");

  const std::vector<std::tuple<std::string, std::string, std::string>> pages{
      {"Edit Source", "EDITSOURCE", "Commands for source editing"},
      {"Compile", "COMPILE", "Compiler commands and views"},
      {"Optimize", "OPTIMIZE", "Compiler optimization enable and set options"},
      {"Options", "OPTIONS", "Various compiler directive options"},
      {"Compiler Help", "COMPILER_HELP", "Help information on compiler"}};
  // The count is asserted first because the loop reads one tab for each expected page and would
  // run past the end of a shorter strip.
  ASSERT_EQ(Window.CompilerTabStrip.TabCount(), 5);
  for (size_t i = 0; i < pages.size(); ++i) {
    // The type needs its full name here, because the fixture has a member called Tab that hides
    // it.
    const ::pentavore::Tab& tab = Window.CompilerTabStrip.Tabs()[i];
    // std::tie builds a tuple of references, so caption, key and tooltip are compared together
    // with the expected tuple.
    EXPECT_EQ(std::tie(tab.Caption, tab.Key, tab.ToolTipText), pages[i]);
  }
}

TEST_F(CompilerWindowShell, TheFirstShowingSelectsEditSourceAndLaterResizesKeepThePage) {
  // 0 means that no page is selected. Pages count from 1 and CompOptFrame from 0, so page 1 shows
  // frame 0 and page 4 shows frame 3.
  EXPECT_EQ(Window.CompilerTabStrip.SelectedTab(), 0);
  Window.Show();
  EXPECT_EQ(Window.CompilerTabStrip.SelectedTab(), 1);
  EXPECT_TRUE(Window.CompOptFrame[0].Visible());
  EXPECT_FALSE(Window.CompOptFrame[3].Visible());
  Window.CompilerTabStrip.SelectTab(4);
  // The resize and the second showing both come after the first one, so neither may go back to
  // page 1.
  Window.Resize(Window.ScaleWidth + 1500, Window.ScaleHeight);
  Window.Hide();
  Window.Show();
  EXPECT_EQ(Window.CompilerTabStrip.SelectedTab(), 4);
  EXPECT_TRUE(Window.CompOptFrame[3].Visible());
  EXPECT_FALSE(Window.CompOptFrame[0].Visible());
}

TEST_F(CompilerWindowShell, MovingTheSplitterLaysOutEveryTabsBoxes) {
  // Two more tabs make three, so the loop below can check that boxes of tabs that are not current
  // are laid out as well.
  Window.NewCommand.RaiseClick();
  Window.NewCommand.RaiseClick();
  EXPECT_EQ(Window.Splitter1.Position(), 60);
  // 5 lies below the lower limit and is raised to 20; further down, 99 is cut to 95.
  Window.Splitter1.SetPosition(5);
  EXPECT_EQ(Window.Splitter1.Position(), 20);
  const int sourceHeight = Window.SourceFrame.Height;
  // At 20 percent the source frame gets a fifth of the height that remains after the 30 between
  // the frames. A splitter height of 5030 would give 1000, with the progress frame starting at
  // 1030.
  EXPECT_EQ(sourceHeight, (Window.Splitter1.Height - 30) / 5);
  EXPECT_EQ(Window.ProgressFrame.Top, sourceHeight + 30);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Window.SourceTextBox[i]->Width, Window.SourceFrame.Width - 30 - 2 * 60);
    EXPECT_EQ(Window.SourceTextBox[i]->Height, sourceHeight - 585 - 100);
    EXPECT_EQ(Window.ProgressTextBox[i]->Height, Window.ProgressFrame.Height - 180 - 50);
  }
  EXPECT_EQ(Window.TabStrip1.Height, sourceHeight - 210 - 50);
  Window.Splitter1.SetPosition(99);
  EXPECT_EQ(Window.Splitter1.Position(), 95);

  // A resize scales from the arrangement the splitter left.
  const int progressHeight = Window.ProgressTextBox[2]->Height;
  Window.Resize(Window.ScaleWidth, Window.ScaleHeight * 2);
  // The window is twice as high, so the box should be too; the tolerance of 2 allows for rounding
  // to whole units.
  EXPECT_NEAR(Window.ProgressTextBox[2]->Height, 2 * progressHeight, 2);
}

TEST_F(CompilerWindowShell, ClosingOnlyHidesAndShowingAgainFindsEverything) {
  ASSERT_EQ(CompileTab(Program("KEPT")).Number, 0);
  Window.NewCommand.RaiseClick();
  // The text is typed and not compiled, so the test covers unsaved source in one tab and a
  // compiled program in the other.
  Window.CurrentSourceBox().Type("PROGRAM TWO");
  Window.AutoSaveCheck.SetValue(1);
  Window.Show();
  // The timer must be running before the close, otherwise finding it stopped afterwards would show
  // nothing.
  ASSERT_TRUE(Window.FileBackupTimer.Running());
  Window.QueryClose();
  EXPECT_FALSE(Window.Visible());
  EXPECT_FALSE(Window.FileBackupTimer.Running());
  Window.Show();
  // The test activates the window itself before it expects the backup timer to run again. The tick
  // in AutoSaveCheck has survived the closing.
  Window.FormActivate();
  EXPECT_TRUE(Window.FileBackupTimer.Running());
  Window.CloseFormCommand.RaiseClick();
  EXPECT_FALSE(Window.Visible());

  // Whatever its name says, this CPU window button shows the hidden compiler window again.
  Cpu0.CloseCompilerCommandButton.RaiseClick();
  EXPECT_TRUE(Window.Visible());
  EXPECT_EQ(Captions(Window.TabStrip1).size(), 2u);
  EXPECT_EQ(Window.CurrentSourceBox().Text(), "PROGRAM TWO");
  // Tab 2 was current when the window closed. Going to tab 1 shows that the compiled program of
  // the other tab was kept as well as its source.
  ClickSourceTab(1);
  EXPECT_EQ(S.ProgramName, "KEPT");
  EXPECT_EQ(Window.CurrentSourceBox().Text(), Program("KEPT"));
}

TEST_F(CompilerWindowShell, ShowButtonsBringTheirWindowsForward) {
  // The button starts disabled and nothing is compiled in this test, so it is enabled by hand.
  Window.SymbolTableCommand.SetEnabled(true);
  Window.SymbolTableCommand.RaiseClick();
  EXPECT_TRUE(Sim.SymbolTableWindow().Visible());
  EXPECT_TRUE(ForegroundStartsWith("Symbol Table"));
  Window.ShowCPUCommand.RaiseClick();
  EXPECT_TRUE(ForegroundStartsWith("CPU Simulator: CPU 0"));
  Window.ShowOSCommand.RaiseClick();
  EXPECT_TRUE(Sim.CPUTable[0].OSWindow->Visible());
  Window.HelpCommand.RaiseClick();
  EXPECT_TRUE(Sim.ProgramToolFrm->Visible());
  // Help opens the tool window on its first page, so the page is checked as well as the window
  // being visible.
  EXPECT_EQ(Sim.ProgramToolFrm->HelperTabStrip.SelectedTab(), 1);
}

}  // namespace
}  // namespace pentavore::testing
