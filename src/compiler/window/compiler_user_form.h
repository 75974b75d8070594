#pragma once
// The compiler window (one for the system): the sources in tabs, each with its progress box
// and code list and its own compiled program; the pages of compiler commands and options;
// the assembly and binary code frames; the up-time clock with Wait; and the CRC-32 of
// compiled code. Closing it only hides it: its state serves every other window.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compiler/code_files/code_modes.h"
#include "compiler/window/deferred_actions.h"
#include "compiler/window/source_tab.h"
#include "compiler/window/syntax_scan.h"
#include "loader/crc32.h"
#include "shell/form.h"
#include "shell/window_services.h"

namespace pentavore {

class Simulator;
class SourceCompiler;
class StaticLibraryLinker;

class CompilerUserForm : public Form {
 public:
  // ---- Static libraries linked into the code being compiled ----
  // The linker in use; without one a static library routine cannot be linked.
  std::shared_ptr<StaticLibraryLinker> StaticLinker;
  bool LoadStaticLibCode(SourceCompiler& Compiler, const std::string& SubName, const std::string& LibName,
                         int16_t& ErrNo, std::string& ErrMsg);

  explicit CompilerUserForm(Simulator& sim);
  ~CompilerUserForm() override;

  // ---- The sources, their progress and their code ----
  // The source frame above the progress frame, split by a bar the user drags.
  Splitter Splitter1{"Splitter1"};
  Frame SourceFrame{"SourceFrame", "PROGRAM SOURCE (INPUT)"};
  TabStrip TabStrip1{"TabStrip1", {{"NoName", ""}}};
  // One source box, progress box and code list per source tab, indexed like the tabs.
  std::vector<std::unique_ptr<RichText>> SourceTextBox;
  Frame ProgressFrame{"ProgressFrame", "COMPILER PROGRESS"};
  std::vector<std::unique_ptr<RichText>> ProgressTextBox;
  Frame CodeFrame{"CodeFrame", "PROGRAM CODE (OUTPUT)"};
  TabStrip TabStrip2{"TabStrip2", {{"NoName", ""}}};
  std::vector<std::unique_ptr<ListView>> CodeListView;
  Label UploadMsgText{"UploadMsgText", ""};
  ProgressBar UploadProgressBar{"UploadProgressBar"};
  Timer FileBackupTimer{"FileBackupTimer", 10000};

  // ---- The "COMPILER" frame: five pages of commands and options ----
  Frame CompilerFrame{"CompilerFrame", "COMPILER"};
  TabStrip CompilerTabStrip{"CompilerTabStrip",
                            {{"Edit Source", "EDITSOURCE", "Commands for source editing"},
                             {"Compile", "COMPILE", "Compiler commands and views"},
                             {"Optimize", "OPTIMIZE", "Compiler optimization enable and set options"},
                             {"Options", "OPTIONS", "Various compiler directive options"},
                             {"Compiler Help", "COMPILER_HELP", "Help information on compiler"}}};
  std::array<PictureBox, 5> CompOptFrame{PictureBox{"CompOptFrame", 0}, PictureBox{"CompOptFrame", 1},
                                         PictureBox{"CompOptFrame", 2}, PictureBox{"CompOptFrame", 3},
                                         PictureBox{"CompOptFrame", 4}};
  // "Edit Source"
  Button NewCommand{"NewCommand", "NEW"};
  Button ClearCommand{"ClearCommand", "CLEAR"};
  Button CloseCommand{"CloseCommand", "CLOSE"};
  Button FontCommand{"FontCommand", "FONT..."};
  Button FindCommand{"FindCommand", "FIND -->"};
  TextBox FindText{"FindText"};
  Button GoToLineCommand{"GoToLineCommand", "GO TO LINE -->"};
  TextBox GoToLineNoTextBox{"GoToLineNoTextBox"};
  TextBox LineNoTextBox{"LineNoTextBox", "1"};
  TextBox ColumnNoTextBox{"ColumnNoTextBox", "1"};
  // "Compile"
  Button CompileCommandButton{"CompileCommandButton", "COMPILE"};
  Button RunCommandButton{"RunCommandButton", "RUN"};
  Button CancelCommandButton{"CancelCommandButton", "CANCEL"};
  Button SymbolTableCommand{"SymbolTableCommand", "SHOW SYMBOL TABLE..."};
  Button SubDetailsCommand{"SubDetailsCommand", "SHOW SUBROUTINE  LIST..."};
  Button ASTCommand{"ASTCommand", "SHOW AST..."};
  Button ClassMapCommand{"ClassMapCommand", "SHOW CLASS    MAP..."};
  // "Optimize"
  CheckBox OptimizeCheck{"OptimizeCheck", "Enable optimizer"};
  ListView OptimiserOptionsListView{"OptimiserOptionsListView", {{"OPTIONS", "Options", 3500}}};
  OptionButton SelectedOptimizerOption{"SelectedOptimizerOption", "Optimize for selected"};
  OptionButton SizeOptimizerOption{"SizeOptimizerOption", "Optimize for size"};
  OptionButton SpeedOptimizerOption{"SpeedOptimizerOption", "Optimize for speed"};
  // "Options"
  CheckBox FastCompileCheckBox{"FastCompileCheckBox", "Enable fast compilation"};
  CheckBox GenCodeCheck{"GenCodeCheck", "Generate program code"};
  CheckBox DependencyCheck{"DependencyCheck", "Show data dependencies"};
  // Ticked: every compile error is listed instead of ending the compilation.
  CheckBox DisplayOnlyFirstErrCheck{"DisplayOnlyFirstErrCheck", "Display all compiler errors"};
  ComboBox CPUListCombo{"CPUListCombo"};
  Frame ProfilingFrame{"ProfilingFrame", "Profiling"};
  CheckBox ProfilingReqCheck{"ProfilingReqCheck", "Required"};
  CheckBox AllProfilesCheck{"AllProfilesCheck", "All"};
  // "Compiler Help"
  Button HelpCommand{"HelpCommand", "SHOW HELP INFORMATION..."};

