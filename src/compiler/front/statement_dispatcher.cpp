/*
 * Turns tokens into statements: CompileStatement runs the table row of the next keyword, or else
 * tries a call, an assignment and an OS service in that order. Control statements come back here
 * through the CompileBlockUntil functions, so blocks and statements call each other recursively,
 * and NestingLevel in CompilerState tells a block which closing keyword is its own. One table
 * serves several passes: while DeclarationsPass is set, a row's Declare action runs instead of
 * Compile and either declares something or steps over the statement. DeclarationsPrePass walks the
 * whole source in that mode and clears the flag at its end.
 */
#include <array>

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"

// The statement dispatcher, the block compiler, the declarations pre-pass, the skipping of
// nested blocks and #PRAGMA.

namespace pentavore {

namespace {

// Numbers handed to ReportSyntaxError along with the matching text.
inline constexpr int16_t kMissingKeyword = 1094;
inline constexpr int16_t kEndOfSource = 1096;
inline constexpr int16_t kNestedSubroutine = 1200;
inline constexpr int16_t kInlineWithoutSubroutine = 1210;
inline constexpr int16_t kPragmaValueError = 3000;
inline constexpr int16_t kUnexpectedSymbol = 3001;
inline constexpr int16_t kIllegalPragma = 3100;

// The nesting level counts the statements being compiled inside one another.
class NestedStatement {
 public:
  // Tying the count to an object's lifetime gives the level back on each return path of
  // CompileStatement, and also when a SimError unwinds through it.
  explicit NestedStatement(int16_t& level) : Level(level) { ++Level; }
  ~NestedStatement() { --Level; }
  // A copy would lower the level a second time when it is destroyed.
  NestedStatement(const NestedStatement&) = delete;
  NestedStatement& operator=(const NestedStatement&) = delete;

