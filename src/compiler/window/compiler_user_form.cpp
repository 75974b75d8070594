/*
 * Builds the compiler window, keeps its layout and routes its buttons to the commands. The
 * constructor declares each control under its parent, binds the handlers and records the layout
 * before it fills the tables and opens the first tab. Source, progress and code boxes sit in
 * vectors indexed by tab slot, and CurrentSourceIndex tells the helpers which slot to work on. A
 * handler runs at once, waits in Editing until an editing step ends, or goes through TabCommand.
 * Resizing scales from WindowLayout, which a splitter move records anew.
 */
#include "compiler/window/compiler_user_form.h"

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/ast_form.h"
#include "compiler/window/class_map_form.h"
#include "compiler/window/program_tool_form.h"
#include "compiler/window/subroutine_list_form.h"
#include "compiler/window/symbol_table_form.h"
#include "loader/load_commands.h"
#include "os/kernel/os_user_form.h"

// The compiler window's make-up, its creation, its layout (proportional resizing and the
// splitter), closing, and the buttons that bring other windows forward.

namespace pentavore {

namespace {

constexpr int kButtonHeight = 435;
constexpr int kBoxHeight = 315;

// The order is part of the contract: each text becomes the list row of the same number, and the
// item-check handler uses that row as its index into CompilerOptions. A text inserted in the
// middle shifts the flags of those after it unless the CompilerOption values move too.
constexpr const char* kOptimiserOptions[] = {"Apply all optimization options",
                                             "Remove redundant code",
                                             "Apply constant folding on constants",
                                             "Apply code strength reduction",
                                             "Apply logical short-circuits",
                                             "Apply loop unrolling on loops",
                                             "Use LOOP instruction for loops",
                                             "Use string compare instructions",
                                             "Use string move instructions",
                                             "Auto-increment Load/Store addresses",
                                             "Use indexed case code",
                                             "Use jumps with relative addresses",
                                             "Insert NOP instructions",
                                             "Optimize code dependencies",
                                             "Use static jump predictions",
                                             "Allow ASM code optimization",
                                             "Apply tail recursion in leaf subroutines"};

}  // namespace

// Created once, by CPU 0's set-up, in this order: the clock and the cancel request, the
// controls and their recorded layout, the keyword list, the tables, then the first tab,
// which therefore takes recovery number 0.
CompilerUserForm::CompilerUserForm(Simulator& sim) : Form("CompilerUserForm"), Sim(sim) {
  // Set before the controls are declared, because DeclareFrames places the close button from
  // ScaleWidth.
  ScaleWidth = 15360;
  ScaleHeight = 10440;
  Sim.UpTimeTicks = 0;
  Sim.Compiler.CancelCompile = false;

  DeclareSourceAndCode();
  DeclarePages();
  DeclareFrames();
  // Comes after the three Declare calls: binding dereferences box 0 of the source, progress and
  // code vectors, which DeclareSourceAndCode creates.
  BindHandlers();

  // Needs every control in its design position, since FormResize scales from what is recorded
  // here.
  SupportModule::RecordControlLayout(*this, WindowLayout, true);
  Splitter1.BindPanes(SourceFrame, ProgressFrame);
  // The design margins, taken once for Splitter1Moved: for the tab strip 30 from the left and 210
  // from the top.
  TabStrip1Offset = {TabStrip1.Left, TabStrip1.Top};
  SourceBoxOffset = {SourceTextBox[0]->Left, SourceTextBox[0]->Top};
  ProgressBoxOffset = {ProgressTextBox[0]->Left, ProgressTextBox[0]->Top};
  // The keyword list is filled before any source is coloured or compiled.
  if (!Sim.ProgramToolFrm) Sim.Announce(*(Sim.ProgramToolFrm = std::make_unique<ProgramToolForm>(Sim)));
  // Called outside the test above, so the list is also filled when the tool form already existed.
  Sim.ProgramToolFrm->InitialiseKeywordList();
  OpenCounter = 0;
  CompilingSourceCode = false;

  // Copied by hand because the click handler updates the flag only when the box is clicked.
  Sim.Compiler.FastCompile = FastCompileCheckBox.Ticked();
  BuildCRC32Table();
  for (const char* option : kOptimiserOptions) AddOptimiserOption(option);
  CurrentSourceIndex = CurrentCodeIndex = 0;
  // Position 1 maps to slot 0; position 0 holds -1, which is no slot.
  TabSlotMap = {-1, 0};
  // The code list is declared with these columns 400 wide; they start hidden until
  // ShowDependencyColumns widens them.
  for (const char* column : {"RAWDEPENDENCY", "WAWDEPENDENCY", "RAWREFDEPENDENCY", "WAWREFDEPENDENCY"})
    CodeListView[0]->SetColumnWidth(column, 0);
  SourceTabs.assign(1, SourceTab{});
  Sim.Compiler.SymbolReferenceList.assign(1, SymbolReference{});
  // The reference and class counts hold the index of the last entry, so -1 means none, even though
  // the reference list has one blank entry. The subroutine count is a plain number of entries, so
  // its empty value is 0.
  Sim.Compiler.SymbolReferenceCount = -1;
  Sim.Compiler.SubroutineCount = 0;
  Sim.Compiler.ClassCount = -1;
  // The entry must be a number, because the combo's text is converted with atoi to get the CPU.
  CPUListCombo.AddItem("0");
  CPUListCombo.SetListIndex(0);
  CPUXferListCombo.AddItem("0");
  CPUXferListCombo.SetListIndex(0);
  DisplayLineColNumbers(0);
  CompilerFrame.SetTag("0");  // no page shown yet
  NewSourceTab();
  // Sources left by a run that ended without saving them come back after the first tab.
  TempFilesRecovered = RecoverTempSourceFiles();

  SystemUpRSTimer.Attach(sim.Host());
  SystemUpRSTimer.SetEnabled(true);
  // Attached but not started: the auto-save tick or FormActivate enables it.
  FileBackupTimer.Attach(sim.Host());
  // The first showing lays the window out as a resize does.
  VisibilityWatch_ = Subscribe([this](Event what) {
    // Visible() is tested as well, so that hiding the window does not lay it out again.
    if (what == Event::Visibility && Visible()) FormResize();
  });
  Created_ = true;
}

// The callback captured this, so it must not outlive the form.
CompilerUserForm::~CompilerUserForm() { Unsubscribe(VisibilityWatch_); }

// ---------------------------------------------------------------------------
// Make-up

void CompilerUserForm::DeclareSourceAndCode() {
  Add(Splitter1).Move(60, 60, 8520, 6540);
  Splitter1.BarSize = 30;
  Splitter1.MinPosition = 20;
  Splitter1.MaxPosition = 95;
  // The position is a percentage of the height left beside the bar: 6540 less 30 is 6510, and 60
  // percent of that is the 3906 given to SourceFrame. ProgressFrame then starts at 3906 + 30 =
  // 3936 and takes the remaining 2604. A new bar size or position needs these numbers worked out
  // again.
  Splitter1.SetPosition(60);
  Add(SourceFrame, &Splitter1).Move(0, 0, 8520, 3906);
  Add(TabStrip1, &SourceFrame).Move(30, 210, 8460, 3646);
  SourceTextBox.push_back(std::make_unique<RichText>("SourceTextBox", 0));
  RichText& source = *SourceTextBox[0];
  source.IsEditor = true;
  // Positions in a source are 16-bit.
  source.MaxLength = 32767;
  Add(source, &SourceFrame).Move(60, 585, 8370, 3221);
  Add(ProgressFrame, &Splitter1).Move(0, 3936, 8520, 2604);
  ProgressTextBox.push_back(std::make_unique<RichText>("ProgressTextBox", 0));
  // Locked against typing; the compile driver still writes its report here through the caret.
  ProgressTextBox[0]->SetLocked(true);
  Add(*ProgressTextBox[0], &ProgressFrame).Move(45, 180, 8430, 2374);

  Add(CodeFrame).Move(8640, 60, 6660, 6540);
  Add(TabStrip2, &CodeFrame).Move(60, 210, 6540, 5400);
  // The first string of each column is its key. The dependency keys are repeated in the
  // constructor and in ShowDependencyColumns, which find the columns by that text, so a renamed
  // key must change in all three places.
  CodeListView.push_back(std::make_unique<ListView>("CodeListView",
                                                    std::vector<ColumnHeader>{{"ADDRESS", "LAdd", 800},
                                                                              {"INSTRUCTION", "CPU Instruction", 1800},
                                                                              {"CODE", "Binary Code", 1800},
                                                                              {"SOURCELINENO", "Line", 800},
                                                                              {"RAWDEPENDENCY", "RF", 400},
                                                                              {"WAWDEPENDENCY", "WF", 400},
                                                                              {"RAWREFDEPENDENCY", "RB", 400},
                                                                              {"WAWREFDEPENDENCY", "WB", 400},
                                                                              {"COMMENTS", "Comments", 4000}},
                                                    0));
  Add(*CodeListView[0], &CodeFrame).Move(120, 585, 6420, 4920);
  Add(UploadMsgText, &CodeFrame).Move(120, 5640, 6420, 255);
  Add(UploadProgressBar, &CodeFrame).Move(120, 5940, 6420, 300);
  Add(FileBackupTimer, &CodeFrame);
  Add(SystemUpRSTimer, &CodeFrame);
}

void CompilerUserForm::DeclarePages() {
  Add(CompilerFrame).Move(60, 6660, 6000, 3120);
  Add(CompilerTabStrip, &CompilerFrame).Move(60, 210, 5880, 2850);
  CompilerTabStrip.Pages = &CompilerFrame;
  // The pages lie on top of one another in the same rectangle, and the tab strip decides which one
  // is seen.
  for (auto& page : CompOptFrame) Add(page, &CompilerFrame).Move(120, 585, 5760, 2415);

  PictureBox& edit = CompOptFrame[0];
  Add(NewCommand, &edit).Move(120, 120, 1800, kButtonHeight);
  Add(ClearCommand, &edit).Move(2040, 120, 1800, kButtonHeight);
  Add(CloseCommand, &edit).Move(3960, 120, 1680, kButtonHeight);
  Add(FontCommand, &edit).Move(120, 660, 1800, kButtonHeight);
  Add(FindCommand, &edit).Move(120, 1140, 1800, kButtonHeight);
  Add(FindText, &edit).Move(2040, 1200, 3600, kBoxHeight);
  Add(GoToLineCommand, &edit).Move(120, 1620, 1800, kButtonHeight);
  Add(GoToLineNoTextBox, &edit).Move(2040, 1680, 1200, kBoxHeight);
  LineNoTextBox.Caption = "Line";
  ColumnNoTextBox.Caption = "Col";
  // Both boxes are output only: DisplayLineColNumbers writes the caret's place into them.
  LineNoTextBox.Locked = ColumnNoTextBox.Locked = true;
  Add(LineNoTextBox, &edit).Move(2040, 690, 1500, kBoxHeight);
  Add(ColumnNoTextBox, &edit).Move(3660, 690, 1500, kBoxHeight);

  PictureBox& compile = CompOptFrame[1];
  Add(CompileCommandButton, &compile).Move(120, 120, 1800, kButtonHeight);
  Add(RunCommandButton, &compile).Move(2040, 120, 1680, kButtonHeight);
  Add(CancelCommandButton, &compile).Move(3840, 120, 1800, kButtonHeight);
  Add(SymbolTableCommand, &compile).Move(120, 720, 2700, kButtonHeight);
  Add(SubDetailsCommand, &compile).Move(2940, 720, 2700, kButtonHeight);
  Add(ASTCommand, &compile).Move(120, 1260, 2700, kButtonHeight);
  Add(ClassMapCommand, &compile).Move(2940, 1260, 2700, kButtonHeight);
  // None has anything to work on yet. Compile and run are enabled when a tab with source is
  // restored, cancel while a compilation runs, and the result buttons once there are symbols,
  // subroutines or classes to show.
  for (Button* off : {&CompileCommandButton, &RunCommandButton, &CancelCommandButton, &SymbolTableCommand,
                      &SubDetailsCommand, &ASTCommand, &ClassMapCommand})
    off->SetEnabled(false);

  PictureBox& optimise = CompOptFrame[2];
  Add(OptimizeCheck, &optimise).Move(120, 60, 2400, kBoxHeight);
  Add(OptimiserOptionsListView, &optimise).Move(120, 420, 3720, 1920);
  OptimiserOptionsListView.CheckBoxes = true;
  // Matches the optimiser box, which starts unticked; OptimizeCheckClick enables the list when it
  // is ticked.
  OptimiserOptionsListView.SetEnabled(false);
  Add(SelectedOptimizerOption, &optimise).Move(3960, 420, 1740, kBoxHeight);
  Add(SizeOptimizerOption, &optimise).Move(3960, 840, 1740, kBoxHeight);
  Add(SpeedOptimizerOption, &optimise).Move(3960, 1260, 1740, kBoxHeight);
  SelectedOptimizerOption.SetValue(true);
  for (OptionButton* off : {&SelectedOptimizerOption, &SizeOptimizerOption, &SpeedOptimizerOption})
    off->SetEnabled(false);

  PictureBox& options = CompOptFrame[3];
  Add(FastCompileCheckBox, &options).Move(120, 60, 2640, kBoxHeight);
  Add(GenCodeCheck, &options).Move(120, 480, 2640, kBoxHeight);
  Add(DependencyCheck, &options).Move(120, 900, 2640, kBoxHeight);
  Add(DisplayOnlyFirstErrCheck, &options).Move(120, 1320, 2640, kBoxHeight);
  CPUListCombo.Caption = "Optimize for CPU";
  Add(CPUListCombo, &options).Move(2880, 60, 2760, kBoxHeight);
  Add(ProfilingFrame, &options).Move(2880, 540, 2760, 900);
  Add(ProfilingReqCheck, &ProfilingFrame).Move(120, 360, 1200, kBoxHeight);
  Add(AllProfilesCheck, &ProfilingFrame).Move(1440, 360, 1200, kBoxHeight);
  FastCompileCheckBox.SetValue(1);
  FastCompileCheckBox.SetEnabled(false);
  // Ticked means that code is generated and listed; unticked, CompileSource only checks the
  // source.
  GenCodeCheck.SetValue(1);
  AllProfilesCheck.SetValue(1);
  AllProfilesCheck.SetEnabled(false);

  Add(HelpCommand, &CompOptFrame[4]).Move(120, 120, 3000, kButtonHeight);
  HelpCommand.ToolTipText = "Help information on compiler";
}

void CompilerUserForm::DeclareFrames() {
  Add(SourceFilesFrame).Move(6120, 6660, 2460, 3120);
  Add(LoadCommandButton, &SourceFilesFrame).Move(120, 300, 2220, kButtonHeight);
  Add(SaveCommandButton, &SourceFilesFrame).Move(120, 840, 2220, kButtonHeight);
  Add(PrintSrcCommand, &SourceFilesFrame).Move(120, 1380, 2220, kButtonHeight);
  Add(AutoSaveCheck, &SourceFilesFrame).Move(120, 1980, 2220, kBoxHeight);
  SaveCommandButton.SetEnabled(false);
  PrintSrcCommand.SetEnabled(false);
  // A hidden list that holds a tab's symbol table rows while another tab uses the window.
  // SaveCompiledState loads one itself when a tab has none.
  LoadSymbolList(0);

  Add(AssemblyFrame).Move(8640, 6660, 3780, 3120);
  StartAddressTextBox.Caption = "Start Address";
  CodeSizeTextBox.Caption = "Code Size";
  // SaveCompiledState reads the tab's code size back from this box's text, so a typed value would
  // end up in the saved state.
  CodeSizeTextBox.Locked = true;
  Add(StartAddressTextBox, &AssemblyFrame).Move(120, 300, 3540, kBoxHeight);
  Add(CodeSizeTextBox, &AssemblyFrame).Move(120, 720, 3540, kBoxHeight);
  Add(TransferCommandButton, &AssemblyFrame).Move(120, 1140, 3540, kButtonHeight);
  BaseAddressTextBox.Caption = "Base Address";
  Add(BaseAddressTextBox, &AssemblyFrame).Move(120, 1680, 2580, kBoxHeight);
  Add(AutoBaseAddressCheck, &AssemblyFrame).Move(2820, 1680, 840, kBoxHeight);
  CPUXferListCombo.Caption = "Select CPU";
  Add(CPUXferListCombo, &AssemblyFrame).Move(120, 2100, 2580, kBoxHeight);
  Add(PrintCodeCommand, &AssemblyFrame).Move(120, 2520, 1560, kButtonHeight);
  Add(IncludeSrcCheck, &AssemblyFrame).Move(1800, 2580, 1860, kBoxHeight);
  TransferCommandButton.SetEnabled(false);
  // Goes with the automatic base address ticked below: there is nothing to type while that is on.
  BaseAddressTextBox.SetEnabled(false);
  AutoBaseAddressCheck.SetValue(1);
  PrintCodeCommand.SetEnabled(false);

  Add(BinaryFrame).Move(12480, 6660, 2820, 3120);
  Add(LoadCodeCommand, &BinaryFrame).Move(120, 300, 2580, kButtonHeight);
  Add(SaveCodeCommand, &BinaryFrame).Move(120, 840, 2580, kButtonHeight);
  Add(ShowCodeCommand, &BinaryFrame).Move(120, 1380, 2580, kButtonHeight);
  Add(UseCompOptCheck, &BinaryFrame).Move(120, 1980, 2580, kBoxHeight);
  SaveCodeCommand.SetEnabled(false);
  ShowCodeCommand.SetEnabled(false);
  UseCompOptCheck.SetEnabled(false);

  Add(ShowOSCommand).Move(60, 9900, 1800, kButtonHeight);
  Add(ShowCPUCommand).Move(1980, 9900, 1800, kButtonHeight);
  // Measured from the right edge: 15360 - 1380 = 13980, and with the width of 1320 the button ends
  // at 15300, leaving a margin of 60.
  Add(CloseFormCommand).Move(ScaleWidth - 1380, 9900, 1320, kButtonHeight);
}

void CompilerUserForm::BindHandlers() {
  Splitter1.ChangeEvent = [this] { Splitter1Moved(); };
  BindEditorHandlers();
  BindSourceBox(*SourceTextBox[0], 0);
  CompilerTabStrip.Click = [this] { SupportModule::SelectTabPage(CompilerTabStrip, CompilerFrame, *this); };
  // A tab action is refused during a compilation; a command waits for an editing step under way.
  TabStrip1.Click = [this] {
    // Both strips share TabStripClick and differ only in the index they pass and the switch they
    // run for the chosen slot.
    TabStripClick(TabStrip1, CurrentSourceIndex, [this](int16_t Slot) { SwitchSourceTab(Slot); });
  };
  TabStrip2.Click = [this] {
    TabStripClick(TabStrip2, CurrentCodeIndex, [this](int16_t Slot) { SwitchCodeTab(Slot); });
  };
  NewCommand.Click = [this] { TabCommand([this] { NewCommandClick(); }); };
  ClearCommand.Click = [this] { TabCommand([this] { ClearCommandClick(); }); };
  CloseCommand.Click = [this] { TabCommand([this] { CloseCommandClick(); }); };
  // Must not wait in Editing like its neighbours: the compilation is itself an editing step, so a
  // queued cancel would run only after the compilation it was meant to stop.
  CancelCommandButton.Click = [this] { CancelCommandButtonClick(); };
  FastCompileCheckBox.Click = [this] { Sim.Compiler.FastCompile = FastCompileCheckBox.Ticked(); };
  AutoSaveCheck.Click = [this] { FileBackupTimer.SetEnabled(AutoSaveCheck.Ticked()); };
  // The editor's commands and the backup wait for an editing step under way to end.
  FileBackupTimer.Tick = [this] { Editing.RunWhenIdle([this] { FileBackupTimerTimer(); }); };
  FindCommand.Click = [this] { Editing.RunWhenIdle([this] { FindCommandClick(); }); };
  GoToLineCommand.Click = [this] { Editing.RunWhenIdle([this] { GoToLineCommandClick(); }); };
  FontCommand.Click = [this] { Editing.RunWhenIdle([this] { FontCommandClick(); }); };
  LoadCommandButton.Click = [this] { TabCommand([this] { LoadCommandButtonClick(); }); };
  SaveCommandButton.Click = [this] { Editing.RunWhenIdle([this] { SaveCommandButtonClick(); }); };
  SymbolTableCommand.Click = [this] { BringForward(&Sim.SymbolTableWindow()); };
  ASTCommand.Click = [this] { BringForward(&Sim.ASTWindow()); };
  HelpCommand.Click = [this] {
    // The constructor made sure this form exists, so it can be used without a test after it is
    // brought forward.
    BringForward(Sim.ProgramToolFrm.get());
    Sim.ProgramToolFrm->ClickHelperTab(1);
  };
  // The pointer is read at each click, not when binding, so a CPU window made later is found;
  // BringForward ignores a null one.
  ShowCPUCommand.Click = [this] { BringForward(Sim.CPUTable[0].CPUWindow); };
  ShowOSCommand.Click = [this] { BringForward(Sim.CPUTable[0].OSWindow); };
  CloseFormCommand.Click = [this] { CloseFormCommandClick(); };
  SystemUpRSTimer.Tick = [this] { SystemUpRSTimerTimer(); };
  // A compilation reads the whole source: it waits for an editing step under way. COMPILE
  // and RUN pressed again while a compilation, a load or a RUN is under way are refused.
  CompileCommandButton.Click = [this] {
    // Tested before queuing. A press during a compilation would otherwise wait in Editing and
    // compile a second time as soon as the first ended.
    if (!CompilingSourceCode && !LoadingProgram) Editing.RunWhenIdle([this] { CompileCommandButtonClick(); });
  };
  SubDetailsCommand.Click = [this] { BringForward(&Sim.SubFunListWindow()); };
  ClassMapCommand.Click = [this] { BringForward(&Sim.ClassMapWindow()); };
  OptimizeCheck.Click = [this] { OptimizeCheckClick(); };
  DependencyCheck.Click = [this] { DependencyCheckClick(); };
  OptimiserOptionsListView.ItemCheck = [this](int row) { OptimiserOptionsListViewItemCheck(row); };
  TransferCommandButton.Click = [this] { TransferCommandButtonClick(nullptr, false, TransferCPU()); };
  // RUN's compilation is an editing step of its own; its load and start are none, so the
  // person may type and change tabs while it loads.
  RunCommandButton.Click = [this] {
    if (CompilingSourceCode || LoadingProgram || RunUnderWay) return;
    // A RUN that finds an editing step under way is kept until that step ends, so it does not
    // compile a half-edited source.
    if (Editing.Busy())
      Editing.Defer([this] { RunCommandButtonClick(); });
    else
      RunCommandButtonClick();
  };
  AutoBaseAddressCheck.Click = [this] { AutoBaseAddressCheckClick(); };
  LoadCodeCommand.Click = [this] { TabCommand([this] { LoadCodeCommandClick(); }); };
  // This command and the next are not queued; CompileCurrentSource disables both buttons before it
  // compiles.
  SaveCodeCommand.Click = [this] { SaveCodeCommandClick(); };
  ShowCodeCommand.Click = [this] { ShowCodeCommandClick(); };
  PrintCodeCommand.Click = [this] { Editing.RunWhenIdle([this] { PrintCodeCommandClick(); }); };
  PrintSrcCommand.Click = [this] { Editing.RunWhenIdle([this] { PrintSrcCommandClick(); }); };
  // Handlers belong to one slot's boxes, so each further slot needs a call of its own.
  BindSlotHandlers(0);
}

void CompilerUserForm::BindSlotHandlers(int16_t Slot) {
  // The progress and code vectors must already hold an entry at Slot, as they are indexed without
  // a check. The lambdas capture Slot by value because they run long after this call returns, some
  // of them after a further wait in Editing.
  const auto slot = static_cast<size_t>(Slot);
  // A link or a code row selects in the source box: after an editing step under way.
  ProgressTextBox[slot]->Click = [this, Slot] { Editing.RunWhenIdle([this, Slot] { ProgressTextBoxClick(Slot); }); };
  ProgressTextBox[slot]->MouseMove = [this, Slot](int32_t Position) { ProgressTextBoxMouseMove(Slot, Position); };
  HoldMouseSelections(*ProgressTextBox[slot], ProgressTextBox, Slot);
  CodeListView[slot]->Click = [this] { Editing.RunWhenIdle([this] { CodeListViewClick(); }); };
  CodeListView[slot]->KeyUpEvent = [this, Slot](int) {
    Editing.RunWhenIdle([this, Slot] { CodeListViewKeyUp(Slot); });
  };
}

void CompilerUserForm::AddOptimiserOption(const std::string& Text) { OptimiserOptionsListView.AddItem(Text); }

// ---------------------------------------------------------------------------
// Layout

void CompilerUserForm::RecordLayout() { SupportModule::RecordControlLayout(*this, WindowLayout, true); }

// The first resize (the first showing) shows "Edit Source"; later ones keep the page the
// user chose.
void CompilerUserForm::FormResize() {
  SupportModule::ScaleControls(*this, WindowLayout);
  // The tag is "0" only while no page has been chosen, which is how the first call is told from
  // later ones.
  if (CompilerFrame.Tag() == "0") CompilerTabStrip.SelectTab(1);
}

// Every tab's boxes fill their panes with the margins the design gave box 0; the next
// resize scales from this arrangement.
void CompilerUserForm::Splitter1Moved() {
  // The sums reproduce the design when the panes have their design size. For a source pane of 8520
  // by 3906 the tab strip gets 8520 - 2 * 30 = 8460 by 3906 - 210 - 50 = 3646, and the source box
  // 8520 - 30 - 2 * 60 = 8370 by 3906 - 585 - 100 = 3221. A changed margin in DeclareSourceAndCode
  // therefore needs the constants here to follow.
  const int sourceWidth = SourceFrame.Width, sourceHeight = SourceFrame.Height;
  const int progressWidth = ProgressFrame.Width, progressHeight = ProgressFrame.Height;
  TabStrip1.Move(TabStrip1.Left, TabStrip1.Top, sourceWidth - 2 * TabStrip1Offset.Left,
                 sourceHeight - TabStrip1Offset.Top - 50);
  // One index serves both vectors, so there must be a progress box for every source box.
  for (size_t i = 0; i < SourceTextBox.size(); ++i) {
    RichText& source = *SourceTextBox[i];
    source.Move(source.Left, source.Top, sourceWidth - TabStrip1Offset.Left - 2 * SourceBoxOffset.Left,
                sourceHeight - SourceBoxOffset.Top - 100);
    RichText& progress = *ProgressTextBox[i];
    progress.Move(progress.Left, progress.Top, progressWidth - 2 * ProgressBoxOffset.Left,
                  progressHeight - ProgressBoxOffset.Top - 50);
  }
  RecordLayout();
}

// Closing only hides the window; the form, its tabs and their sources stay in memory and can be
// shown again.
void CompilerUserForm::QueryClose() { CloseFormCommandClick(); }

void CompilerUserForm::FormActivate() {
  // Closing stopped the backup timer, so it is started again here, provided auto-save is ticked
  // and the current slot holds a tab.
  FileBackupTimer.SetEnabled(AutoSaveCheck.Ticked() && SlotInUse(CurrentSourceIndex));
}

void CompilerUserForm::CloseFormCommandClick() {
  FileBackupTimer.SetEnabled(false);
  Hide();
}

void CompilerUserForm::BringForward(Form* Window) {
  // The CPU table's window pointers may be null, and then the click does nothing.
  if (!Window) return;
  Window->Show();
  Sim.Host().BringToForeground(*Window);
}

// ---------------------------------------------------------------------------
// What the compiler and the other windows use

void CompilerUserForm::SetCPUTransferCommandButtonState(int16_t CPUNo, bool Enabled) {
  // The namespace is spelled out because this member hides the free function of the same name.
  pentavore::SetCPUTransferCommandButtonState(Sim, CPUNo, Enabled);
}

int16_t CompilerUserForm::TransferCPU() const {
  // atoi yields 0 for an empty or non-numeric text, so the choice falls back to CPU 0.
  return static_cast<int16_t>(std::atoi(CPUXferListCombo.Text().c_str()));
}

RichText& CompilerUserForm::CurrentSourceBox() const {
  // An index outside the vector falls back to box 0: both -1 and, with two boxes, 5 give the first
  // box. That relies on box 0 existing, which the constructor sees to. CurrentProgressBox follows
  // the same rule.
  const auto index = static_cast<size_t>(std::max<int16_t>(CurrentSourceIndex, 0));
  return *SourceTextBox[index < SourceTextBox.size() ? index : 0];
}

RichText& CompilerUserForm::CurrentProgressBox() const {
  const auto index = static_cast<size_t>(std::max<int16_t>(CurrentSourceIndex, 0));
  return *ProgressTextBox[index < ProgressTextBox.size() ? index : 0];
}

void CompilerUserForm::DisplayLineColNumbers(int16_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= SourceTextBox.size()) return;
  const RichText& box = *SourceTextBox[static_cast<size_t>(Index)];
  const int32_t line = box.LineFromChar(box.SelStart());
  LineNoTextBox.SetText(std::to_string(line + 1));
  ColumnNoTextBox.SetText(std::to_string(box.SelStart() - box.LineIndex(line) + 1));
  // A negative index becomes a huge size_t, so this one comparison refuses it too.
  if (static_cast<size_t>(CurrentSourceIndex) < SourceTabs.size()) {
    SourceTab& tab = SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
    tab.CaretLine = static_cast<int16_t>(line);
    // The 16-bit field matches the MaxLength of 32767 set when the first source box is declared.
    tab.CaretPosition = static_cast<int16_t>(box.SelStart());
  }
}

int16_t CompilerUserForm::GetSourceColLineNo(int16_t ColNo) const {
  // ColNo is a character position counted from the start of the source, not a column within a
  // line; the line returned counts from 1.
  return static_cast<int16_t>(CurrentSourceBox().LineFromChar(ColNo) + 1);
}

// Only raises a flag. The compile driver tests it after compiling and before listing, and clears
// it at the start of each compilation, so an old cancel does not stop a new one.
void CompilerUserForm::CancelCommandButtonClick() { Sim.Compiler.CancelCompile = true; }

bool CompilerUserForm::UnsavedSourceFiles() const {
  return std::any_of(SourceTabs.begin(), SourceTabs.end(),
                     [](const SourceTab& tab) { return tab.InUse && tab.ModifiedSinceSave; });
}

}  // namespace pentavore