  // ---- The "SOURCE", "ASSEMBLY CODE" and "BINARY CODE" frames ----
  Frame SourceFilesFrame{"SourceFilesFrame", "SOURCE"};
  Button LoadCommandButton{"LoadCommandButton", "LOAD..."};
  Button SaveCommandButton{"SaveCommandButton", "SAVE..."};
  Button PrintSrcCommand{"PrintSrcCommand", "PRINT..."};
  CheckBox AutoSaveCheck{"AutoSaveCheck", "Auto save source files"};
  // Per tab, a hidden copy of the symbol table window's rows, by the tab's SymbolListIndex.
  // Index 0 belongs to the window and is never given to a tab.
  std::map<int16_t, std::unique_ptr<ListView>> SymTableListView;
  Frame AssemblyFrame{"AssemblyFrame", "ASSEMBLY CODE"};
  TextBox StartAddressTextBox{"StartAddressTextBox"};
  TextBox CodeSizeTextBox{"CodeSizeTextBox"};
  Button TransferCommandButton{"TransferCommandButton", "LOAD IN    MEMORY..."};
  TextBox BaseAddressTextBox{"BaseAddressTextBox", "-1"};
  CheckBox AutoBaseAddressCheck{"AutoBaseAddressCheck", "Auto"};
  ComboBox CPUXferListCombo{"CPUXferListCombo"};
  Button PrintCodeCommand{"PrintCodeCommand", "PRINT..."};
  CheckBox IncludeSrcCheck{"IncludeSrcCheck", "Include source"};
  Frame BinaryFrame{"BinaryFrame", "BINARY CODE"};
  Button LoadCodeCommand{"LoadCodeCommand", "LOAD..."};
  Button SaveCodeCommand{"SaveCodeCommand", "SAVE..."};
  Button ShowCodeCommand{"ShowCodeCommand", "SHOW..."};
  CheckBox UseCompOptCheck{"UseCompOptCheck", "Use compiler optimisations"};
  // The bottom row.
  Button ShowOSCommand{"ShowOSCommand", "SHOW OS 0..."};
  Button ShowCPUCommand{"ShowCPUCommand", "SHOW CPU 0 ..."};
  Button CloseFormCommand{"CloseFormCommand", "CLOSE"};

  // ---- Window state ----
  bool CompilingSourceCode = false;
  int16_t CurrentSourceIndex = 0;
  int16_t CurrentCodeIndex = 0;
  int16_t TempFilesRecovered = 0;
  // Each opened tab takes this number for its recovery file, and it grows by one.
  int16_t OpenCounter = 0;
  // The slot of each tab position (from 1); entry 0 is -1.
  std::vector<int16_t> TabSlotMap;
  // Set while a source line is being coloured.
  bool ColouringSource = false;
  // The design that every resize scales from, and the margins the splitter layout keeps.
  ControlLayout WindowLayout;
  struct PaneOffset {
    int32_t Left = 0, Top = 0;
  };
  PaneOffset TabStrip1Offset, SourceBoxOffset, ProgressBoxOffset;

