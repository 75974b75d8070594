#include <algorithm>

#include "compiler/front/source_compiler.h"

// BREAK [*] and CONTINUE, and the lists of their jumps still to be patched: the end of a
// loop takes the BREAKs, its continuation point the CONTINUEs made in its body that no
// inner loop has taken. BREAK * leaves the outermost loop around it.

namespace pentavore {

namespace {
// Unrolling copies a body at most this often, and at most this many of its tokens in all.
inline constexpr int kMaxUnrolledCopies = 32;
inline constexpr int kMaxUnrolledTokens = 2000;
}  // namespace

void StatementCompiler::ResetBreakList() {
  C.S.BreakList.assign(1, PendingJump{});
  C.S.BreakListCount = 0;
}

void StatementCompiler::ResetContinueList() {
  C.S.ContinueList.assign(1, PendingJump{});
  C.S.ContinueListCount = 0;
}

void StatementCompiler::EnterLoopBody() {
  CompilerState& s = C.S;
  if (s.LoopDepth++ == 0) s.OutermostLoopLevel = static_cast<int16_t>(s.NestingLevel + 1);
}

void StatementCompiler::LeaveLoopBody() {
  if (C.S.LoopDepth > 0) --C.S.LoopDepth;
}

// A patched entry is free for the next jump; the list grows only when none is.
void StatementCompiler::RecordPendingJump(std::vector<PendingJump>& List, int16_t& Count, int16_t CodeIndex,
                                          int16_t Level) {
  const auto end = List.begin() + std::min<size_t>(static_cast<size_t>(Count), List.size());
  auto slot = std::find_if(List.begin(), end, [](const PendingJump& jump) { return !jump.Active; });
  if (slot == end) {
    if (static_cast<size_t>(Count) >= List.size()) List.resize(static_cast<size_t>(Count) + 1);
    slot = List.begin() + Count;
    ++Count;
  }
  *slot = {true, CodeIndex, Level, C.S.InLoopBody};
}

void StatementCompiler::PatchPendingJumps(std::vector<PendingJump>& List, int16_t Count, int16_t Address) {
  for (int16_t i = 0; i < Count && static_cast<size_t>(i) < List.size(); ++i) {
    PendingJump& jump = List[static_cast<size_t>(i)];
    if (!jump.Active || C.S.NestingLevel >= jump.Level) continue;
    C.Emitter.BackpatchJump(jump.CodeIndex, Address);
    jump.Active = false;
  }
}

void StatementCompiler::PatchBreaks(int16_t Address) {
  PatchPendingJumps(C.S.BreakList, C.S.BreakListCount, Address);
}

void StatementCompiler::PatchContinues(int16_t Address) {
  PatchPendingJumps(C.S.ContinueList, C.S.ContinueListCount, Address);
}

// Each is a jump to the next instruction until a loop takes it; outside every loop it
// stays so. A jump out of GUARD blocks first leaves them as their end does.
void StatementCompiler::CompileBreak() {
  CompilerState& s = C.S;
  C.Reporter.TraceStatement("BREAK");
  const bool outermost = C.Cursor.ExpectKeyword("*");
  C.Guards.LeaveBlocksForJump(outermost);
  const int16_t jump = C.Emitter.EmitInstruction("JMP", std::to_string(s.NextCodeAddress + 4));
  if (!s.GeneratingCode || s.LoopDepth == 0) return;
  RecordPendingJump(s.BreakList, s.BreakListCount, jump, outermost ? s.OutermostLoopLevel : s.NestingLevel);
}

void StatementCompiler::CompileContinue() {
  CompilerState& s = C.S;
  C.Reporter.TraceStatement("CONTINUE");
  C.Guards.LeaveBlocksForJump(false);
  const int16_t jump = C.Emitter.EmitInstruction("JMP", std::to_string(s.NextCodeAddress + 4));
  if (!s.GeneratingCode || s.LoopDepth == 0) return;
  RecordPendingJump(s.ContinueList, s.ContinueListCount, jump, s.NestingLevel);
}

StatementCompiler::LoopBodyScan StatementCompiler::ScanLoopBody(std::string_view Opening, std::string_view Closing,
                                                                const std::string& ControlVariable) const {
  const CompilerState& s = C.S;
  LoopBodyScan scan;
  int depth = 1;
  auto text = [&s](int i) -> const std::string& { return s.TokenTable[static_cast<size_t>(i)].Text; };
  for (int i = s.TokenCursor + 1; i < s.TokenCount; ++i) {
    const std::string& token = text(i);
    if (token == Opening) ++depth;
    if (token == Closing && --depth == 0) break;
    ++scan.Tokens;
    if (token == "VAR" || token == "REGVAR" || token == "SUB" || token == "FUN" || token == "CLASS")
      scan.Declares = true;
    if (!ControlVariable.empty() && token == ControlVariable) {
      const bool assigned = i + 1 < s.TokenCount && text(i + 1) == "=";
      const bool read = i >= 2 && ((text(i - 1) == "(" && text(i - 2) == "READ") ||
                                   (text(i - 1) == "," && text(i - 2) == "NOWAIT"));
      if (assigned || read) scan.SetsControl = true;
    }
  }
  return scan;
}

bool StatementCompiler::MayUnroll(int Copies, const LoopBodyScan& Body) const {
  return C.S.CompilerOptions[CompilerOption::LoopUnrolling] && UnrollNesting_ == 0 && !Body.Declares &&
         !Body.SetsControl &&
         Copies >= 1 && Copies <= kMaxUnrolledCopies && Copies * std::max(Body.Tokens, 1) <= kMaxUnrolledTokens;
}

}  // namespace pentavore