 private:
  int16_t& Level;
};

}  // namespace

using S = StatementCompiler;

// The statements that start with a keyword, tried in this order. The first action serves
// the syntax and code passes, the second the declarations pass.
const std::array<S::StatementRow, S::kStatementRowCount> S::kStatementRows{{
    {"VAR", &S::CompileVar, &S::CompileVar},
    {"REGVAR", &S::CompileRegVar, &S::CompileRegVar},
    {"IF", &S::CompileIf, &S::SkipIfBlock},
    {"FOR", &S::CompileFor, &S::SkipForBlock},
    {"WHILE", &S::CompileWhile, &S::SkipWhileBlock},
    {"DO", &S::CompileDo, &S::SkipDoBlock},
    {"SELECT", &S::CompileSelect, &S::SkipSelectBlock},
    {"INLINE", &S::CompileInline, &S::CompileInline},
    {"SUB", &S::CompileSub, &S::CompileSub},
    {"FUN", &S::CompileFun, &S::CompileFun},
    {"CALL", &S::CompileCallStatement, &S::SkipOneToken},
    {"READ", &S::CompileRead, &S::SkipOneToken},
    {"WRITE", &S::CompileWriteStatement, &S::SkipOneToken},
    {"WRITELN", &S::CompileWriteLnStatement, &S::SkipWriteLnArguments},
    {"BREAK", &S::CompileBreak, &S::Nothing},
    {"CONTINUE", &S::CompileContinue, &S::Nothing},
    {"GUARD", &S::CompileGuard, &S::CompileGuard},
    {"CLASS", &S::CompileClassDeclaration, &S::CompileClassDeclaration},
    {"INSTANTIATE", &S::CompileInstantiate, &S::SkipOneToken},
    {"ASM", &S::CompileAsmStatement, &S::SkipAsmBlock},
    {"#PRAGMA", &S::CompilePragma, &S::CompilePragma},
}};

// Exact comparison, row by row; the result points into the static table. A null result means that
// no keyword starts the statement, which sends the caller on to calls, assignments and OS
// services.
const StatementCompiler::StatementRow* StatementCompiler::FindRow(std::string_view Token) {
  for (const StatementRow& row : kStatementRows)
    if (row.Keyword == Token) return &row;
  return nullptr;
}

// A statement starts at the next token: a keyword chooses its compiler; then come calls,
// assignments and the OS service statements; anything else is an unexpected symbol.
void StatementCompiler::CompileStatement(bool InSubroutineBody) {
  CompilerState& s = C.S;
  NestedStatement nested(s.NestingLevel);
  const bool outer = InSubroutineBody_;
  // The flag describes only the statement about to be compiled. An IF inside a SUB body compiles
  // its own block with false, so a SUB in there passes this test and is caught by the
  // CurrentSubroutine test in CompileSubDeclaration instead. The destructor below restores the
  // outer value on return and on exceptions.
  InSubroutineBody_ = InSubroutineBody;
  struct Restore {
    bool& Flag;
    bool Value;
    ~Restore() { Flag = Value; }
  } restore{InSubroutineBody_, outer};

  // The row lookup reads the token after the cursor, so the end of the source has to be ruled out
  // first.
  if (C.Cursor.AtLastToken()) {
    C.Reporter.ReportSyntaxError(kEndOfSource, "Unexpected end of source file is encountered", false);
  } else if (const StatementRow* row = FindRow(s.TokenTable[static_cast<size_t>(s.TokenCursor + 1)].Text)) {
    // The actions expect their keyword to be consumed, and so does SkipToMatching, which starts
    // counting at depth 1.
    C.Cursor.TakeKeyword(row->Keyword);
    (this->*(s.DeclarationsPass ? row->Declare : row->Compile))();
    return;
  }
  // Tested before the declarations pass leaves, so a call recognised in that pass also goes
  // through CompileCallStatement.
  if (IsCallStatement()) {
    CompileCallStatement();
    return;
  }
  // One token is enough: the rest of the statement comes back here token by token until a keyword
  // or a call turns up.
  if (s.DeclarationsPass) {
    SkipOneToken();
    return;
  }
  if (IsAssignment()) {
    CompileAssignment();
    return;
  }
  // The OS service test works on the consumed token, and ReportUnexpectedSymbol names
  // CurrentToken, so the cursor moves before both.
  C.Cursor.NextToken();
  if (!CompileOsServiceStatement()) ReportUnexpectedSymbol();
}

void StatementCompiler::ReportUnexpectedSymbol() {
  C.Reporter.ReportSyntaxError(kUnexpectedSymbol, "Unexpected symbol " + C.S.CurrentToken, false);
}

void StatementCompiler::TraceClosingKeyword(std::string_view Keyword, bool Found, bool WithLine) {
  CompileReporter& reporter = C.Reporter;
  if (!reporter.Tracing()) return;
  (void)Keyword;
  if (!Found)
    reporter.WritePlain(WithLine ? " - Not Found \r\n" : " - Not Found\r\n");
  else if (WithLine)
    reporter.TraceFound();
  else
    reporter.WritePlain(" - Found\r\n");
}

// Statements up to the block's closing keyword (or its alternative), which is consumed.
void StatementCompiler::CompileBlock(std::string_view Closing, int16_t Level, std::string_view Alternative,
                                     bool InSubroutineBody) {
  CompilerState& s = C.S;
  CompileReporter& reporter = C.Reporter;
  // An empty block ends here without a statement being compiled.
  if (C.Cursor.TakeKeyword(Closing)) return;
  for (;;) {
    CompileStatement(InSubroutineBody);
    // The closing keyword counts only when the nesting is back at the level of the statement that
    // owns the block. With an IF at level 1, its inner statements run at level 2 and leave 1
    // behind, which is the Level passed in.
    if (s.NestingLevel == Level) {
      reporter.TraceScanning(std::string(Closing));
      const bool closed = C.Cursor.TakeKeyword(Closing);
      TraceClosingKeyword(Closing, closed, true);
      if (closed) return;
      if (!Alternative.empty()) {
        reporter.TraceScanning(std::string(Alternative));
        const bool alternative = C.Cursor.TakeKeyword(Alternative);
        TraceClosingKeyword(Alternative, alternative, true);
        if (alternative) return;
      }
    }
    // Without this exit a block that is never closed would go on asking for statements past the
    // last token.
    if (C.Cursor.AtLastToken()) {
      std::string text = "Missing keyword " + std::string(Closing);
      if (!Alternative.empty()) text += " or " + std::string(Alternative);
      reporter.ReportSyntaxError(kMissingKeyword, text, false);
      return;
    }
    if (s.CancelCompile) return;
  }
}

// Level is the current nesting level, which still includes the statement that opened the block.
// Only the one keyword is consumed: after END, the IF, SELECT, SUB or FUN that follows is left to
// the caller.
void StatementCompiler::CompileBlockUntil(std::string_view Keyword, bool InSubroutineBody) {
  C.Reporter.TraceScanning(std::string(Keyword));
  if (C.Cursor.NextTokenIs(Keyword)) {
    TraceClosingKeyword(Keyword, true, false);
    C.Cursor.AdvanceToken();
    return;
  }
  TraceClosingKeyword(Keyword, false, false);
  CompileBlock(Keyword, C.S.NestingLevel, {}, InSubroutineBody);
}

void StatementCompiler::CompileBlockUntilEnd() { CompileBlockUntil("END", false); }
void StatementCompiler::CompileBlockUntilNext() { CompileBlockUntil("NEXT", false); }
void StatementCompiler::CompileBlockUntilLoop() { CompileBlockUntil("LOOP", false); }
void StatementCompiler::CompileBlockUntilWend() { CompileBlockUntil("WEND", false); }
void StatementCompiler::CompileSubBody() { CompileBlockUntil("END", true); }

// Pass 2 looks only for declarations at program level; everything else is stepped over.
void StatementCompiler::DeclarationsPrePass() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  // Bodies of SUB and FUN are not walked by this loop: CompileSubDeclaration compiles them through
  // CompileStatement, which uses the Declare actions. INLINE is stepped over as an ordinary token,
  // so its SUB is entered here as a plain one and gets its inline mark when a later pass declares
  // it again.
  while (!cursor.AtLastToken()) {
    if (cursor.TakeKeyword("VAR")) {
      bool isRegVar = false;
      CompileVarDeclaration(isRegVar);
    } else if (cursor.TakeKeyword("SUB")) {
      CompileSubDeclaration(false, false);
    } else if (cursor.TakeKeyword("FUN")) {
      CompileSubDeclaration(true, false);
    } else if (cursor.TakeKeyword("CLASS")) {
      CompileClassDeclaration();
    } else if (cursor.TakeKeyword("ASM")) {
      SkipAsmBlock();  // its mnemonics (SUB among them) declare nothing
    } else {
      SkipOneToken();
    }
  }
  // From here on the rows run their Compile actions.
  s.DeclarationsPass = false;
}