  // The window's own size changed (or it is shown for the first time).
  void FormResize() override;
  // Its close box: stops the auto-save timer and hides the window.
  void QueryClose() override;
  // Made active again: auto-saving goes on while a tab is open.
  void FormActivate() override;
  void Splitter1Moved();
  void CloseFormCommandClick();

  // ---- Source tabs and their compiled state ----
  std::vector<SourceTab> SourceTabs;
  // The symbol table window lists a variable (a compilation runs): the current tab
  // records it, a second time too when it is listed twice.
  void SaveVarTableInfo(int16_t VarTableIndex);
  // A listed variable changed: its first record in the current tab takes it again.
  void UpdateVarTableInfo(int16_t VarTableIndex);
  // Marks the code of an open tab with code as no longer fitting the CPUs (or as fitting).
  void SetCompiledCodeDirty(int16_t SourceIndex, bool DirtyIt);
  // The CPUs' register count changed: every tab's code is marked, and loading is refused
  // until the current tab is compiled again.
  void SetAllCompiledCodeDirty(bool DirtyIt);
  // Copies the compiler's result tables and the symbol table window's rows into a tab, or
  // back from it into the tables and the result windows.
  void SaveCompiledState(int16_t SourceIndex);
  void RestoreCompiledState(int16_t SourceIndex);
  // A compilation or an assembly starts filling the compiler's tables: they stop being the
  // current tab's, which keeps its last saved compilation until one succeeds again.
  void TablesTakenFromCurrentTab();

  // Opens a tab in the first free slot (or a new one) and makes it current.
  void OpenSourceTab(const std::string& LongFileName, const std::string& Text, bool IsUntitled, bool Locked = false,
                     bool NoSource = false);
  void NewSourceTab();
  void CloseSourceTab();
  void SwitchSourceTab(int16_t SourceIndex);
  void SwitchCodeTab(int16_t CodeIndex);
  void NewCommandClick() { NewSourceTab(); }
  void ClearCommandClick();
  void CloseCommandClick();
  // A compilation writes into its own tab's boxes and fills the compiler's tables until it
  // ends: an action that would open, close, clear or switch a tab meanwhile is refused with
  // a notice (true).
  bool RefusedWhileCompiling();
  // The name shown on a tab: what follows the last "\" (or ":") of a path.
  static std::string GetShortFileName(const std::string& LongFileName);

  // ---- What the compiler and the editor read and write ----
  void SourceTextBoxChange(int16_t Index);
  bool DisplayAllCompilerErrors() const { return DisplayOnlyFirstErrCheck.Value() == 1; }
  // The boxes of the current source tab.
  RichText& CurrentSourceBox() const;
  RichText& CurrentProgressBox() const;
  // Shows the line and column of source box Index's caret (both counted from 1) and keeps
  // them in the current tab.
  void DisplayLineColNumbers(int16_t Index);
  // The 1-based line of character position ColNo in the current source box.
  int16_t GetSourceColLineNo(int16_t ColNo) const;
  void CancelCommandButtonClick();
  // Passes the state of the load button to that CPU window's load button.
  void SetCPUTransferCommandButtonState(int16_t CPUNo, bool Enabled);
  bool UnsavedSourceFiles() const;
  void AddOptimiserOption(const std::string& Text);

  // ---- Compiler options ----
  // A row's check box changed: row 0 ("Apply all optimization options") sets every other
  // row; the loop-unrolling and LOOP-instruction rows are never both ticked.
  void OptimiserOptionsListViewItemCheck(int Row);
  // "Enable optimizer": the list is usable and the flags follow the ticks only while it is on.
  void OptimizeCheckClick();
  void DependencyCheckClick();
  // Gives the four dependency columns 400 twips ("Show data dependencies" ticked) or none,
  // in the current code list and in the memory views of the CPUs that share CPUNumber's memory.
  void ShowDependencyColumns(int16_t CPUNumber);

  // ---- The compile driver ----
  // Compiles the current tab's source and lists the code: true only when code was made and
  // listed completely. A second request while one runs is refused (false).
  bool CompileSource();
  // CompileSource with the load buttons and the tab's compiled state around it.
  bool CompileCurrentSource();
  void CompileCommandButtonClick();

