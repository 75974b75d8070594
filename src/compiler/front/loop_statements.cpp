#include <cstdlib>

#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"

// FOR v = start TO limit [STEP [-]n] statements NEXT
// DO statements LOOP [WHILE condition]  (CONTINUE leads to the condition)
// WHILE [NOT] condition statements WEND
//
// Each loop has a plain form; with option 5 a form whose body is compiled several times
// over, and a FOR with option 6 counts its iterations with the LOOP instruction. Whatever
// the form, a program does the same: a FOR whose start lies past its limit runs no
// iteration, and where a form could not keep to that (a body that declares variables or
// sets the control variable, a count not known) the plain form is used.

namespace pentavore {

namespace {
inline constexpr int16_t kBadStep = 1100;
inline constexpr int16_t kBadForLoop = 1101;
inline constexpr int16_t kZeroStep = 1113;
inline constexpr int16_t kStepOutOfRange = 1501;
}  // namespace

struct StatementCompiler::ForLoop {
  int16_t Control = -1;
  int16_t Limit = -1;  // the temporary that holds the limit
  std::string LimitText;
  int32_t Step = 1;  // its magnitude
  bool Negative = false;
};

void StatementCompiler::EmitForIncrement(const ForLoop& Loop) {
  C.Operations.EmitOperationOnVariable(Loop.Negative ? "SUB" : "ADD", "#" + std::to_string(Loop.Step), Loop.Control);
}

// The jump out of the loop once the control variable has passed the limit.
int16_t StatementCompiler::EmitForGuard(const ForLoop& Loop) {
  C.Operations.EmitOperationBetweenVariables("CMP", Loop.Limit, Loop.Control);
  return C.Emitter.EmitInstruction(Loop.Negative ? "JLT" : "JGT", "?");
}

void StatementCompiler::CompileFor() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CompileReporter& reporter = C.Reporter;
  VariableScopes& variables = C.Variables;
  reporter.TraceStatement("FOR");
  ForLoop loop;
  loop.Control = CompileAssignment();
  const VariableEntry& control = variables.Variable(loop.Control);
  if (loop.Control == -1 || control.IsArray || control.Type == VariableType::String ||
      control.Type == VariableType::Object) {
    reporter.ReportSyntaxError(kBadForLoop, "Bad FOR loop control structure", false);
    return;
  }
  const bool startKnown = control.HasKnownValue;
  const int32_t start = control.KnownValue;
  const std::string controlName = control.Name;
  cursor.ExpectKeyword("TO", true);
  loop.LimitText = C.Expressions.CompileExpression();
  loop.Limit = loop.LimitText.empty() ? int16_t{-1} : variables.VariableOfOperand(loop.LimitText);
  const VariableEntry& limit = variables.Variable(loop.Limit);
  const bool limitKnown = loop.Limit != -1 && limit.HasKnownValue;
  const int32_t end = limit.KnownValue;

  if (cursor.ExpectKeyword("STEP")) {
    cursor.NextToken();
    if (s.CurrentToken == "-") {
      loop.Negative = true;
      cursor.NextToken();
    }
    if (!SupportModule::IsDecimalDigits(s.CurrentToken)) {
      reporter.ReportSyntaxError(kBadStep, "FOR loop STEP increments must be numeric", false);
    } else {
      const int32_t step = s.CurrentToken.size() > 5 ? 99999 : std::atoi(s.CurrentToken.c_str());
      if (step > 32767)
        reporter.ReportSyntaxError(kStepOutOfRange, "Number out of range (-32768 to 32767): " + s.CurrentToken, false);
      else if (step == 0)
        reporter.ReportSyntaxError(kZeroStep, "FOR loop STEP increment must not be zero", false);
      else
        loop.Step = step;
    }
  }

