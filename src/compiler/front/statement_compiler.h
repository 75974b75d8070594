#pragma once
// The statement dispatcher and the block compiler: every statement of the teaching language
// is compiled by one call of CompileStatement, every sequence of statements by
// CompileBlock. Also the declarations pre-pass of pass 2, the skipping of nested blocks in
// that pass, #PRAGMA, and the VAR and REGVAR declarations.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pentavore {

class SourceCompiler;

class StatementCompiler {
 public:
  explicit StatementCompiler(SourceCompiler& compiler) : C(compiler) {}

  void CompileStatement(bool InSubroutineBody);
  void CompileBlock(std::string_view Closing, int16_t Level, std::string_view Alternative = {},
                    bool InSubroutineBody = false);
  void CompileBlockUntilEnd();
  void CompileBlockUntilNext();
  void CompileBlockUntilLoop();
  void CompileBlockUntilWend();
  void CompileSubBody();
  void DeclarationsPrePass();
  void SkipToMatching(std::string_view Opening, std::string_view Closing, std::string_view Follower = {});
  void CompilePragma();
  void CompileVarDeclaration(bool& IsRegVar);

  // ---- Statements compiled by their own parts of the compiler ----
  void CompileIf();
  void CompileFor();
  void CompileWhile();
  void CompileDo();
  void CompileSelectJumpTable();
  void CompileSelectChain();
  void CompileSubDeclaration(bool IsFunction, bool IsInline);
  int16_t CompileCall();
  void CompileRead();
  void CompileWrite(bool& IsWriteLn);
  void CompileBreak();
  void CompileContinue();
  void CompileGuard();
  void CompileClassDeclaration();
  void CompileInstantiate();
  bool CompileAsmBlock();
  bool IsCallStatement();
  bool IsAssignment();
  int16_t CompileAssignment();
  bool CompileOsServiceStatement();
  std::string CompileExpression();

  // One row of the dispatcher: a statement keyword, what passes 3 and 4 do with the
  // statement and what the declarations pass does.
  using Action = void (StatementCompiler::*)();
  struct StatementRow {
    std::string_view Keyword;
    Action Compile;
    Action Declare;
  };

 private:
  // What the rows run. The keyword has been consumed when they start.
  void CompileVar();
  void CompileRegVar();
  void CompileInline();
  void CompileSub();
  void CompileFun();
  void CompileSelect();
  void CompileCallStatement();
  void CompileWriteStatement();
  void CompileWriteLnStatement();
  void CompileAsmStatement();
  void SkipIfBlock();
  void SkipForBlock();
  void SkipWhileBlock();
  void SkipDoBlock();
  void SkipSelectBlock();
  void SkipAsmBlock();
  void SkipOneToken();
  void SkipWriteLnArguments();
  void Nothing() {}
  static constexpr size_t kStatementRowCount = 21;
  static const std::array<StatementRow, kStatementRowCount> kStatementRows;
  static const StatementRow* FindRow(std::string_view Token);
  // A SUB or FUN directly in a subroutine body is refused.
  void CompileSubroutineDeclaration(bool IsFunction, bool IsInline);
  void ReportUnexpectedSymbol();
  // A fixed-keyword block: trace the scan for Keyword, step onto it when it follows at
  // once, or compile the block up to it.
  void CompileBlockUntil(std::string_view Keyword, bool InSubroutineBody);
  void TraceClosingKeyword(std::string_view Keyword, bool Found, bool WithLine);

  bool InSubroutineBody_ = false;
  SourceCompiler& C;
};

}  // namespace pentavore
