#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/simulator.h"
#include "compiler/compiler_workspace.h"
#include "compiler/front/rich_text_writing.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/binary_code_form.h"
#include "compiler/window/class_map_form.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/subroutine_list_form.h"
#include "compiler/window/symbol_table_form.h"
#include "shell/sim_error.h"

// The compile driver: COMPILE runs the compiler over the current tab's source, reports in
// its progress box and lists the code; each tab keeps the program it compiled.

namespace pentavore {

namespace {

const std::string kLineBreak = "\r\n";
// What the driver reports for a fault that is not one of the system's own errors.
constexpr int16_t kInternalFault = 51;

// A token shown may end at, or be, the LF of a line break; the selection left standing
// takes the CR and LF together, so that a key typed over it leaves no lone half.
void KeepLineBreaksWhole(RichText& Box) {
  const std::string& text = Box.Text();
  const auto splits = [&](int32_t At) {
    return At > 0 && At < static_cast<int32_t>(text.size()) && text[static_cast<size_t>(At - 1)] == '\r' &&
           text[static_cast<size_t>(At)] == '\n';
  };
  const int32_t start = Box.SelStart(), end = start + Box.SelLength();
  const int32_t wholeStart = splits(start) ? start - 1 : start, wholeEnd = splits(end) ? end + 1 : end;
  if (wholeStart != start || wholeEnd != end) Box.SetSelection(wholeStart, wholeEnd - wholeStart);
}

}  // namespace

void CompilerUserForm::CompileCommandButtonClick() {
  Sim.Host().SetMousePointer(MousePointer::Hourglass);
  CompileCurrentSource();
  Sim.Host().SetMousePointer(MousePointer::Default);
}

bool CompilerUserForm::CompileCurrentSource() {
  // A load copies the program from the tables and places it while it waits: a compilation
  // then would empty the code list it reads and fill the tables it borrows.
  if (CompilingSourceCode || LoadingProgram) return false;
  // The compilation is an editing step: a key or an editing command that arrives while it
  // yields waits until it has ended, so the source compiled is the source it lists.
  const DeferredActions::Step editing(Editing);
  TransferCommandButton.SetEnabled(false);
  SetCPUTransferCommandButtonState(TransferCPU(), false);
  ShowCodeCommand.SetEnabled(false);
  SaveCodeCommand.SetEnabled(false);
  if (!CompileSource()) return false;
  // Saved again: the tab now holds the code as listed (thread starts rewritten).
  SaveCompiledState(CurrentSourceIndex);
  SetCompiledCodeDirty(CurrentSourceIndex, false);
  BinaryCodeForm& binary = Sim.BinaryCodeWindow();
  binary.SetCaption("Binary Code for " + Sim.Compiler.ProgramName);
  binary.DisplayCodeData(true, SourceTabs[static_cast<size_t>(CurrentSourceIndex)].CodeSize);
  SetCodeButtons(true);
  return true;
}

bool CompilerUserForm::CompileSource() {
  if (CompilingSourceCode || static_cast<size_t>(CurrentSourceIndex) >= SourceTabs.size()) return false;
  // Marked at once: a second compilation asked for during the first yield is refused.
  CompilingSourceCode = true;
  CompilerState& s = Sim.Compiler;
  // The tab compiled is the one current now, whatever the user does while it runs.
  const int16_t index = CurrentSourceIndex;
  auto tab = [&]() -> SourceTab& { return SourceTabs[static_cast<size_t>(index)]; };
  RichText& source = *SourceTextBox[static_cast<size_t>(index)];
  RichText& progress = *ProgressTextBox[static_cast<size_t>(index)];
  // Where the person left the caret: the compilation moves it to each token it shows.
  const int32_t personAnchor = source.SelAnchor(), personActive = source.SelActive();
  ListView& code = *CodeListView[static_cast<size_t>(
      std::clamp<int16_t>(CurrentCodeIndex, 0, static_cast<int16_t>(CodeListView.size() - 1)))];

  // The compilation records its variables in the tab as it goes; only a success keeps
  // them, otherwise the tab keeps those of its last successful compilation.
  const std::vector<SavedSymbol> keptSymbols = tab().SavedSymbols;
  const int16_t keptSymbolCount = tab().SavedSymbolCount;
  Sim.SymbolTableWindow().SymbolTableListView.Clear();
  Sim.SubFunListWindow().SubListView.Clear();
  Sim.ClassMapWindow().ClassMapTreeView.Clear();
  code.Clear();
  progress.Clear();
  Sim.Host().DoEvents();

  bool result = false;
  std::string compiledText = source.Text();
  std::optional<CompilerWorkspaceHold> listing;
  auto fail = [&](int16_t Number, const std::string& Description) {
    tab().SavedSymbolCount = 0;
    s.SubroutineCount = 0;
    s.ClassCount = -1;
    progress.InsertAtCaret(kLineBreak);
    SupportModule::AppendRichText(progress, "Compile failed...", TextColour::Red, true);
    progress.InsertAtCaret(kLineBreak);
    if (Number < 1000) {
      Sim.ReportProgramError(Number, Description);
    } else if (!s.CompileErrorFlag) {
      // Before the first token the error lies on line 1.
      const int16_t cursor = s.TokenCursor;
      const int32_t offset = cursor >= 0 && cursor < static_cast<int16_t>(s.TokenTable.size())
                                 ? s.TokenTable[static_cast<size_t>(cursor)].Offset
                                 : 0;
      SupportModule::AppendRichText(progress, "Error: " + std::to_string(Number) + " " + Description + " ",
                                    TextColour::Red, true);
      SupportModule::AppendHighlightedText(progress, "[" + std::to_string(source.LineFromChar(offset) + 1) + "]",
                                           TextColour::White, TextColour::Red);
      progress.InsertAtCaret(" " + kLineBreak + kLineBreak);
    }
    result = false;
    code.SetRedraw(true);
  };
  auto cancelled = [&] { progress.InsertAtCaret("User cancelled compilation..." + kLineBreak + kLineBreak); };

  try {
    CancelCommandButton.SetEnabled(true);
    for (Button* show : {&SymbolTableCommand, &ASTCommand, &SubDetailsCommand, &ClassMapCommand})
      show->SetEnabled(false);
    // A last line without its line break gets one (a text of one character or none does not).
    const std::string& text = source.Text();
    const size_t lastBreak = text.rfind(kLineBreak);
    const auto lastBreakPosition = static_cast<int64_t>(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    if (lastBreakPosition < static_cast<int64_t>(text.size()) - 1) {
      // An edit of its own: Ctrl+Z takes it back before the edits the person made.
      const std::string before = text;
      source.SetSelection(source.TextLength(), 0);
      source.InsertAtCaret(kLineBreak);
      RecordRebuild(index, before, false);
    }
    s.CancelCompile = false;
    UploadProgressBar.SetValue(0);
    UploadMsgText.SetCaption("");
    tab().SavedSymbolCount = 0;

    const bool generate = GenCodeCheck.Ticked();
    // The compiler reads a copy: the box's own text may change while it yields.
    compiledText = source.Text();
    SourceCompiler(Sim).CompileProgram(compiledText, !generate,
                                       static_cast<int16_t>(std::atoi(CPUListCombo.Text().c_str())));
    // The listing reads the tables between its waits: nothing else fills them until the end.
    listing.emplace(Sim);
    tab().SourceChanged = false;
    if (s.CompileErrorFlag) {
      fail(0, {});
    } else if (!generate) {
      // Checked only: nothing to list.
    } else if (s.CancelCompile) {
      cancelled();
    } else {
      SaveCompiledState(index);
      Sim.SubFunListWindow().DisplaySubList();
      Sim.ClassMapWindow().DisplayClassMap();
      Sim.SymbolTableWindow().SymbolTableFrame.SetCaption(s.ProgramName);
      progress.InsertAtCaret("Displaying generated code" + kLineBreak);
      if (s.FastCompile) code.SetRedraw(false);
      const bool complete = ListCompiledCode();
      code.SetRedraw(true);
      if (!complete) {
        cancelled();
      } else {
        result = true;
        SymbolTableForm& symbols = Sim.SymbolTableWindow();
        if (symbols.ShowTemporaryVarsCheck.Ticked()) symbols.ShowTemporaryVariables();
        progress.InsertAtCaret("Display completed..." + kLineBreak + kLineBreak);
      }
    }
  } catch (const SimError& error) {
    fail(error.Number, error.Description);
  } catch (const std::exception& error) {
    fail(kInternalFault, error.what());
  }

  SupportModule::AppendRichText(
      progress, "*** NOTE: Click on numbers in brackets to highlight corresponding source lines in source editor.",
      TextColour::Blue, true, true);
  progress.InsertAtCaret(kLineBreak);
  CancelCommandButton.SetEnabled(false);
  // A source edited after it was read for compiling stays changed.
  tab().SourceChanged = source.Text() != compiledText;
  tab().Compiled = true;
  SymbolTableCommand.SetEnabled(tab().SavedSymbolCount > 0);
  ASTCommand.SetEnabled(SymbolTableCommand.Enabled());
  SubDetailsCommand.SetEnabled(s.SubroutineCount > 0);
  ClassMapCommand.SetEnabled(s.ClassCount >= 0);
  if (!result) {
    tab().SavedSymbols = keptSymbols;
    tab().SavedSymbolCount = keptSymbolCount;
  }
  listing.reset();
  // Keys, clicks and commands that waited for the compilation go where the person left the
  // caret, never over the last token it showed; with nothing waiting, that token stays shown.
  if (Editing.Waiting()) {
    source.SetSelection(personAnchor, personActive - personAnchor);
    DisplayLineColNumbers(index);
  } else {
    KeepLineBreaksWhole(source);
  }
  CompilingSourceCode = false;
  return result;
}

}  // namespace pentavore