  // ---- The code list and the progress box's line links ----
  // Lists the compiled program in the code list of the code tab shown; false when a cancel
  // stopped it.
  bool ListCompiledCode();
  // A row was clicked in the code list shown, or a key released on list Index's row: the
  // source the row came from is selected.
  void CodeListViewClick();
  void CodeListViewKeyUp(int16_t Index);
  // A "[n]" link around a text position: whether both brackets were found within reach and
  // whether what lies between is a number (then Line holds it).
  struct SourceLink {
    bool Bracketed = false;
    bool Valid = false;
    int32_t Line = 0;
  };
  static SourceLink FindSourceLink(const std::string& Text, int32_t Position);
  // A click on a link selects its source line; the pointer is a hand over a link.
  void ProgressTextBoxClick(int16_t Index);
  void ProgressTextBoxMouseMove(int16_t Index, int32_t Position);

  // ---- The up-time clock and Wait ----
  // Ticks every millisecond while the event loop runs, hidden or not.
  Timer SystemUpRSTimer{"SystemUpRSTimer", 1};
  // Countdowns of the precise waits pending (0: counted down), and the slots a wait holds
  // until it has returned.
  std::array<int32_t, 16> WaitSlots{};
  std::array<bool, 16> WaitSlotTaken{};
  // Lets the event loop run for WaitTime ticks (precise) or for WaitTime milliseconds.
  // With all slots taken, or a negative time, it returns at once.
  void Wait(int32_t WaitTime, bool DoPrecision = true);
  void SystemUpRSTimerTimer();

  // ---- The source editor ----
  // The right-click menu of the source boxes.
  PopupMenu mnuEditPopUp{"mnuEditPopUp",
                         {{"mnuUndo", "Undo", "Ctrl+Z", true, false, {}},
                          {"mnuSeparator", "", "", true, true, {}},
                          {"mnuCut", "Cut", "Ctrl+X", true, false, {}},
                          {"mnuCopy", "Copy", "Ctrl+C", true, false, {}},
                          {"mnuPaste", "Paste", "Ctrl+V", true, false, {}},
                          {"mnuDelete", "Delete", "Del", true, false, {}}}};
  // The events of source box Index; a key handler may set the code to 0 to swallow the key.
  void SourceTextBoxClick(int16_t Index);
  void SourceTextBoxKeyDown(int16_t Index, int& KeyCode, int Shift);
  void SourceTextBoxKeyPress(int16_t Index, int& KeyAscii);
  void SourceTextBoxKeyUp(int16_t Index, int KeyCode, int Shift);
  void SourceTextBoxMouseDown(int16_t Index, int Button, int Shift, int X, int Y);
  // The clipboard commands on the current box's selection.
  void CopySelectedEditText();
  void CutSelectedEditText();
  void DeleteSelectedEditText();
  // The current tab's undo buffer: the newest 32 edits, undone newest first, with no redo.
  void PushSelectedOnUndoBuffer(int16_t EditOp);
  void PushCharOnUndoBuffer(int16_t EditOp, const std::string& Text);
  void PopOffUndoBuffer();
  // Sample code from the program helper window, inserted coloured at the caret.
  void SampleSourceTransferNotification(const std::string& SampleText);
  // Runs a request of another window that moves the source box's caret (a jump to a
  // declaration) once the editing step under way, a compilation included, has ended.
  void AfterEditingStep(std::function<void()> Action) { Editing.RunWhenIdle(std::move(Action)); }

  // ---- Syntax colouring ----
  // Colours one line of the current box (the line of Position, else line LineNo, else the
  // caret's): in place, or by rebuilding it token by token.
  void RecolourSourceLine(bool Rebuild, std::optional<int32_t> LineNo = std::nullopt,
                          std::optional<int32_t> Position = std::nullopt);
  // Colours in place the characters from the caret of the current box, which spell Text.
  void ColourSourceText(const std::string& Text);
  // Inserts Text coloured at the caret of a box (the current one for -1), replacing the
  // selection. False, with a notice, when the source would grow past what a box holds.
  bool RecolourSourceText(const std::string& Text, int16_t SourceIndex = -1);

  // ---- FIND, GO TO LINE and FONT ----
  // The 1-based position of Text at or after the caret of the current box (letter case
  // counts), 0 when it is not there.
  int16_t SearchForText(const std::string& SText) const;
  void FindCommandClick();
  void GoToLineCommandClick();
  void FontCommandClick();

