/*
 * Builds one CPU's window, sets the CPU up, empties it and passes clicks and timer ticks on. The
 * constructor makes the controls and then the handlers; InitialiseCPUInstance must follow, since
 * it takes a slot in Sim.CPUTable, makes the tool windows and copies the programs of a CPU that
 * shares memory. ClearSimState empties the machine for set-up, for removing the programs and for
 * the demo, and refuses while the CPU runs. Flags, registers and stack live in a model that the
 * boxes follow. The process, register and CPU tables belong to the Simulator, so work done here
 * can reach other CPUs.
 */
#include "app/sim_form.h"

#include <cstdlib>

#include "app/simulator.h"
#include "cache/cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/program_tool_form.h"
#include "cpu/instruction_verifier.h"
#include "cpu/interrupt_vectors_form.h"
#include "cpu/io_device_form.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jpredict_table_form.h"
#include "programs/coupled_cpus.h"
#include "programs/instruction_undo.h"
#include "programs/new_instruction_form.h"
#include "shell/force_fore.h"
#include "shell/list_view_values.h"
#include "shell/number_text.h"
#include "shell/scoped_value.h"

namespace pentavore {

namespace {

constexpr int kF9 = 120;
constexpr int kButtonHeight = 375;
constexpr int kBoxHeight = 315;
constexpr int kDependencyColumnWidth = 400;

std::string CPUNumberText(int number) { return std::to_string(number); }

// Fills a list with its entries and selects one (which raises the list's click).
void ResetList(ComboBox& list, std::initializer_list<const char*> entries, int selected) {
  list.Clear();
  for (const char* entry : entries) list.AddItem(entry);
  list.SetListIndex(selected);
}

// The question of REMOVE ALL PROGRAMS, naming unsaved work when the list or the caller has
// some; true on Yes.
bool ConfirmRemoveAllPrograms(Simulator& Sim, const ListView& Programs, bool UnsavedSource) {
  // One unsaved program in the list, or the caller's flag alone, is enough to change the wording;
  // the question is asked either way.
  bool unsaved = UnsavedSource;
  for (int row = 0; row < Programs.Count(); ++row)
    if (Programs.Cell(row, "SAVESTATUS") == "1") unsaved = true;
  const std::string question = unsaved ? "There are unsaved programs. Do you still wish to remove all programs?"
                                       : "Do you really wish to remove all programs?";
  return Sim.Ask(question, MessageStyle::YesNo + MessageStyle::Exclamation) == Answer::Yes;
}

}  // namespace

// The controls get their first values in DeclareControls, before BindHandlers runs, so those
// values set off no handler of this window. The CPU has no slot and no tool windows until
// InitialiseCPUInstance.
SimForm::SimForm(Simulator& sim) : Form("SimForm"), Sim(sim) {
  HideOnClose = false;
  ScaleWidth = 16755;
  ScaleHeight = 10830;
  DeclareControls();
  BindHandlers();
  BindProgramListHandlers();
  // Program files load at a free base address unless a person unticks "Auto".
  AutoBaseAddressCheck.SetValue(1);
  // The handler captures this window, so the subscription is kept to be ended in the destructor.
  // Hiding the window raises the same event; the Visible test lets just the showing through to the
  // refresh.
  VisibilityWatch_ = Subscribe([this](Event what) {
    if (what == Event::Visibility && Visible()) RefreshMachineDisplay();
  });
}

// The body runs before the members are destroyed. Labels holds a plain pointer to the instructions
// window, which a member of this form owns, so the pointer is cleared while that window still
// exists.
SimForm::~SimForm() {
  Labels.SetLabelListView(nullptr);
  Unsubscribe(VisibilityWatch_);
}

// ---------------------------------------------------------------------------
// The window's arrangement: the frames sit where the advanced layout puts them;
// the controls inside are laid out in grids.

void SimForm::DeclareControls() {
  DeclareMemoryArea();
  DeclareExecutionUnit();
  DeclareProgramList();
  DeclareProgramControl();
  DeclareRegisters();
  DeclareAdvanced();
}

void SimForm::DeclareMemoryArea() {
  Add(MemoryFrame).Move(45, 15, 4815, 10770);
  Add(MemoryListView, &MemoryFrame).Move(120, 240, 4575, 7260);
  MemoryListView.CheckBoxes = true;
  Add(InstructionsFrame, &MemoryFrame).Move(120, 7560, 4575, 3090);
  Add(TabStripInstructions, &InstructionsFrame).Move(120, 240, 4335, 360);
  TabStripInstructions.Pages = &InstructionsFrame;
  // The pages of a strip share one rectangle right under it (240 + 360 = 600), so they cover one
  // another and the strip's click has to pick the page on view. The other tab strips are built the
  // same way.
  for (auto& page : InstructionFrame) Add(page, &InstructionsFrame).Move(120, 600, 4335, 2370);

  Add(NewProgramFrame, &InstructionFrame[0]).Move(0, 0, 2130, 2340);
  NewProgNameText.Caption = "Program Name";
  ProgBaseAddrText.Caption = "Base Address";
  ProgPagesCombo.Caption = "Pages";
  AddArranged(NewProgramFrame, {&NewProgNameText, &ProgBaseAddrText, &ProgPagesCombo, &AddNewProgCommand}, 1,
              kButtonHeight);
  Add(FilesFrame, &InstructionFrame[0]).Move(2205, 0, 2130, 2340);
  LoadBaseAdrrText.Caption = "Base Address";
  AddArranged(FilesFrame, {&SaveCommand, &LoadCommand, &ProgramListCombo, &LoadBaseAdrrText, &AutoBaseAddressCheck}, 1,
              kBoxHeight);
  FileBackupTimer.Attach(Sim.Host());
  Add(FileBackupTimer, &InstructionFrame[0]);

  AddArranged(InstructionFrame[1],
              {&AddNewCommand, &InsertAboveCommand, &InsertBelowCommand, &ShowCommand, &MoveUpCommand, &MoveDownCommand,
               &UndoCommand, &EditCommand, &DeleteCommand},
              3, 435, 60, 120);

  InstIndexText.Caption = "Instruction Index";
  // Three buttons of this page are never shown.
  for (Button* never : {&ProgMemCommand, &ResetCommand, &RemProgCommand}) never->SetVisible(false);
  AddArranged(InstructionFrame[2],
              {&AssembleCommand, &OptimizeCommand, &GOToCommand, &InstIndexText, &ProgMemCommand, &ResetCommand,
               &RemProgCommand},
              2, 435, 60, 120);
}

void SimForm::DeclareExecutionUnit() {
  Add(EUMainFrame).Move(4920, 15, 3945, 3720);
  Add(ExecutionUnitTabStrip, &EUMainFrame).Move(60, 60, 3825, 360);
  ExecutionUnitTabStrip.Pages = &EUMainFrame;
  for (auto& page : EUFrame) Add(page, &EUMainFrame).Move(60, 420, 3825, 3240);

  Add(PipelineFrame, &EUFrame[0]).Move(60, 60, 3705, 1560);
  AddArranged(PipelineFrame, {&SinglePipelineOption, &DualPipelineOption, &CPUPipelinesCombo, &ShowPipelineCommand}, 2,
              435);
  Add(CacheFrame, &EUFrame[0]).Move(60, 1680, 3705, 1200);
  AddArranged(CacheFrame, {&CPUCachesCombo, &InstCacheCommand}, 2, 435);
  SinglePipelineOption.SetValue(true);
  // Matches set-up, which enables pipeline 0 and leaves pipeline 1 disabled.
  DualPipelineOption.SetEnabled(false);

  Add(FetchCommand, &EUFrame[1]).Move(60, 60, 1200, kButtonHeight);
  Add(DecodeCommand, &EUFrame[1]).Move(1320, 60, 1200, kButtonHeight);
  Add(ExecuteCommand, &EUFrame[1]).Move(2580, 60, 1200, kButtonHeight);
  FetchInstTextBox.Caption = "Instruction";
  OpCodeTextBox.Caption = "OpCode";
  Add(FetchInstTextBox, &EUFrame[1]).Move(60, 540, 2460, kBoxHeight);
  Add(OpCodeTextBox, &EUFrame[1]).Move(2580, 540, 1200, kBoxHeight);
  Add(Opnd1Frame, &EUFrame[1]).Move(60, 960, 1830, 2220);
  AddArranged(Opnd1Frame,
              {&Opnd1TextBox, &Opnd1ValTextBox, &Opnd1Option[0], &Opnd1Option[1], &Opnd1Option[2], &Opnd1Option[3],
               &Opnd1Option[4], &Opnd1Option[5]},
              2, kBoxHeight);
  Add(Opnd2Frame, &EUFrame[1]).Move(1950, 960, 1830, 2220);
  AddArranged(Opnd2Frame,
              {&Opnd2TextBox, &Opnd2ValTextBox, &Opnd2Option[0], &Opnd2Option[1], &Opnd2Option[2], &Opnd2Option[3],
               &Opnd2Option[4], &Option2},
              2, kBoxHeight);
}

void SimForm::DeclareProgramList() {
  Add(ResetFrame).Move(4905, 3765, 3885, 4155);
  Add(ProgramInfoListView, &ResetFrame).Move(120, 240, 3645, 2160);
  const std::initializer_list<Button*> buttons{&TransferCommandButton, &ShowMemoryCommand,     &RemoveCommandButton,
                                               &ClearCommandButton,    &ShareCommandButton, &DeleteCommandButton};
  int position = 0;
  for (Button* button : buttons) {
    // Two columns, filled row by row: position 3 goes to column 1 of row 1, at 120 + 1860 = 1980
    // across and 2520 + 510 = 3030 down.
    Add(*button, &ResetFrame).Move(120 + (position % 2) * 1860, 2520 + (position / 2) * 510, 1785, 450);
    ++position;
  }
}

void SimForm::DeclareProgramControl() {
  Add(ControlFrame).Move(4905, 7935, 3975, 2865);
  Add(ControlTabStrip, &ControlFrame).Move(60, 60, 3855, 360);
  ControlTabStrip.Pages = &ControlFrame;
  for (auto& page : ProgramFrame) Add(page, &ControlFrame).Move(60, 420, 3855, 2385);

  Add(StepCommand, &ProgramFrame[0]).Move(60, 60, 1380, kButtonHeight);
  Add(RunCommand, &ProgramFrame[0]).Move(1500, 60, 1380, kButtonHeight);
  Add(StopCommandButton, &ProgramFrame[0]).Move(60, 495, 1380, kButtonHeight);
  Add(ResetCommandButton, &ProgramFrame[0]).Move(1500, 495, 1380, kButtonHeight);
  Add(ByInstOption, &ProgramFrame[0]).Move(60, 960, 1380, kBoxHeight);
  Add(ByClkOption, &ProgramFrame[0]).Move(1500, 960, 1380, kBoxHeight);
  Add(ShowPCBCommand, &ProgramFrame[0]).Move(60, 1440, 2820, kButtonHeight);
  SpeedSlider.MinCaption = "Fast";
  SpeedSlider.MaxCaption = "Slow";
  Add(SpeedSlider, &ProgramFrame[0]).Move(3000, 60, 780, 2220);
  ByInstOption.SetValue(true);
  CPUCycleTimer.Attach(Sim.Host());
  Add(CPUCycleTimer, &ProgramFrame[0]);

  Add(SimpleCommand, &ProgramFrame[1]).Move(60, 120, 2400, 435);
  Add(HelpCommand, &ProgramFrame[2]).Move(60, 120, 2400, 435);
}

void SimForm::DeclareRegisters() {
  Add(RegistersFrame).Move(8865, 45, 3615, 3630);
  PCRegTextBox.Caption = "PC";
  SRRegTextBox.Caption = "SR";
  SPRegTextBox.Caption = "SP";
  BaseRegTextBox.Caption = "BR";
  IRRegTextBox.Caption = "IR";
  MemAddrRegText.Caption = "MAR";
  MemDataRegText.Caption = "MDR";
  Add(PCRegTextBox, &RegistersFrame).Move(120, 240, 1620, kBoxHeight);
  Add(SRRegTextBox, &RegistersFrame).Move(1860, 240, 1620, kBoxHeight);
  Add(SPRegTextBox, &RegistersFrame).Move(120, 660, 1620, kBoxHeight);
  Add(BaseRegTextBox, &RegistersFrame).Move(1860, 660, 1620, kBoxHeight);
  Add(StatusFlagsFrame, &RegistersFrame).Move(120, 1080, 3375, 660);
  StatusFlagsFrame.SetCaption(std::string(kStatusFlagsFrameCaption));
  // BindHandlers and RefreshStatusFlags walk this same table. A flag added to it also needs a case
  // in FlagBox, or it would share the Z box.
  for (const auto& box : StatusFlagBoxes) {
    CheckBox& check = FlagBox(box.Flag);
    check.ToolTipText = std::string(box.ToolTipText);
    Add(check, &StatusFlagsFrame);
  }
  SupportModule::ArrangeInGrid(StatusFlagsFrame, 3, kBoxHeight, 120, 270);
  Add(IRRegTextBox, &RegistersFrame).Move(120, 1860, 3375, kBoxHeight);
  Add(MemAddrRegText, &RegistersFrame).Move(120, 2280, 3375, kBoxHeight);
  Add(MemDataRegText, &RegistersFrame).Move(120, 2700, 3375, kBoxHeight);
  // Locked against typing, since these boxes show the machine's state and are not where it is
  // kept.
  for (TextBox* box :
       {&PCRegTextBox, &SRRegTextBox, &SPRegTextBox, &BaseRegTextBox, &IRRegTextBox, &MemAddrRegText, &MemDataRegText})
    box->Locked = true;

  Add(StackFrame).Move(8850, 3750, 3615, 4185);
  Add(StackListView, &StackFrame).Move(120, 240, 3375, 3825);
  StackListView.CheckBoxes = true;

  Add(RegisterSetFrame).Move(12525, 30, 4200, 10785);
  Add(RegSetListView, &RegisterSetFrame).Move(120, 240, 3960, 7440);
  RegSetListView.CheckBoxes = true;
  Add(RegisterFileFrame, &RegisterSetFrame).Move(120, 7800, 3960, 2880);
  Add(RegisterFileTabStrip, &RegisterFileFrame).Move(60, 60, 3840, 360);
  RegisterFileTabStrip.Pages = &RegisterFileFrame;
  for (auto& page : RegFileFrame) Add(page, &RegisterFileFrame).Move(60, 420, 3840, 2400);

  RegValTextBox.Caption = "Value";
  CPURegistersCombo.Caption = "Registers";
  AddArranged(RegFileFrame[0],
              {&RegValTextBox, &ChangeCommandButton, &CPURegistersCombo, &ResetRegsCommand, &ShowRegAccessStatusCheck},
              2, kButtonHeight, 60, 120);
  StackEntryValText.Caption = "Value";
  AddArranged(RegFileFrame[1], {&StackEntryValText, &StackChangeCommand, &StackPushCommand, &StackPopCommand}, 2,
              kButtonHeight, 60, 120);
  WatchCondCombo.Caption = "Condition";
  WatchValText.Caption = "Value";
  AddArranged(RegFileFrame[2], {&WatchCondCombo, &WatchValText, &SetWatchCommand, &ResetWatchCommand}, 2, kButtonHeight,
              60, 120);
}

void SimForm::DeclareAdvanced() {
  Add(AdvancedFrame).Move(8880, 7920, 3615, 2880);
  Add(AdvancedTabStrip, &AdvancedFrame).Move(60, 60, 3495, 360);
  AdvancedTabStrip.Pages = &AdvancedFrame;
  for (auto& page : AdvFrame) Add(page, &AdvancedFrame).Move(60, 420, 3495, 2400);

  AddArranged(AdvFrame[0],
              {&CloseCompilerCommandButton, &OS0CommandButton, &IOCommandButton, &IntsCommandButton, &OSXCommand}, 2,
              435, 60, 120);

  Add(CPUListCombo, &AdvFrame[1]).Move(60, 60, 3375, kBoxHeight);
  Add(CouplingFrame, &AdvFrame[1]).Move(60, 480, 1650, 1020);
  AddArranged(CouplingFrame, {&CouplingTightOption, &CouplingLooseOption}, 1, kBoxHeight);
  Add(EndiannessFrame, &AdvFrame[1]).Move(1785, 480, 1650, 1020);
  AddArranged(EndiannessFrame, {&LittleEndianOption, &BigEndianOption}, 1, kBoxHeight);
  Add(NewCPUCommand, &AdvFrame[1]).Move(60, 1620, 3375, 435);
  // These two choices are read by TakeCreatorsCouplingAndByteOrder when this window creates a CPU.
  // CPU 0 counts as its own creator, so it starts tightly coupled and little endian because of
  // these lines.
  CouplingTightOption.SetValue(true);
  LittleEndianOption.SetValue(true);
}

void SimForm::BindHandlers() {
  for (const auto& box : StatusFlagBoxes) {
    CheckBox& check = FlagBox(box.Flag);
    // The flag is copied, while check refers to a member of this window, so both outlast the loop
    // that makes the handler.
    check.Click = [this, flag = box.Flag, &check] { StatusFlagCheckClick(flag, check); };
  }
  RegSetListView.ColumnClick = [this](int column) { RegSetListViewColumnClick(column); };
  StackListView.ColumnClick = [this](int column) { StackListViewColumnClick(column); };
  ClearCommandButton.Click = [this] { ClearCommandButtonClick(); };
  TabStripInstructions.Click = [this] { TabStripInstructionsClick(); };
  ExecutionUnitTabStrip.Click = [this] { ExecutionUnitTabStripClick(); };
  ControlTabStrip.Click = [this] { ControlTabStripClick(); };
  RegisterFileTabStrip.Click = [this] { RegisterFileTabStripClick(); };
  AdvancedTabStrip.Click = [this] { AdvancedTabStripClick(); };
  CPUCycleTimer.Tick = [this] { CPUCycleTimerTimer(); };
  FileBackupTimer.Tick = [this] { FileBackupTimerTimer(); };
  SinglePipelineOption.Click = [this] { SinglePipelineOptionClick(); };
  BindRunHandlers();
  IntsCommandButton.Click = [this] { ShowToolWindow(IntVectorsFrm); };
  OSXCommand.Click = [this] { ShowToolWindow(OSUserFrm); };
  OS0CommandButton.Click = [this] { ShowToolWindow(Sim.CPUTable[0].OSWindow); };
  IOCommandButton.Click = [this] { ShowToolWindow(Sim.IODeviceFrm.get()); };
  InstCacheCommand.Click = [this] { ShowCacheWindows(); };
  // Empty text converts to 0 and so opens pipeline 0; the range test keeps a number with no
  // pipeline behind it from indexing the array.
  ShowPipelineCommand.Click = [this] {
    const int slot = std::atoi(CPUPipelinesCombo.Text().c_str());
    if (slot >= 0 && slot < static_cast<int>(Pipelines.size())) ShowToolWindow(Pipelines[slot].Window.get());
  };
  CloseCompilerCommandButton.Click = [this] {
    ShowToolWindow(Sim.CompilerUserFrm.get());
    auto& compiler = *Sim.CompilerUserFrm;
    // Told once: the count goes back to zero after the message, so later openings of the compiler
    // say nothing until files are recovered again.
    if (compiler.TempFilesRecovered > 0) {
      Sim.Host().MessageBox("Unsaved files recovered = " + std::to_string(compiler.TempFilesRecovered),
                            MessageStyle::Information, Simulator::kProductName, false);
      compiler.TempFilesRecovered = 0;
    }
  };
  NewCPUCommand.Click = [this] { NewCPUCommandClick(); };
  // "SHOW PCB...": the selected program's PCB on this CPU's OS, stepping through every record.
  ShowPCBCommand.Click = [this] {
    const int row = ProgramInfoListView.SelectedIndex();
    if (row < 0 || !OSUserFrm) return;
    // The row's tag holds the process id as text. It need not equal the row number, so the row
    // cannot be used in its place.
    const auto pid = static_cast<int16_t>(std::atoi(ProgramInfoListView.Item(row).Tag.c_str()));
    OSUserFrm->ShowPCBInfo(pid, MyProcessorNo, true);
  };
  // "SHOW..." opens the instruction dialog as a viewer: nothing in it can change the program.
  ShowCommand.Click = [this] {
    NewInstructionForm& dialog = *NewInstructionFrm;
    const std::initializer_list<Control*> changers{&dialog.ApplyCommand, &dialog.EnterLabelCommand, &dialog.LabelTextBox};
    // The dialog is one lasting object, not a copy made for viewing, so the hidden controls must
    // come back afterwards or they would be missing the next time it opens. That relies on
    // ShowModal returning only when the dialog is closed.
    for (Control* control : changers) control->SetVisible(false);
    Sim.Host().ShowModal(dialog);
    for (Control* control : changers) control->SetVisible(true);
  };
  MemoryListView.MouseOverRow = [this](int row) { MemoryListViewMouseMove(row); };
  CPUListCombo.Click = [this] { CPUListComboClick(); };
  BindRegisterPanelHandlers();
  SimpleCommand.Click = [this] { SimpleCommandClick(); };
  HelpCommand.Click = [this] {
    ShowToolWindow(Sim.ProgramToolFrm.get());
    Sim.ProgramToolFrm->ClickHelperTab(2);
  };
}

// ---------------------------------------------------------------------------
// Set-up

void SimForm::InitialiseCPUInstance() {
  // Stays set until the lists, windows and copied programs are in place. Selecting a list entry
  // raises its click, so handlers can run below while the CPU is still half built.
  SetUpInProgress = true;

  // Has to come first: it sets MyProcessorNo, which the captions, the table lookups and the tests
  // for CPU 0 below depend on.
  CPUTableEntry& entry = TakeFreeCPUSlot();

  SetCaption("CPU Simulator: CPU " + CPUNumberText(MyProcessorNo) + Simulator::CaptionSuffix());
  FormLoad();

  // The windows that exist once are loaded with CPU 0, and at this point, because the dependency
  // columns just below already read the compiler window. CreatingCPU is set to 0 so that CPU 0
  // finds itself as its creator.
  if (MyProcessorNo == 0) {
    Sim.CreatingCPU = 0;
    Sim.LoadOnceOnlyWindows();
    Sim.ActiveSchedulerCount = 0;
    Sim.UndoStackCount = 0;
    Sim.DeadlockedPidCount = 0;
    Sim.DemoModeActive = false;
  }

  // A width of 0 hides both dependency columns while the compiler's check is not ticked.
  const int dependencyWidth = Sim.CompilerUserFrm->DependencyCheck.Ticked() ? kDependencyColumnWidth : 0;
  MemoryListView.SetColumnWidth("RAWDEPENDENCY", dependencyWidth);
  MemoryListView.SetColumnWidth("WAWDEPENDENCY", dependencyWidth);

  Labels.ClearProgramLabelTable();
  TakeCreatorsCouplingAndByteOrder(entry);

  TickInProgress = StepRun = HaltInstruction = false;
  // Must be true before the ClearSimState call below, which otherwise shows a message and returns
  // without resetting the CPU.
  StopRun = true;

  // These windows, the pipelines and the jump table have to exist before ClearSimState, which
  // flushes or resets them through their pointers.
  CreateToolWindows();

  ResetList(CPUCachesCombo, {"Data", "Instruction", "Both"}, 0);
  // Every CPU takes CPU 0's register-set size; the choice is kept in the tag to see it change.
  ResetList(CPURegistersCombo, {"8", "16", "32", "64"},
            MyProcessorNo == 0 ? 2 : Sim.CPUTable[0].CPUWindow->CPURegistersCombo.ListIndex());
  CPURegistersCombo.SetTag(std::to_string(CPURegistersCombo.ListIndex()));

  CreatePipelineWindows();
  CreateToolWindow(JumpPredictWindow_, "Jump Predict Table: CPU " + CPUNumberText(MyProcessorNo))
      .SetProcessorNo(*this, MyProcessorNo);
  // The holder owns the window; the table entry and the member are plain pointers to it. The other
  // tool windows follow the same pattern, so replacing a window means setting all three.
  entry.JumpPredictWindow = JPredictTableFrm = JumpPredictWindow_.get();

  Pipelines[0].Enabled = true;
  Pipelines[1].Enabled = false;
  ResetList(CPUPipelinesCombo, {"0"}, 0);

  // The second argument skips the removal of programs. The process table may hold programs of CPUs
  // already running in shared memory, which a new CPU must not remove, and this CPU's OS window,
  // needed to release resources, is made only further down.
  ClearSimState(false, true);
  InstPipelineFrm->PipelineStagesCombo.SetListIndex(0);

  CreateToolWindow(InstructionsWindow_, "Instructions: CPU " + CPUNumberText(MyProcessorNo))
      .SetProcessorNo(MyProcessorNo);
  entry.InstructionsWindow = NewInstructionFrm = InstructionsWindow_.get();
  Labels.SetLabelListView(NewInstructionFrm);

  CreateToolWindow(OSWindow_, "OS Simulator: CPU " + CPUNumberText(MyProcessorNo) + Simulator::CaptionSuffix())
      .SetProcessorNo(MyProcessorNo);
  entry.OSWindow = OSUserFrm = OSWindow_.get();

  // The new CPU appears in the ready-queue view of each CPU in use. Its own view is included,
  // because entry.OSWindow was set just above.
  for (const auto& cpu : Sim.CPUTable)
    if (cpu.InUse && cpu.OSWindow) cpu.OSWindow->ReadyQueueFrm->ActivateCPUShape(MyProcessorNo);

  // The item data run parallel to the list's entries, with -1 for "ALL". They are set first
  // because selecting the entry raises the list's click.
  ProgramListComboItemData = {-1};
  ResetList(ProgramListCombo, {"ALL"}, 0);
  ++Sim.CPUWindowsSetUp;

  WatchCondCombo.SetListIndex(0);
  UndoActionsPtr = 0;
  UndoCommandInProgress = false;
  EnableUndoCommands(Sim);
  StringInputAddress = -1;

  // The slider's value is the timer interval as it stands, so its low end, marked "Fast", ticks
  // soonest. Whether it sits at the minimum is remembered apart from the period.
  CyclePeriod = SpeedSlider.Value();
  CyclePeriodIsMinimum = SpeedSlider.Value() == SpeedSlider.Min;
  CPUCycleTimer.SetInterval(CyclePeriod);

  ProgPagesCombo.SetListIndex(0);

  // A tightly coupled CPU sees the same memory as the others, so it has to start with their
  // programs. The scan takes the lowest-numbered one: with CPUs 0 and 1 tightly coupled, a new CPU
  // 2 copies from CPU 0. A loosely coupled CPU, or the first one, finds no source and starts
  // empty.
  SimForm* codeSource = nullptr;
  if (MyProcessorNo > 0 && entry.LooselyCoupled == 0) {
    for (const auto& cpu : Sim.CPUTable) {
      if (cpu.InUse && cpu.LooselyCoupled == 0 && cpu.CPUWindow != this) {
        codeSource = cpu.CPUWindow;
        break;
      }
    }
  }
  // The code copied holds the edits of its source, and UNDO takes them back here too.
  TakeUndoMarksOf(Sim, MyProcessorNo, codeSource ? codeSource->MyProcessorNo : int16_t{-1});
  if (codeSource) CopyProgramsFrom(*codeSource);
  // Done for the lists of every CPU in use, not just this one, since the others must offer the new
  // CPU as well.
  RebuildCPULists(Sim);

  if (MyProcessorNo == 0) Sim.CompilerUserFrm->SetCaption("Program Compiler" + Simulator::CaptionSuffix());

  for (TabStrip* strip :
       {&TabStripInstructions, &ExecutionUnitTabStrip, &ControlTabStrip, &RegisterFileTabStrip, &AdvancedTabStrip})
    strip->SelectTab(1);

  // Cleared before the recovery at the end, so recovered programs are loaded into a CPU that
  // counts as set up.
  SetUpInProgress = false;
  TransferCommandButton.SetEnabled(Sim.CompilerUserFrm->TransferCommandButton.Enabled());
  Sim.Host().BeginTimerResolution(1);
  // Programs left unsaved when the application last ended come back.
  if (MyProcessorNo == 0) TempRecoveryCodeFileLoadAll();
}

// The lowest free slot of the CPU table becomes this CPU's number.
CPUTableEntry& SimForm::TakeFreeCPUSlot() {
  // at() throws for a slot outside the table; a negative slot becomes a huge index and throws too.
  // The entry is then wiped as a whole, so no window pointer or state of a CPU that used the slot
  // earlier remains.
  const int16_t slot = Sim.FreeCpuSlot();
  auto& entry = Sim.CPUTable.at(static_cast<size_t>(slot));
  entry = CPUTableEntry{};
  entry.InUse = true;
  entry.Start = Sim.Identities.Next();
  entry.CPUWindow = this;
  MyProcessorNo = slot;
  SimpleCPUFrame = false;
  return entry;
}

// A new CPU shares memory or not, and orders its bytes, as the window that created it chose.
void SimForm::TakeCreatorsCouplingAndByteOrder(CPUTableEntry& entry) {
  // The creator's table entry must already hold its window. For CPU 0 that is this window, entered
  // by TakeFreeCPUSlot.
  const SimForm& creator = *Sim.CPUTable.at(Sim.CreatingCPU).CPUWindow;
  if (creator.CouplingTightOption.Value()) {
    entry.LooselyCoupled = 0;
  } else {
    // A loosely coupled CPU works with its own OS: the button for OS 0 is greyed and the other
    // takes this CPU's number, so CPU 2 shows "OS 2...".
    entry.LooselyCoupled = 1;
    OS0CommandButton.SetEnabled(false);
    OSXCommand.SetCaption("OS " + CPUNumberText(MyProcessorNo) + "...");
  }
  entry.ByteOrder = creator.LittleEndianOption.Value() ? 0 : 1;
}

// Each slot gets a window whether its pipeline is enabled or not. InstPipelineFrm stays on
// pipeline 0, and that is the one DecodingContext asks about operand forwarding.
void SimForm::CreatePipelineWindows() {
  for (int16_t number = 0; number < static_cast<int16_t>(Pipelines.size()); ++number) {
    CreateToolWindow(Pipelines[number].Window,
                     "Instruction Pipeline " + std::to_string(number) + ": CPU " + CPUNumberText(MyProcessorNo))
        .SetProcessorNo(*this, MyProcessorNo, number);
  }
  InstPipelineFrm = Pipelines[0].Window.get();
}

void SimForm::FormLoad() {
  SupportModule::CreateHelpTooltips(*this, HelpTooltips);
  // Relies on CreateHelpTooltips having left at least one tooltip in the list; the first one
  // serves the memory list.
  HelpTooltips.front()->VisibleTime = 10000;
  HelpTooltips.front()->Create(MemoryListView);
  MemoryListViewMouseMove(-1);
  // Both records are taken from the same untouched arrangement, so they start out equal.
  // FormResize scales the controls from CurrentLayout.
  SupportModule::RecordControlLayout(*this, DesignLayout, true);
  SupportModule::RecordControlLayout(*this, CurrentLayout, true);
  SimpleLayoutPending = true;
  TempUniqueIdCounter = 0;
}

// Makes a window, captions it and announces it, in that order, and returns it so that the caller
// can go on to give it its processor number. Announce therefore meets a window that has its
// caption but not yet its number. A window already in the holder is destroyed.
template <typename W>
W& SimForm::CreateToolWindow(std::unique_ptr<W>& Holder, const std::string& Caption) {
  Holder = std::make_unique<W>(Sim);
  Holder->SetCaption(Caption);
  Sim.Announce(*Holder);
  return *Holder;
}

void SimForm::CreateToolWindows() {
  auto& entry = Sim.CPUTable[MyProcessorNo];
  const std::string cpu = CPUNumberText(MyProcessorNo);

  CreateToolWindow(InterruptsWindow_, "Interrupts: CPU " + cpu).SetProcessorNo(MyProcessorNo);
  entry.InterruptsWindow = IntVectorsFrm = InterruptsWindow_.get();

  CreateToolWindow(InstCacheWindow_, "Instruction Cache: CPU " + cpu).SetProcessorNo(MyProcessorNo);
  entry.InstCacheWindow = InstCacheFrm = InstCacheWindow_.get();
  // Follows SetProcessorNo here and for the data cache, so the cache type is set on a window that
  // knows its CPU.
  InstCacheFrm->InitializeCacheType();

  CreateToolWindow(DataCacheWindow_, "Data Cache: CPU " + cpu).SetProcessorNo(MyProcessorNo);
  entry.DataCacheWindow = DataCacheFrm = DataCacheWindow_.get();
  DataCacheFrm->InitializeCacheType();
  DataCacheFrm->SetDataMemory(Sim.DataMemoryFrms);
}

// Refills the CPU list of each window in use and the compiler's transfer list. What gets selected
// is a position in the list, not a CPU number: with CPUs 0 and 2 in use, CPU 2's window holds two
// entries and selects position 1. The compiler's list is cleared on each pass of the outer loop,
// so it ends with one entry for each CPU in use.
void RebuildCPULists(Simulator& sim) {
  auto& compiler = *sim.CompilerUserFrm;
  for (int16_t j = 0; j < kMaxCPUs; ++j) {
    if (!sim.CPUTable[j].InUse) continue;
    SimForm& window = *sim.CPUTable[j].CPUWindow;
    window.CPUListCombo.Clear();
    compiler.CPUXferListCombo.Clear();
    int own = -1;
    for (int16_t k = 0; k < kMaxCPUs; ++k) {
      if (!sim.CPUTable[k].InUse) continue;
      if (k == j) own = window.CPUListCombo.ListCount();
      window.CPUListCombo.AddItem(std::to_string(k) + ":" +
                                  (sim.CPUTable[k].LooselyCoupled ? " Loosely coupled" : " Tightly coupled"));
      compiler.CPUXferListCombo.AddItem(std::to_string(k));
    }
    window.CPUListCombo.SetListIndex(own);
    compiler.CPUXferListCombo.SetListIndex(0);
  }
}

// ---------------------------------------------------------------------------
// Reset

void SimForm::BuildRegisterRows(int16_t count) {
  // Rows are added only to an empty list. A changed register count therefore needs ClearSimState
  // called with NewRegSet, which clears the list first; without it the old number of rows would
  // stay.
  if (RegSetListView.Count() > 0) {
    // Rows that exist keep their watch boxes; only the values and access marks go back to 0.
    for (int row = 0; row < RegSetListView.Count() && row < count; ++row) {
      RegSetListView.SetCell(row, "REGVALUE", "0");
      RegSetListView.SetItemTag(row, "0");
    }
    return;
  }
  for (int16_t r = 0; r < count; ++r) {
    const int row = RegSetListView.AddItem(RegisterName(r), "0");
    RegSetListView.SetCell(row, "REGVALUE", "0");
  }
}

// Empties the CPU: registers, flags, stack, programs, interrupts, caches and pipelines. It returns
// false and changes nothing while the CPU runs, so callers that go on to load code should test the
// result. NewRegSet rebuilds the register rows; Initializing leaves the process table alone.
// Between removals events may be handled, so the machine can be seen half cleared.
bool SimForm::ClearSimState(bool NewRegSet, bool Initializing) {
  if (!StopRun) {
    Sim.ShowMessage("CPU" + CPUNumberText(MyProcessorNo) + ": Please stop running program first",
                    MessageStyle::Information);
    return false;
  }
  // The list's text is the count itself. CPU 0's default entry, index 2, reads "32", which gives
  // ranges of 1 to 31, leaving register 0 out, and a table of 33 entries. These tables are the
  // Simulator's and not this CPU's, so the last CPU reset decides their size.
  const auto count = static_cast<int16_t>(std::atoi(CPURegistersCombo.Text().c_str()));
  Sim.RegisterCount = count;
  Sim.CallSaveRegisterRange = {1, static_cast<int16_t>(count - 1)};
  Sim.RegisterRange = {1, static_cast<int16_t>(count - 1)};
  Sim.RegisterTable.assign(count + 1, RegisterEntry{});
  Registers.Reset(count);

  if (NewRegSet) RegSetListView.Clear();
  BuildRegisterRows(count);
  for (int16_t r = 0; r < count; ++r) Sim.RegisterTable[r].SpillAddress = -1;

  TickInProgress = false;
  EndOfInstructions = false;
  InstLocation = 0;
  UndoActionsPtr = 0;
  StopRun = true;
  // None is written as -1 here, because 0 is a real address, OS number and process index.
  StringInputAddress = -1;
  CurrentOSNo = -1;
  SelectedProgram = -1;

  // These work on the selected program, and the selection has just been dropped.
  for (Button* button : {&AddNewCommand, &InsertAboveCommand, &InsertBelowCommand, &DeleteCommand, &EditCommand,
                         &MoveUpCommand, &MoveDownCommand, &AssembleCommand, &OptimizeCommand})
    button->SetEnabled(false);

  Registers.PCRegisterVirtual = 0;
  Registers.SetAccessWord(kProgramCounterRegister, 0);
  Registers.SetAccessWord(kStackPointerRegister, 0);
  // The boxes are shown from the model: what they show goes with it.
  ShowPCBox(0);
  BaseAddress = 0;
  MachineStateChanged(MachineDisplay::BaseRegister);
  PCRegTextBox.SetText("0");
  PCRegTextBox.SetTag("0");
  NextInstAddr = "0";
  SRRegTextBox.SetTag("0");
  BaseRegTextBox.SetText("0");
  ResetMemoryAccess();
  // The flags are reset first because the refresh copies them to the boxes and to the SR text; in
  // the other order the old flags would stay on show.
  Registers.Flags.Reset();
  RefreshStatusFlags();

  if (!Initializing) {
    // Both passes below go by index up to this size, which relies on a removal leaving the other
    // records in their places.
    const size_t count = Sim.ProcessTable.size();
    // Decides which OwnerCPU to match: a loosely coupled CPU 2 takes the records owned by 2, a
    // tightly coupled CPU those marked -1.
    const bool ownMemory = Sim.CPUTable[MyProcessorNo].LooselyCoupled == 1;
    // The processes of the memory being cleared give their resources on first, as their
    // removal from a queue does: no resource stays held by, or promised to, a record that
    // goes. A waiter's move may let events run: each record is read afresh.
    for (size_t index = 0; index < count && OSUserFrm; ++index) {
      const auto& record = Sim.ProcessTable[index];
      if (record.InUse && record.RecordKind != RecordKinds::RootProgram &&
          record.OwnerCPU == (ownMemory ? MyProcessorNo : -1))
        OSUserFrm->ReleaseProcessResources(static_cast<int16_t>(index));
    }
    // Starts only after the whole release pass, so no process is removed while another of the same
    // memory still waits for what it holds. Root programs, passed over above, are removed here.
    for (size_t index = 0; index < count; ++index) {
      const auto& record = Sim.ProcessTable[index];
      // A shared instance goes with its program, whose removal takes it (and its row) first.
      const bool goesWithItsProgram = record.RecordKind == RecordKinds::SharedInstance &&
                                      record.RootIndex != static_cast<int16_t>(index) &&
                                      IsValidPid(Sim.ProcessTable, record.RootIndex);
      // Each CPU clears only the memory it holds: its own, or the memory it shares.
      if (record.InUse && !goesWithItsProgram && record.OwnerCPU == (ownMemory ? MyProcessorNo : -1))
        RemoveSelectedProgram(static_cast<int16_t>(index));
      // Runs after each index, removed or not, so that windows can repaint during a long clear.
      // Handlers may change the table meanwhile, so the record is not used after this call.
      Sim.Host().DoEvents();
    }
  }

  ProgramListComboItemData = {-1};
  ResetList(ProgramListCombo, {"ALL"}, 0);

  Stack.Clear();
  PendingStatusTable = {};
  PCRegister = 0;
  // Drops the pointer only; the window it pointed to is not closed here.
  MemoryPageFrm = nullptr;
  RefreshStack();
  StackFrameReg = -1;
  SPRegTextBox.SetTag("0");
  SPRegTextBox.SetText("8096");

  Code.ClearInstructionList();

  for (Button* button : {&RunCommand,           &StepCommand,           &FetchCommand,       &DecodeCommand,
                         &ExecuteCommand,       &InsertAboveCommand,    &InsertBelowCommand, &EditCommand,
                         &DeleteCommand,        &MoveUpCommand,         &MoveDownCommand,    &SaveCommand,
                         &ShowMemoryCommand,    &ResetCommandButton,    &ShowPCBCommand,     &ShareCommandButton,
                         &RemoveCommandButton, &DeleteCommandButton, &ClearCommandButton, &ProgMemCommand,
                         &ResetCommand,         &RemProgCommand})
    button->SetEnabled(false);

  IRRegTextBox.SetText("");
  IntVectorsFrm->ResetInterruptState();
  IntVectorsFrm->ClearInterruptVectors();
  Sim.CPUTable[MyProcessorNo].CurrentProcess = -1;
  Sim.CPUTable[MyProcessorNo].Busy = false;
  // Comes after the programs have gone: the caches, pipelines and jump table could otherwise still
  // hold entries for code and data that no longer exist.
  InstCacheFrm->FlushInstCache(false);
  DataCacheFrm->FlushDataCache(false);
  FlushAllPipelines();
  ResetPredictJumpTableData();
  return true;
}

// Judged on the tightly coupled CPUs as a group, whatever this CPU's own coupling.
bool SimForm::RefuseWhileTightlyCoupledCPUBusy() { return RefuseWhileAnyRuns(Sim, TightlyCoupledCpus(Sim)); }

// The busy test comes before the question, so nobody is asked to confirm something that would then
// be refused. With shared memory each tightly coupled CPU is cleared; the first one takes the
// shared programs out, and the rest still need their own registers, caches and pipelines emptied.
void SimForm::ClearCPUSimState() {
  if (RefuseWhileTightlyCoupledCPUBusy()) return;
  if (!ConfirmRemoveAllPrograms(Sim, ProgramInfoListView, false)) return;

  if (Sim.CPUTable[MyProcessorNo].LooselyCoupled == 1) {
    ClearSimState(false, false);
  } else {
    for (const auto& entry : Sim.CPUTable)
      if (entry.InUse && entry.LooselyCoupled == 0) entry.CPUWindow->ClearSimState(false, false);
  }
  OSUserFrm->ClearProcessQueues();
  Sim.CompilerUserFrm->BaseAddressTextBox.SetText("0");
  // The saved copies go too, or the programs just removed would come back when CPU 0 is next set
  // up. The timer is stopped as there is nothing left to back up.
  FileBackupTimer.SetEnabled(false);
  TempRecoveryCodeFileRemoveAll();
}

// ---------------------------------------------------------------------------
// Tabs, tool windows, keys and timers

void SimForm::TabStripInstructionsClick() {
  SupportModule::SelectTabPage(TabStripInstructions, InstructionsFrame, *this);
}
void SimForm::ExecutionUnitTabStripClick() { SupportModule::SelectTabPage(ExecutionUnitTabStrip, EUMainFrame, *this); }
void SimForm::ControlTabStripClick() { SupportModule::SelectTabPage(ControlTabStrip, ControlFrame, *this); }
void SimForm::RegisterFileTabStripClick() {
  SupportModule::SelectTabPage(RegisterFileTabStrip, RegisterFileFrame, *this);
}
void SimForm::AdvancedTabStripClick() { SupportModule::SelectTabPage(AdvancedTabStrip, AdvancedFrame, *this); }

// Handlers read the pointer at the moment of the click. It is null until set-up has made the
// window, and the click then does nothing.
void SimForm::ShowToolWindow(Form* window) {
  if (!window) return;
  window->Show();
  ForceFore::ForceForegroundWindow(Sim.Host(), *window);
}

void SimForm::ShowCacheWindows() {
  const std::string choice = CPUCachesCombo.Text();
  // "Both" passes both tests; the data cache is brought forward last.
  if (choice == "Instruction" || choice == "Both") ShowToolWindow(InstCacheFrm);
  if (choice == "Data" || choice == "Both") ShowToolWindow(DataCacheFrm);
}

// Leaves pipeline 0 as the sole choice. The second window is hidden and not destroyed, so its
// pointer stays good.
void SimForm::SinglePipelineOptionClick() {
  ResetList(CPUPipelinesCombo, {"0"}, 0);
  Pipelines[1].Enabled = false;
  if (Pipelines[1].Window && Pipelines[1].Window->Visible()) Pipelines[1].Window->Hide();
}

// Runs the demo on F9. The order is: refuse if a CPU or session is using the shared memory, ask
// about work that would be lost, refuse again if that has changed, clear, and run. Leaving at one
// of these points restores the flags, as they are scoped values.
void SimForm::FormKeyDown(int KeyCode) {
  if (KeyCode != kF9) return;
  if (MyProcessorNo != 0) {
    Sim.ShowMessage("Demo mode can only be entered from CPU 0", MessageStyle::Exclamation);
    return;
  }
  // One demo at a time: F9 does nothing while one is under way, its first question included.
  if (DemoUnderWay_) return;
  {
    // The block around this ends before the release check at the bottom, for two reasons. The
    // flags are put back while this window still exists, since the release may destroy it.
    // DemoModeActive must also be false by then, because Simulator::InProgress counts it and would
    // keep the windows.
    const ScopedValue<bool> underWay(DemoUnderWay_, true);
    // The demo empties the memory CPU 0 shares and writes a program into it: not under a CPU
    // that runs that code, and not after its question either if one was started meanwhile.
    // Nor while a session holds the shared memory's CPUs: its processes stand in it.
    const auto refused = [this] {
      return RefuseWhileTightlyCoupledCPUBusy() || RefuseWhileASessionHolds(Sim, TightlyCoupledCpus(Sim));
    };
    if (refused()) return;
    // A source tab counts as unsaved when it is in use, has a source and was changed since its
    // last save. With no programs and no such tab, neither the question nor the second refusal
    // test takes place.
    bool unsavedSource = false;
    for (const SourceTab& tab : Sim.CompilerUserFrm->SourceTabs)
      unsavedSource = unsavedSource || (tab.InUse && !tab.NoSource && tab.ModifiedSinceSave);
    // The demo starts from an empty machine: work that would be lost is asked about first.
    if ((ProgramInfoListView.Count() > 0 || unsavedSource) &&
        (!ConfirmRemoveAllPrograms(Sim, ProgramInfoListView, unsavedSource) || refused()))
      return;
    // A refusal here means the CPU was started in the meantime; the demo then does not begin.
    if (!ClearSimState(false, false)) return;
    const ScopedValue<bool> active(Sim.DemoModeActive, true);
    RunDemoMode();
  }
  // The application's end may have come during the demo: the windows go once it has returned.
  if (Sim.Ending()) Sim.ReleaseWindowsWhenIdle();  // may destroy this window: nothing may follow
}

void SimForm::FormResize() {
  if (!LayoutBusy) SupportModule::ScaleControls(*this, CurrentLayout);
}

// A tick that arrives while a run step yields to the event loop does nothing.
void SimForm::CPUCycleTimerTimer() {
  if (TickInProgress) return;
  TickInProgress = true;
  RunOneCycle();
  // Must be cleared before the release check: Simulator::InProgress reads this flag and would
  // still find the CPU busy, so the windows would not be released.
  TickInProgress = false;
  if (Sim.Ending()) return Sim.ReleaseWindowsWhenIdle();  // may destroy this window: nothing may follow
  // Reached only when the application is not ending. A close of this CPU asked for during the
  // cycle is carried out now that RunOneCycle has returned.
  if (ReleaseWhenTickEnds_) OSUserFrm->ReleaseCPUIfClosed();  // may destroy this window: nothing may follow
}

void SimForm::FileBackupTimerTimer() {
  // Just CPU 0 writes the recovery copies, as it is the one that loads them at set-up.
  if (MyProcessorNo == 0) TempRecoveryCodeFileSaveAll();
}

// ---------------------------------------------------------------------------
// Registers, status flags and stack

CheckBox& SimForm::FlagBox(StatusFlag Flag) {
  // Z leaves the switch and takes the return at the end. A value outside the enumeration goes the
  // same way, so a reference comes back on every path.
  switch (Flag) {
    case StatusFlag::OV:
      return SRRegOVCheckBox;
    case StatusFlag::N:
      return SRRegNCheckBox;
    case StatusFlag::Z:
      break;
  }
  return SRRegZCheckBox;
}

void SimForm::ShowStatusFlags() {
  Registers.Flags.ShowStatusFlags();
  StatusFlagsChanged();
}

void SimForm::RefreshStatusFlags() {
  // Setting a box raises its click; while the boxes follow the model, that is no person's tick.
  RefreshingFlags_ = true;
  for (const auto& box : StatusFlagBoxes) FlagBox(box.Flag).SetValue(Registers.Flags.IsSet(box.Flag) ? 1 : 0);
  RefreshingFlags_ = false;
  SRRegTextBox.SetText(std::to_string(Registers.Flags.SR()));
}

// Passes a person's tick to the model, which may refuse it by throwing. The refresh runs in both
// cases, so after a refusal the box goes back to what the model holds and the SR number agrees
// with the boxes.
void SimForm::StatusFlagCheckClick(StatusFlag Flag, const CheckBox& Box) {
  if (RefreshingFlags_) return;
  try {
    Registers.Flags.FlagBoxClicked(Flag, Box.Ticked());
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
  RefreshStatusFlags();
}

// ---------------------------------------------------------------------------
// Instruction decoding

DecodeContext SimForm::DecodingContext() const {
  // Built afresh for each call, so a change to the forwarding box or the base address counts from
  // the next instruction on. It holds pointers to this window's labels and the Simulator's byte
  // count and must not outlive them. Forwarding counts as off until the pipeline window exists.
  return DecodeContext{.OpcodeTable = Sim.OpcodeTable,
                       .RegisterCount = Sim.RegisterCount,
                       .PCRegisterVirtual = Registers.PCRegisterVirtual,
                       .OperandForwarding = InstPipelineFrm && InstPipelineFrm->OpndFwdCheck.Ticked(),
                       .Labels = &Labels,
                       .BaseAddress = BaseAddress,
                       .Prediction = nullptr,
                       .CurrentInstBytes = &Sim.CurrentInstBytes};
}

bool SimForm::InstDecoder(std::string_view Instruction) {
  // The qualified name is needed: a plain InstDecoder would find this member and not the free
  // function. The result goes into Decoded, which VerifyInstruction works on as well, so take what
  // you need from it before the next call.
  return pentavore::InstDecoder(Instruction, Decoded, DecodingContext());
}

bool SimForm::VerifyInstruction(std::string_view Instruction, bool Silent) {
  // Errors arrive through the callback and are reported as program errors; the caller sees just
  // the returned bool.
  return pentavore::VerifyInstruction(Instruction, Decoded, DecodingContext(), Silent, [this](const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
  });
}

void SimForm::RegSetListViewColumnClick(int Column) {
  SupportModule::ToggleHexColumn(Sim, Column, "REGVALUE", RegSetListView);
}

void SimForm::StackListViewColumnClick(int Column) {
  SupportModule::ToggleHexColumn(Sim, Column, "STACKVALUE", StackListView);
}

void SimForm::StackListViewItemCheck(int Row) {
  // The list shows the top of the stack first, while StackValues keeps it last. With five values,
  // row 0 is position 4 and row 4 is position 0; row 5 would give -1 and is ignored. The upper
  // test covers StackChecks being shorter than the values.
  const int position = static_cast<int>(StackValues.size()) - 1 - Row;
  if (position >= 0 && position < static_cast<int>(StackChecks.size()))
    StackChecks[position] = StackListView.Item(Row).Checked;
}

}  // namespace pentavore
