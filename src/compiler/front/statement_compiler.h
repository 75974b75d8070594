#pragma once
// The statement dispatcher and the block compiler: every statement of the teaching language
// is compiled by one call of CompileStatement, every sequence of statements by
// CompileBlock. Also the declarations pre-pass of pass 2, the skipping of nested blocks in
// that pass, #PRAGMA, and the VAR and REGVAR declarations.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/front/compiler_tables.h"

namespace pentavore {

class SourceCompiler;
class JumpList;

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
  // An OS function inside an expression: its result's register text and variable.
  bool CompileOsFunction(std::string& ResultText, int16_t& ResultVar);

  // ---- The pending jumps of BREAK and CONTINUE ----
  // Patch the jumps that leave the current nesting level.
  void PatchBreaks(int16_t Address);
  void PatchContinues(int16_t Address);
  void ResetBreakList();
  void ResetContinueList();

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

  // ---- Parts of the statements above ----
  // A condition's jump taken when it is false (with Invert, when it is true).
  int16_t CompileCondition(bool Invert = false);
  void WriteItem(bool& More);
  void StoreReadValue(int16_t Target, const std::string& Operand);
  void AliasObjectMembers(int16_t Target, int16_t Source);
  void RecordReference(int16_t VarIndex);
  void RecordPendingJump(std::vector<PendingJump>& List, int16_t& Count, int16_t CodeIndex, int16_t Level);
  void PatchPendingJumps(std::vector<PendingJump>& List, int16_t Count, int16_t Address);
  // A look over a loop's tokens, from the cursor to its closing keyword, before the loop is
  // compiled: whether its body declares anything (then it cannot be compiled twice over),
  // whether it sets the control variable (then only the plain form counts as it does), and
  // how long it is.
  struct LoopBodyScan {
    bool Declares = false;
    bool SetsControl = false;
    int Tokens = 0;
  };
  LoopBodyScan ScanLoopBody(std::string_view Opening, std::string_view Closing,
                            const std::string& ControlVariable) const;
  bool MayUnroll(int Copies, const LoopBodyScan& Body) const;
  void EnterLoopBody();
  void LeaveLoopBody();
  class PlainLoopBody;
  class CopiedLoopBody;
  void CloseLoop(int16_t Top, const JumpList& Exits);
  // How many copies an unrolled DO or WHILE body gets (#PRAGMA UNROLLCNT, 2 by default).
  int16_t UnrollCopies() const;
  // The FOR statement's forms.
  struct ForLoop;
  void CompileForUnrolled(ForLoop& Loop, int16_t Copies);
  void CompileForWithLoopInstruction(ForLoop& Loop);
  void CompileForWithCompare(ForLoop& Loop);
  void EmitForIncrement(const ForLoop& Loop);
  int16_t EmitForGuard(const ForLoop& Loop);
  // SELECT: both strategies' shell, their clauses, one group's statements (true when END
  // closed them) and the table's dispatch.
  using SelectClauses = void (StatementCompiler::*)(const std::string& Selector, JumpList& Exits);
  void CompileSelectStatement(SelectClauses Clauses);
  void ChainClauses(const std::string& Selector, JumpList& Exits);
  void TableClauses(const std::string& Selector, JumpList& Exits);
  bool CompileCaseGroup();
  void DispatchThroughTable(CaseTable& Table, const std::string& Selector, int16_t Default);

  bool InSubroutineBody_ = false;
  // Loops being compiled as copies: a loop inside such a body is never unrolled as well.
  int UnrollNesting_ = 0;
  SourceCompiler& C;
};

}  // namespace pentavore
