#include <cstdlib>

#include "compiler/front/source_compiler.h"

// FOR v = start TO limit [STEP [-]n] statements NEXT
// DO statements LOOP [WHILE condition]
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

bool IsDigits(const std::string& Text) {
  if (Text.empty()) return false;
  for (const char c : Text)
    if (c < '0' || c > '9') return false;
  return true;
}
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
    if (!IsDigits(s.CurrentToken)) {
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

// The body and the increment once for every value of the control variable, without a
// test or a jump. A BREAK leads past the last copy, a CONTINUE to the increment of its own.
void StatementCompiler::CompileForUnrolled(ForLoop& Loop, int16_t Copies) {
  CompilerState& s = C.S;
  const int16_t bodyStart = s.TokenCursor;
  const bool unrolling = s.UnrollingLoop;
  ++UnrollNesting_;
  EnterLoopBody();
  for (int16_t copy = 0; copy < Copies; ++copy) {
    if (copy > 0) {
      s.UnrollingLoop = true;
      s.TokenCursor = bodyStart;
    }
    CompileBlockUntilNext();
    PatchContinues(s.NextCodeAddress);
    EmitForIncrement(Loop);
  }
  s.UnrollingLoop = unrolling;
  LeaveLoopBody();
  --UnrollNesting_;
  PatchBreaks(s.NextCodeAddress);
}

// The limit's register becomes the number of iterations, |limit - start| \ step + 1, and
// LOOP counts it down; the same test as the plain form first skips a loop that runs no
// iteration.
void StatementCompiler::CompileForWithLoopInstruction(ForLoop& Loop) {
  CompilerState& s = C.S;
  OperationEmitters& operations = C.Operations;
  const bool inLoopBody = s.InLoopBody;
  s.InLoopBody = true;
  const int16_t exit = EmitForGuard(Loop);
  operations.EmitOperationBetweenVariables("SUBU", Loop.Control, Loop.Limit);
  if (Loop.Step > 1) operations.EmitOperationOnVariable("DIV", "#" + std::to_string(Loop.Step), Loop.Limit);
  operations.EmitOperationOnVariable("ADD", "#1", Loop.Limit);
  const int16_t top = s.NextCodeAddress;
  EnterLoopBody();
  CompileBlockUntilNext();
  LeaveLoopBody();
  PatchContinues(s.NextCodeAddress);
  EmitForIncrement(Loop);
  C.Emitter.EmitInstruction("LOOP", std::to_string(top), C.Variables.Variable(Loop.Limit).Location);
  C.Emitter.BackpatchJump(exit, s.NextCodeAddress);
  PatchBreaks(s.NextCodeAddress);
  s.InLoopBody = inLoopBody;
}

void StatementCompiler::CompileForWithCompare(ForLoop& Loop) {
  CompilerState& s = C.S;
  const bool inLoopBody = s.InLoopBody;
  s.InLoopBody = true;
  const int16_t top = s.NextCodeAddress;
  const int16_t exit = EmitForGuard(Loop);
  EnterLoopBody();
  CompileBlockUntilNext();
  LeaveLoopBody();
  PatchContinues(s.NextCodeAddress);
  EmitForIncrement(Loop);
  C.Emitter.EmitInstruction("JMP", std::to_string(top));
  C.Emitter.BackpatchJump(exit, s.NextCodeAddress);
  PatchBreaks(s.NextCodeAddress);
  s.InLoopBody = inLoopBody;
}

void StatementCompiler::CompileDo() {
  CompilerState& s = C.S;
  CodeEmitter& emitter = C.Emitter;
  C.Reporter.TraceStatement("DO");
  const int16_t top = s.NextCodeAddress;
  C.Variables.PushScope("DO");
  const int16_t copies = s.UnrollCount <= 0 ? int16_t{2} : s.UnrollCount;
  if (MayUnroll(copies, ScanLoopBody("DO", "LOOP", {}))) {
    // Every copy ends in its own test; the last jumps back to the first.
    std::vector<int16_t> exits(static_cast<size_t>(copies) + 1, -1);
    exits[0] = copies;
    const int16_t bodyStart = s.TokenCursor;
    const bool unrolling = s.UnrollingLoop;
    ++UnrollNesting_;
    EnterLoopBody();
    for (int16_t copy = 1; copy <= copies; ++copy) {
      if (copy > 1) {
        s.TokenCursor = bodyStart;
        s.UnrollingLoop = true;
      }
      CompileBlockUntilLoop();
      if (C.Cursor.ExpectKeyword("WHILE")) exits[static_cast<size_t>(copy)] = CompileCondition();
    }
    s.UnrollingLoop = unrolling;
    LeaveLoopBody();
    --UnrollNesting_;
    PatchContinues(s.NextCodeAddress);
    emitter.EmitInstruction("JMP", std::to_string(top));
    emitter.BackpatchJumpList(exits.data(), s.NextCodeAddress);
    PatchBreaks(s.NextCodeAddress);
  } else {
    const bool inLoopBody = s.InLoopBody;
    s.InLoopBody = true;
    EnterLoopBody();
    CompileBlockUntilLoop();
    LeaveLoopBody();
    const int16_t exit = C.Cursor.ExpectKeyword("WHILE") ? CompileCondition() : int16_t{-1};
    PatchContinues(s.NextCodeAddress);
    emitter.EmitInstruction("JMP", std::to_string(top));
    PatchBreaks(s.NextCodeAddress);
    emitter.BackpatchJump(exit, s.NextCodeAddress);
    s.InLoopBody = inLoopBody;
  }
  C.Variables.PopScope();
}

void StatementCompiler::CompileWhile() {
  CompilerState& s = C.S;
  CodeEmitter& emitter = C.Emitter;
  C.Reporter.TraceStatement("WHILE");
  const int16_t top = s.NextCodeAddress;
  C.Variables.PushScope("WHILE");
  const bool invert = C.Cursor.ExpectKeyword("NOT");
  const int16_t copies = s.UnrollCount <= 0 ? int16_t{2} : s.UnrollCount;
  if (MayUnroll(copies, ScanLoopBody("WHILE", "WEND", {}))) {
    const int16_t conditionStart = s.TokenCursor;
    const bool unrolling = s.UnrollingLoop;
    ++UnrollNesting_;
    EnterLoopBody();
    const int16_t exit = CompileCondition(invert);
    CompileBlockUntilWend();
    std::vector<int16_t> exits(static_cast<size_t>(copies), -1);
    exits[0] = static_cast<int16_t>(copies - 1);
    s.UnrollingLoop = true;
    for (int16_t copy = 1; copy < copies; ++copy) {
      s.TokenCursor = conditionStart;
      exits[static_cast<size_t>(copy)] = CompileCondition(invert);
      CompileBlockUntilWend();
    }
    s.UnrollingLoop = unrolling;
    LeaveLoopBody();
    --UnrollNesting_;
    PatchContinues(s.NextCodeAddress);
    emitter.EmitInstruction("JMP", std::to_string(top));
    emitter.BackpatchJumpList(exits.data(), s.NextCodeAddress);
    emitter.BackpatchJump(exit, s.NextCodeAddress);
    PatchBreaks(s.NextCodeAddress);
  } else {
    const bool inLoopBody = s.InLoopBody;
    s.InLoopBody = true;
    const int16_t exit = CompileCondition(invert);
    EnterLoopBody();
    CompileBlockUntilWend();
    LeaveLoopBody();
    PatchContinues(s.NextCodeAddress);
    emitter.EmitInstruction("JMP", std::to_string(top));
    emitter.BackpatchJump(exit, s.NextCodeAddress);
    PatchBreaks(s.NextCodeAddress);
    s.InLoopBody = inLoopBody;
  }
  C.Variables.PopScope();
}

}  // namespace pentavore