// Every opening keyword counts, wherever it stands; with a follower, the closing keyword
// counts only when the follower comes after it (END IF, END SELECT).
void StatementCompiler::SkipToMatching(std::string_view Opening, std::string_view Closing,
                                       std::string_view Follower) {
  CompilerState& s = C.S;
  // The caller has consumed the first opening keyword, hence 1. For IF a IF b END IF END IF the
  // depth goes 1, 2, 1, 0.
  int depth = 1;
  do {
    C.Cursor.NextToken();
    if (s.CurrentToken == Opening) {
      ++depth;
    } else if (s.CurrentToken == Closing) {
      if (Follower.empty()) {
        --depth;
      } else {
        // The follower is consumed together with END. Left in place, the IF of END IF would be
        // counted as a new opening; in the same way the SELECT of an inner END SELECT passes
        // without changing the depth of an IF.
        C.Cursor.NextToken();
        if (s.CurrentToken == Follower) --depth;
      }
    }
  } while (depth > 0 && s.TokenCursor < s.TokenCount);
}

// #PRAGMA UNROLLCNT = n
void StatementCompiler::CompilePragma() {
  CompilerState& s = C.S;
  if (!C.Cursor.ExpectKeyword("UNROLLCNT")) {
    C.Cursor.AdvanceToken();
    // The token is read for the message only; the index is held to the last token, and an empty
    // table gives an empty name.
    const int16_t at = std::min<int16_t>(s.TokenCursor, static_cast<int16_t>(s.TokenCount - 1));
    const std::string name = at >= 0 ? s.TokenTable[static_cast<size_t>(at)].Text : std::string();
    C.Reporter.ReportSyntaxError(kIllegalPragma, "Illegal pragma " + name, false);
    return;
  }
  if (!C.Cursor.ExpectKeyword("=", true)) return;
  C.Cursor.NextToken();
  const auto value = SupportModule::NumericTokenValue(s.CurrentToken);
  // The count is a 16-bit number: a larger one is refused like a word.
  if (!value || *value > 32767.5) {
    C.Reporter.ReportSyntaxError(kPragmaValueError, "Numeric pragma value required: " + s.CurrentToken, false);
    return;
  }
  // The new count stays in force for what is compiled afterwards. A refused value returns earlier
  // and leaves the old count.
  s.UnrollCount = SupportModule::RoundedToInt16(*value);
}