  const LoopBodyScan body = ScanLoopBody("FOR", "NEXT", controlName);
  int32_t copies = 0;
  if (startKnown && limitKnown) {
    const int32_t distance = loop.Negative ? start - end : end - start;
    copies = distance < 0 ? 0 : distance / loop.Step + 1;
  }
  const bool countInRegister = loop.Limit != -1 && !limit.InMemory;
  if (startKnown && limitKnown && MayUnroll(copies, body))
    CompileForUnrolled(loop, static_cast<int16_t>(copies));
  else if (s.CompilerOptions[CompilerOption::UseLoopInstruction] && !body.SetsControl && countInRegister)
    CompileForWithLoopInstruction(loop);
  else
    CompileForWithCompare(loop);
  variables.Variable(loop.Control).HasKnownValue = false;  // the loop has moved it on
  variables.FreeVariableAtLocation(loop.LimitText);
}

// A loop body compiled as it stands, once: BREAKs and CONTINUEs recorded in it belong to a
// loop the optimiser must leave them to.
class StatementCompiler::PlainLoopBody {
 public:
  explicit PlainLoopBody(StatementCompiler& statements)
      : Statements(statements), InLoopBody(statements.C.S.InLoopBody) {
    Statements.C.S.InLoopBody = true;
    Statements.EnterLoopBody();
  }
  ~PlainLoopBody() {
    Statements.LeaveLoopBody();
    Statements.C.S.InLoopBody = InLoopBody;
  }
  PlainLoopBody(const PlainLoopBody&) = delete;
  PlainLoopBody& operator=(const PlainLoopBody&) = delete;

 private:
  StatementCompiler& Statements;
  bool InLoopBody;
};

// A loop body compiled as copies: from the second on they are not traced, and no loop in
// them is unrolled as well.
class StatementCompiler::CopiedLoopBody {
 public:
  explicit CopiedLoopBody(StatementCompiler& statements)
      : Statements(statements), Start(statements.C.S.TokenCursor), UnrollingLoop(statements.C.S.UnrollingLoop) {
    ++Statements.UnrollNesting_;
    Statements.EnterLoopBody();
  }
  ~CopiedLoopBody() {
    Statements.C.S.UnrollingLoop = UnrollingLoop;
    Statements.LeaveLoopBody();
    --Statements.UnrollNesting_;
  }
  CopiedLoopBody(const CopiedLoopBody&) = delete;
  CopiedLoopBody& operator=(const CopiedLoopBody&) = delete;
  // Back to the body's first token for the next copy.
  void NextCopy() {
    Statements.C.S.TokenCursor = Start;
    Statements.C.S.UnrollingLoop = true;
  }

 private:
  StatementCompiler& Statements;
  int16_t Start;
  bool UnrollingLoop;
};

// The end of a DO or WHILE: CONTINUE leads to the jump back to the top, the exits and
// BREAK past it.
void StatementCompiler::CloseLoop(int16_t Top, const JumpList& Exits) {
  CompilerState& s = C.S;
  PatchContinues(s.NextCodeAddress);
  C.Emitter.EmitInstruction("JMP", std::to_string(Top));
  C.Emitter.BackpatchJumpList(Exits, s.NextCodeAddress);
  PatchBreaks(s.NextCodeAddress);
}

int16_t StatementCompiler::UnrollCopies() const { return C.S.UnrollCount <= 0 ? int16_t{2} : C.S.UnrollCount; }

// The body and the increment once for every value of the control variable, without a
// test or a jump. A BREAK leads past the last copy, a CONTINUE to the increment of its own.
void StatementCompiler::CompileForUnrolled(ForLoop& Loop, int16_t Copies) {
  CompilerState& s = C.S;
  {
    CopiedLoopBody body(*this);
    for (int16_t copy = 0; copy < Copies; ++copy) {
      if (copy > 0) body.NextCopy();
      CompileBlockUntilNext();
      PatchContinues(s.NextCodeAddress);
      EmitForIncrement(Loop);
    }
  }
  PatchBreaks(s.NextCodeAddress);
}

