#pragma once
// Compile errors, the progress trace and the display of tokens in the source box. Every
// compile error goes through ReportSyntaxError: it is either listed in the progress box
// and the compilation goes on, or raised and the compilation ends.

#include <cstdint>
#include <string>

#include "shell/sim_error.h"

namespace pentavore {

// Faults of the run time met inside the compiler (numbers below 1000): the compile driver
// reports them as unexpected errors.
inline constexpr int16_t kSubscriptFault = 9;
inline constexpr int16_t kObjectNotSetFault = 91;
inline SimError SubscriptFault() { return SimError(kSubscriptFault, "Subscript out of range"); }

class SourceCompiler;
class RichText;

class CompileReporter {
 public:
  explicit CompileReporter(SourceCompiler& compiler) : C(compiler) {}

  // Raises a SimError when the error is not continuable and "Display all compiler errors"
  // is unticked; otherwise counts the error and lists it with its source line (nothing is
  // written in the declarations pass).
  void ReportSyntaxError(int16_t ErrorNumber, const std::string& Description, bool Continuable = true);
  // " n:" and four dots per level: where a trace line starts.
  std::string TracePrefix() const;
  void TraceScanning(const std::string& Keyword);
  void TraceStatement(const std::string& Keyword, bool AsKeyword = false);
  // " - Found " and the bracketed line of the token shown last, closing a scanning line.
  void TraceFound();
  // The trace is silent while a loop body is compiled again or in the declarations pass.
  bool Tracing() const;

  // Selects a token in the source box, shows its line and column, yields and pauses.
  void ShowSourceToken(int16_t TokenIndex);
  void ShowCurrentToken();
  void ShowNextToken();

  // The 1-based source line of the token at the cursor (line 1 before the first token).
  int32_t CursorLine() const;
  // The 1-based source line of the source box's selection (the token shown last).
  int32_t SelectionLine() const;

  // Writing into the current progress box: at the caret in its own format, or bold black.
  void WritePlain(const std::string& Text);
  void WriteHeader(const std::string& Text);
  RichText& ProgressBox() const;
  RichText& SourceBox() const;

 private:
  // "[", the line and "]" in white on blue, then a blank and a line break.
  void WriteLineLink(int32_t Line);
  SourceCompiler& C;
};

}  // namespace pentavore