// ---- What the rows run ----

void StatementCompiler::CompileVar() {
  bool isRegVar = false;
  CompileVarDeclaration(isRegVar);
}

void StatementCompiler::CompileRegVar() {
  bool isRegVar = true;
  CompileVarDeclaration(isRegVar);
}

// Only the innermost block is judged here, by the flag CompileSubBody sets; deeper nesting is left
// to CompileSubDeclaration.
void StatementCompiler::CompileSubroutineDeclaration(bool IsFunction, bool IsInline) {
  if (InSubroutineBody_) {
    C.Reporter.ReportSyntaxError(kNestedSubroutine, "Nested SUB/FUN statements not allowed", false);
    return;
  }
  CompileSubDeclaration(IsFunction, IsInline);
}

// INLINE FUN is passed on as both inline and a function, and CompileSubDeclaration reports that
// combination.
void StatementCompiler::CompileInline() {
  if (C.Cursor.ExpectKeyword("SUB"))
    CompileSubroutineDeclaration(false, true);
  else if (C.Cursor.ExpectKeyword("FUN"))
    CompileSubroutineDeclaration(true, true);
  else
    C.Reporter.ReportSyntaxError(kInlineWithoutSubroutine, "Need SUB or FUN statements after INLINE", false);
}

void StatementCompiler::CompileSub() { CompileSubroutineDeclaration(false, false); }
void StatementCompiler::CompileFun() { CompileSubroutineDeclaration(true, false); }

// The option is read at each SELECT, so the choice between table and chain is made while compiling
// and not by the program.
void StatementCompiler::CompileSelect() {
  if (C.S.CompilerOptions[CompilerOption::IndexedCaseCode])
    CompileSelectJumpTable();
  else
    CompileSelectChain();
}

// A function called as a statement: its value is not wanted.
void StatementCompiler::CompileCallStatement() { C.Variables.FreeVariable(CompileCall()); }

void StatementCompiler::CompileWriteStatement() {
  bool isWriteLn = false;
  CompileWrite(isWriteLn);
}

void StatementCompiler::CompileWriteLnStatement() {
  bool isWriteLn = true;
  CompileWrite(isWriteLn);
}

void StatementCompiler::CompileAsmStatement() { CompileAsmBlock(); }

void StatementCompiler::SkipIfBlock() { SkipToMatching("IF", "END", "IF"); }
void StatementCompiler::SkipForBlock() { SkipToMatching("FOR", "NEXT"); }
void StatementCompiler::SkipWhileBlock() { SkipToMatching("WHILE", "WEND"); }
void StatementCompiler::SkipSelectBlock() { SkipToMatching("SELECT", "END", "SELECT"); }
void StatementCompiler::SkipAsmBlock() { SkipToMatching("ASM", "END"); }

// A LOOP may carry a WHILE condition. It has to be consumed here, because the dispatcher would
// take that WHILE for a new loop and skip on to a WEND. The condition is compiled only to get past
// its tokens, and its result is freed at once.
void StatementCompiler::SkipDoBlock() {
  SkipToMatching("DO", "LOOP");
  if (C.Cursor.ExpectKeyword("WHILE")) C.Variables.FreeVariableAtLocation(C.Expressions.CompileExpression());
}

void StatementCompiler::SkipOneToken() { C.Cursor.SkipToken(); }

// WRITELN may stand without arguments. Skipping a token blindly would then swallow the start of
// the next statement, perhaps the END of the enclosing block.
void StatementCompiler::SkipWriteLnArguments() {
  if (C.Cursor.NextTokenIs("(")) SkipOneToken();
}

}  // namespace pentavore