// The limit's register becomes the number of iterations, |limit - start| \ step + 1, and
// LOOP counts it down; the same test as the plain form first skips a loop that runs no
// iteration.
void StatementCompiler::CompileForWithLoopInstruction(ForLoop& Loop) {
  CompilerState& s = C.S;
  OperationEmitters& operations = C.Operations;
  const int16_t exit = EmitForGuard(Loop);
  operations.EmitOperationBetweenVariables("SUBU", Loop.Control, Loop.Limit);
  if (Loop.Step > 1) operations.EmitOperationOnVariable("DIV", "#" + std::to_string(Loop.Step), Loop.Limit);
  operations.EmitOperationOnVariable("ADD", "#1", Loop.Limit);
  const int16_t top = s.NextCodeAddress;
  {
    PlainLoopBody body(*this);
    CompileBlockUntilNext();
  }
  PatchContinues(s.NextCodeAddress);
  EmitForIncrement(Loop);
  C.Emitter.EmitInstruction("LOOP", std::to_string(top), C.Variables.Variable(Loop.Limit).Location);
  C.Emitter.BackpatchJump(exit, s.NextCodeAddress);
  PatchBreaks(s.NextCodeAddress);
}

void StatementCompiler::CompileForWithCompare(ForLoop& Loop) {
  CompilerState& s = C.S;
  const int16_t top = s.NextCodeAddress;
  const int16_t exit = EmitForGuard(Loop);
  {
    PlainLoopBody body(*this);
    CompileBlockUntilNext();
  }
  PatchContinues(s.NextCodeAddress);
  EmitForIncrement(Loop);
  C.Emitter.EmitInstruction("JMP", std::to_string(top));
  C.Emitter.BackpatchJump(exit, s.NextCodeAddress);
  PatchBreaks(s.NextCodeAddress);
}

// Unrolled, every copy of the body ends in its own test; the last jumps back to the first.
void StatementCompiler::CompileDo() {
  CompilerState& s = C.S;
  C.Reporter.TraceStatement("DO");
  const int16_t top = s.NextCodeAddress;
  C.Variables.PushScope("DO");
  JumpList exits;
  const int16_t copies = UnrollCopies();
  if (MayUnroll(copies, ScanLoopBody("DO", "LOOP", {}))) {
    CopiedLoopBody body(*this);
    for (int16_t copy = 0; copy < copies; ++copy) {
      if (copy > 0) body.NextCopy();
      CompileBlockUntilLoop();
      PatchContinues(s.NextCodeAddress);
      if (C.Cursor.ExpectKeyword("WHILE")) exits.Add(CompileCondition());
    }
  } else {
    {
      PlainLoopBody body(*this);
      CompileBlockUntilLoop();
    }
    PatchContinues(s.NextCodeAddress);
    if (C.Cursor.ExpectKeyword("WHILE")) exits.Add(CompileCondition());
  }
  CloseLoop(top, exits);
  C.Variables.PopScope();
}

// Unrolled, every copy of the body has its own test before it.
void StatementCompiler::CompileWhile() {
  CompilerState& s = C.S;
  C.Reporter.TraceStatement("WHILE");
  const int16_t top = s.NextCodeAddress;
  C.Variables.PushScope("WHILE");
  const bool invert = C.Cursor.ExpectKeyword("NOT");
  JumpList exits;
  const int16_t copies = UnrollCopies();
  if (MayUnroll(copies, ScanLoopBody("WHILE", "WEND", {}))) {
    CopiedLoopBody body(*this);
    for (int16_t copy = 0; copy < copies; ++copy) {
      if (copy > 0) body.NextCopy();
      exits.Add(CompileCondition(invert));
      CompileBlockUntilWend();
    }
  } else {
    exits.Add(CompileCondition(invert));
    PlainLoopBody body(*this);
    CompileBlockUntilWend();
  }
  CloseLoop(top, exits);
  C.Variables.PopScope();
}

}  // namespace pentavore
