/*
 * Turns compiler events into coloured text in the progress box and moves the source box's
 * selection to follow the tokens. Errors take their line from the token cursor, while trace lines
 * take theirs from the current selection, so a token must be shown before its trace line is
 * written. The shared compiler state decides what is silenced, and the text boxes are fetched from
 * the window at each use.
 */
#include "compiler/front/compile_reporter.h"

#include <algorithm>

#include "app/simulator.h"
#include "compiler/front/rich_text_writing.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/sim_error.h"

namespace pentavore {

namespace {
// The boxes are given a carriage return and line feed together.
const std::string kLineBreak = "\r\n";
}

RichText& CompileReporter::ProgressBox() const { return C.Window.CurrentProgressBox(); }
RichText& CompileReporter::SourceBox() const { return C.Window.CurrentSourceBox(); }

void CompileReporter::WritePlain(const std::string& Text) { ProgressBox().InsertAtCaret(Text); }

void CompileReporter::WriteHeader(const std::string& Text) {
  SupportModule::AppendRichText(ProgressBox(), Text, TextColour::Black, true);
}

void CompileReporter::ReportSyntaxError(int16_t ErrorNumber, const std::string& Description, bool Continuable) {
  // Thrown before the flag and count change, so a raised error is not counted here. With all
  // errors displayed the call returns even for a non-continuable error, and callers must then
  // leave or recover themselves.
  if (!Continuable && !C.Window.DisplayAllCompilerErrors()) throw SimError(ErrorNumber, Description);
  C.S.CompileErrorFlag = true;
  ++C.S.CompileErrorCount;
  const int32_t line = CursorLine();
  // The error has already been counted, so the declarations pass can fail without listing
  // anything.
  if (C.S.DeclarationsPass) return;
  RichText& box = ProgressBox();
  SupportModule::AppendRichText(
      box, "Error " + std::to_string(ErrorNumber) + ": Syntax error - " + Description + " ", TextColour::Red, true);
  SupportModule::AppendHighlightedText(box, " [" + std::to_string(line) + "]", TextColour::White, TextColour::Red);
  box.InsertAtCaret(" " + kLineBreak);
}

int32_t CompileReporter::CursorLine() const {
  const CompilerState& s = C.S;
  if (s.TokenCursor < 0 || s.TokenCount <= 0) return 1;
  // A cursor past the end uses the last token: with 10 tokens and cursor 10, index 9 gives the
  // line.
  const int16_t index = std::min<int16_t>(s.TokenCursor, static_cast<int16_t>(s.TokenCount - 1));
  return SourceBox().LineFromChar(s.TokenTable[static_cast<size_t>(index)].Offset) + 1;
}

int32_t CompileReporter::SelectionLine() const {
  const RichText& box = SourceBox();
  return box.LineFromChar(box.SelStart()) + 1;
}

std::string CompileReporter::TracePrefix() const {
  const int16_t level = C.S.NestingLevel;
  // The blank takes the place of a minus sign. Level 2 gives a blank, 2, a colon and eight dots;
  // level -1 gives -1 and a colon, without dots.
  std::string prefix = (level >= 0 ? " " : "") + std::to_string(level) + ":";
  if (level > 0) prefix.append(static_cast<size_t>(level) * 4, '.');
  return prefix;
}

bool CompileReporter::Tracing() const { return !C.S.UnrollingLoop && !C.S.DeclarationsPass; }

// Leaves the line open, without a line break, for TraceFound to finish.
void CompileReporter::TraceScanning(const std::string& Keyword) {
  if (!Tracing()) return;
  WritePlain(TracePrefix() + "Scanning for keyword ");
  SupportModule::AppendRichText(ProgressBox(), Keyword, TextColour::Blue, true);
}

void CompileReporter::TraceStatement(const std::string& Keyword, bool AsKeyword) {
  if (!Tracing()) return;
  RichText& box = ProgressBox();
  if (!AsKeyword) {
    WritePlain(TracePrefix() + "Found " + Keyword + " statement ");
  } else {
    WritePlain(TracePrefix() + "Found keyword ");
    // WritePlain uses the box's current format, so bold and blue are set around the keyword and
    // then reset, or later plain text would inherit them.
    box.SelBold = true;
    box.SelColor = TextColour::Blue;
    WritePlain(Keyword + " ");
    box.SelBold = false;
    box.SelColor = TextColour::Black;
  }
  WriteLineLink(SelectionLine());
}

void CompileReporter::TraceFound() {
  if (!Tracing()) return;
  WritePlain(" - Found ");
  WriteLineLink(SelectionLine());
}

void CompileReporter::WriteLineLink(int32_t Line) {
  RichText& box = ProgressBox();
  SupportModule::AppendHighlightedText(box, "[" + std::to_string(Line) + "]", TextColour::White, TextColour::Blue);
  box.InsertAtCaret(" " + kLineBreak);
}

void CompileReporter::ShowSourceToken(int16_t TokenIndex) {
  // Neighbouring positions can fall outside the table, for example the token after the last entry;
  // such a request is ignored.
  if (TokenIndex < 0 || TokenIndex >= kTokenTableSize) return;
  const Token& token = C.S.TokenTable[static_cast<size_t>(TokenIndex)];
  SourceBox().SetSelection(token.Offset, token.Length);
  C.Window.DisplayLineColNumbers(C.Window.CurrentSourceIndex);
  // Lets the window process pending events, so the selection can appear before the pause; a fast
  // compile skips just the pause.
  C.Sim.Host().DoEvents();
  if (!C.S.FastCompile) C.Window.Wait(300);
}

void CompileReporter::ShowCurrentToken() { ShowSourceToken(C.S.TokenCursor); }

// Looks one token ahead without moving the cursor.
void CompileReporter::ShowNextToken() { ShowSourceToken(static_cast<int16_t>(C.S.TokenCursor + 1)); }

}  // namespace pentavore