  // ---- Source files and their recovery files ----
  void LoadCommandButtonClick();
  void SaveCommandButtonClick();
  // Deletes every source recovery file of the working folder.
  void TempRecoverySourceFileRemoveAll();
  // Asks, tab by tab, whether to save each modified tab.
  void QuerySourceFileSave();
  void FileBackupTimerTimer();

  // ---- Loading compiled code: LOAD IN MEMORY and RUN (the operations are in src/loader) ----
  // Set while a load runs: a second load, a RUN or a compilation meanwhile is refused.
  bool LoadingProgram = false;
  // Set while RUN compiles, loads and starts a program: a second RUN meanwhile is refused.
  bool RunUnderWay = false;
  // Whether the code tab shown holds code that may be loaded: listed, and compiled for the
  // CPUs' present registers.
  bool CurrentCodeLoadable() const;
  // Loads the current tab's program into CPU CPUNo and tells the user the outcome.
  void TransferCommandButtonClick(int16_t* ProgBaseAddress, bool NoNotUploadedMsg, int16_t CPUNo);
  // Compiles when needed, loads, resets and runs the program on the CPU of "Select CPU".
  void RunCommandButtonClick();
  // Ticked: the base is chosen automatically and "Base Address" shows "-1", disabled.
  void AutoBaseAddressCheckClick();
  // The routine profile of a process, reported by its OS after each instruction.
  void IsASubCallAddress(int16_t CallAddr, int16_t PIndex, int32_t EnterTime);
  void IsASubReturnAddress(int16_t PIndex, int32_t ExitTime);
  void IsASubAddress(int16_t PIndex);

  // ---- Compiled-code files and their disassembly (src/compiler/code_files) ----
  // "SAVE..." writes the current tab's compiled program as a ".bin" file; "LOAD..." reads one
  // into a new tab that holds its disassembly and no source.
  void SaveCodeFile();
  void LoadCodeFile();
  void SaveCodeCommandClick();
  // Brings the binary code window, which shows the compiled bytes, to the front.
  void ShowCodeCommandClick();
  void LoadCodeCommandClick();
  // Shows the program of the record at Pid, just assembled by a CPU window, disassembled in a
  // new tab named Filename. Errors of the rebuild reach the caller.
  void LoadAssemblyOfCodeFile(int16_t& Pid, const std::string& Filename);
  // The text before the first "." of Name (a "." in a folder name counts too); all of it
  // when it holds none.
  static std::string GetFileNameNoExtension(const std::string& Name);
  // Rebuilds the code buffer, the string literals and the current code list from the first
  // CodeSize bytes of CodeBytes (whole instructions) and the first LiteralCount literals, as
  // after a compilation, with no source. Every instruction is read first: a bad one raises
  // 2022, 2023, 2024 or 2040 and changes nothing. A CPU's code may hold "+@R" operands.
  void DisassembleCodeFile(std::span<const uint8_t> CodeBytes, const std::vector<StringLiteral>& Literals,
                           int16_t LiteralCount, int16_t StartAddress, int16_t CodeSize,
                           CodeModes Modes = CodeModes::CompiledCode);

  // ---- Printing: the program listing and the source ----
  // The assembly frame's PRINT...: the compiled program as a listing (see program_listing.h).
  void PrintCodeCommandClick();
  // The source frame's PRINT...: the current source with numbered lines.
  void PrintSrcCommandClick();

  // ---- The CRC-32 of compiled code ----
  CRC32TableType CRC32Table{};
  void BuildCRC32Table();
  // Over the code bytes of the compiled program, then its string literals with their NULs.
  int32_t GetCRC32OfCode() const;
  int32_t GetCRC32OfCodeData(const std::vector<uint8_t>& CodeData) const;

