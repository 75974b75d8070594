#include "compiler/front/source_compiler.h"

// IF condition THEN statements [ELSE statements] END IF

namespace pentavore {

// A condition the expression did not end in a jump of its own has its value (1 or 0) in a
// register, loaded with the flags set: JZR leaves when it is 0, JNZ (for WHILE NOT) when
// it is not.
int16_t StatementCompiler::CompileCondition(bool Invert) {
  ExpressionArguments args;
  args.WantsJumpOut = !Invert;
  const std::string value = C.Expressions.CompileExpression(args);
  int16_t jump = args.JumpOut;
  if (jump == -1) jump = C.Emitter.EmitInstruction(Invert ? "JNZ" : "JZR", "?");
  C.Variables.FreeVariableAtLocation(value);
  return jump;
}

void StatementCompiler::CompileIf() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CodeEmitter& emitter = C.Emitter;
  C.Reporter.TraceStatement("IF");
  C.Variables.PushScope("IF");
  const int16_t whenFalse = CompileCondition();
  cursor.ExpectKeyword("THEN", true);
  if (!cursor.ExpectKeyword("ELSE")) CompileBlock("END", s.NestingLevel, "ELSE");
  const bool hasElse = s.TokenCursor >= 0 && s.TokenCursor < s.TokenCount &&
                       s.TokenTable[static_cast<size_t>(s.TokenCursor)].Text == "ELSE";
  if (hasElse) {
    const int16_t overElse = emitter.EmitInstruction("JMP", "?");
    emitter.BackpatchJump(whenFalse, s.NextCodeAddress);
    CompileBlock("END", s.NestingLevel);
    emitter.BackpatchJump(overElse, s.NextCodeAddress);
  } else {
    emitter.BackpatchJump(whenFalse, s.NextCodeAddress);
  }
  cursor.ExpectKeyword("IF", true);
  C.Variables.PopScope(true);
}

}  // namespace pentavore