 private:
  void DeclareSourceAndCode();
  void DeclarePages();
  void DeclareFrames();
  void BindHandlers();
  // The handlers of one slot's progress box and code list.
  void BindSlotHandlers(int16_t Slot);
  // Selects Length characters from Start in source box Index and shows its line and column.
  void SelectSource(int16_t Index, int32_t Start, int32_t Length);
  void RecordLayout();
  // Shows a window and makes it the foreground window.
  void BringForward(Form* Window);
  // The controls of one slot, made like those of slot 0, and given up again.
  void LoadSlotControls(int16_t Slot);
  void UnloadSlotControls(int16_t Slot);
  ListView& LoadSymbolList(int16_t Index);
  ListView* SymbolList(int16_t Index) const;
  void UnloadSymbolList(int16_t Index);
  // Replaces To's rows by copies of From's: text, cells and tag.
  static void CopyRows(const ListView& From, ListView& To);
  // Shows the boxes, or the code list, of one slot and hides those of the others.
  void ShowSlotBoxes(int16_t Slot);
  void ShowSlotCodeList(int16_t Slot);
  // The source box of a slot takes the keys, when the user can see it.
  void FocusSourceBox(int16_t Slot);
  void ClearUndoBuffer();
  // Saves a tab through the save dialog; true when the file was written.
  bool SaveSourceFile(int16_t SourceIndex);
  void UpdateSourceCommandButtons(int16_t Index);
  // The CPU named in "Select CPU".
  int16_t TransferCPU() const;
  void SetCodeButtons(bool Enabled);
  void ShowEmptyWindow();
  bool SlotInUse(int16_t Slot) const;
  // A click on a tab strip: Switch goes to the slot of the tab clicked. Refused during a
  // compilation, the strip shows Current's tab again.
  void TabStripClick(TabStrip& Strip, int16_t Current, const std::function<void(int16_t)>& Switch);
  // NEW, CLEAR, CLOSE and the LOAD commands: refused during a compilation, otherwise run once
  // an editing step under way has ended.
  void TabCommand(const std::function<void()>& Action);

  // ---- The source editor's own steps ----
  void BindEditorHandlers();
  void BindSourceBox(RichText& Box, int16_t Slot);
  // A key event of a box that arrives while another editing step is under way (during a
  // colouring's yield) is held and pressed again after it; otherwise the key's handling
  // begins a step, which KeyDoneEvent ends. True when the key was held.
  bool HoldKey(int16_t Slot, std::function<void(RichText&)> Replay);
  // A person's caret or selection in Box, the box of Slot among Boxes, is likewise held
  // during a step and set after it.
  void HoldMouseSelections(RichText& Box, std::vector<std::unique_ptr<RichText>>& Boxes, int16_t Slot);
  void KeyDone();
  RichText* SourceBox(int16_t Index) const;
  SourceTab* CurrentTab();
  void PasteClipboardText();
  // Puts an edit on top of the current tab's undo buffer, with what the whole text was
  // before it; a full buffer lets its oldest edit go.
  void RecordUndoEntry(SourceUndoEntry Entry);
  // A text put in over a selection first deletes the selection as an edit of its own, so
  // that undo gives back what was selected as well.
  void RecordAndDeleteSelection();
  // Rebuilds the caret's line and puts the caret (and selection) back. What the rebuild adds
  // joins the newest edit when JoinsNewest and that edit made the line as it was.
  void RebuildLineKeepingSelection(bool JoinsNewest);
  // Records what a colouring that put text in changed in slot Slot's box, whose text was
  // Before: with the newest edit, or as an edit of its own (see the definition).
  void RecordRebuild(int16_t Slot, const std::string& Before, bool JoinsNewest);
  // Pasted text and sample code: recorded as an edit of kind EditOp and put in coloured.
  void InsertRecorded(int16_t EditOp, const std::string& Text);
  void YieldWhileColouring();
  // The characters Delete would remove after Position, and Backspace before it (a line
  // break's two at once).
  static std::string CharacterAfter(const RichText& Box, int32_t Position);
  static std::string CharacterBefore(const RichText& Box, int32_t Position);
  // Whether Inserted characters in place of the selection keep the box within what a source
  // holds; a notice tells when they do not.
  bool FitsInBox(const RichText& Box, size_t Inserted, const std::string& What);
  bool LoadSourceFile(const std::string& Path);
  // Saves the compiler's tables into the current tab when they are its own, before
  // another tab takes them.
  void KeepCompiledStateOfCurrentTab();
  // Highlights and selects a slot's tab in both tab strips.
  void ShowSourceTab(int16_t Slot);
  // The name of a tab's recovery file, from its recovery number and short file name.
  std::string RecoveryFileOf(int16_t SourceIndex) const;
  std::optional<std::string> RecoveryPathOf(int16_t SourceIndex) const;
  bool WriteTempRecoverySourceFile(int16_t SourceIndex);
  void WriteAllTempRecoverySourceFiles();
  void DeleteTempRecoverySourceFile(int16_t SourceIndex);
  int16_t RecoverTempSourceFiles();
  SyntaxScanner Scanner_;
  DeferredActions Editing;
  int HeldKeys_ = 0;
  // False until the window has been made: nothing yields to the event loop before that.
  bool Created_ = false;

  Simulator& Sim;
  int VisibilityWatch_ = 0;
};

}  // namespace pentavore
