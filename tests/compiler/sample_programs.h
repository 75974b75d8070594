/*
 * Holds a table of small sources paired with their exact console output, and the helpers that feed
 * them to a compiler. A test picks an entry, sets the option flags from a bit mask with
 * UseCodeOptions before compiling, turns the entry into one text with SourceOf, and compares what
 * the run printed with Output. The sample run test picks entries by index from 0 to 6, so a
 * program added at the end is not run there until that range grows.
 */
#pragma once
// Complete programs that compute and print, with what they print: the compiler must give
// every one of them the same output whatever its options.

#include <array>
#include <string>
#include <vector>

#include "compiler/compiler_state.h"

namespace pentavore::testing {

// The options that change the code of the statements a program computes with.
constexpr std::array<int, 8> kCodeOptions = {
    CompilerOption::ConstantFolding,           CompilerOption::LogicalShortCircuits,
    CompilerOption::LoopUnrolling,             CompilerOption::UseLoopInstruction,
    CompilerOption::StringCompareInstructions, CompilerOption::StringMoveInstructions,
    CompilerOption::AutoIncrementLoadStore,    CompilerOption::IndexedCaseCode,
};

// Turns each of those options on when its bit of Mask is set, off otherwise.
inline void UseCodeOptions(CompilerState& S, unsigned Mask) {
  // Every listed option is written, so nothing is left over from an earlier mask; options outside
  // the list keep their value. The shift binds tighter than the &: mask 5 turns on entries 0 and
  // 2, ConstantFolding and LoopUnrolling, and turns the other six off.
  for (size_t bit = 0; bit < kCodeOptions.size(); ++bit)
    S.CompilerOptions[static_cast<size_t>(kCodeOptions[bit])] = (Mask >> bit & 1u) != 0;
}

struct SampleProgram {
  std::string Name;
  // Source lines without line ends; SourceOf adds them.
  std::vector<std::string> Lines;
  std::string Output;  // what the console shows, a line feed as "\n"
};

inline const std::vector<SampleProgram>& SamplePrograms() {
  // Built on the first call and shared afterwards. Outputs are worked out by hand: in the WHILE
  // program N = 3 is skipped, so T is 1+2+4+5+6 = 18, then 25 at N = 7, which breaks and prints "7
  // 25"; the second loop takes N from 7 to 5 to 3. In the FOR program, 5 TO 1 without a STEP runs
  // no pass, so 99 must not appear.
  static const std::vector<SampleProgram> programs = {
      {"a FOR sum",
       {"PROGRAM FORSUM", "VAR SUM INTEGER", "VAR I INTEGER", "SUM = 0", "FOR I = 1 TO 10", "  SUM = SUM + I", "NEXT",
        "WRITELN(SUM)", "FOR I = 10 TO 1 STEP -3", "  WRITE(I, $' ')", "NEXT", "FOR I = 5 TO 1", "  WRITE(99)", "NEXT",
        "WRITELN", "END"},
       "55\n10 7 4 1 \n"},
      {"a WHILE with BREAK",
       {"PROGRAM WB", "VAR N INTEGER", "VAR T INTEGER", "N = 0", "T = 0", "WHILE N < 100", "  N = N + 1",
        "  IF N = 3 THEN", "    CONTINUE", "  END IF", "  T = T + N", "  IF T > 20 THEN", "    BREAK", "  END IF", "WEND",
        "WRITELN(N, $' ', T)", "WHILE NOT N < 4", "  N = N - 2", "WEND", "WRITELN(N)", "END"},
       "7 25\n3\n"},
      {"nested IF and ELSE",
       {"PROGRAM NI", "VAR A INTEGER", "VAR B INTEGER", "A = 5", "B = 7", "IF A > B THEN", "  WRITELN($\"bigger\")",
        "ELSE", "  IF A = B THEN", "    WRITELN($\"same\")", "  ELSE", "    IF A < B AND B < 10 THEN",
        "      WRITELN($\"smaller\")", "    END IF", "  END IF", "END IF", "IF A < 3 OR B > 6 OR A = 9 THEN",
        "  WRITELN($\"or\")", "END IF", "IF NOT A = 5 THEN", "  WRITELN($\"not\")", "ELSE", "  WRITELN($\"five\")",
        "END IF", "END"},
       "smaller\nor\nfive\n"},
      {"a SELECT printing words",
       {"PROGRAM SW", "VAR K INTEGER", "FOR K = 0 TO 5", "  SELECT K", "  CASE 1", "    WRITE($\"one \")",
        "  CASE 2 CASE 3", "    WRITE($\"few \")", "  CASE 4", "    WRITE($\"four \")", "  CASE ELSE",
        "    WRITE($\"other \")", "  END SELECT", "NEXT", "WRITELN", "END"},
       "other one few few four other \n"},
      {"string equality",
       {"PROGRAM ST", "VAR S STRING(10)", "VAR T STRING(10)", "S = \"hello\"", "T = \"hello\"", "IF S = T THEN",
        "  WRITELN($\"equal\")", "END IF", "T = \"help\"", "IF S = T THEN", "  WRITELN($\"wrong\")", "ELSE",
        "  WRITELN($\"differ\")", "END IF", "IF S = \"hello\" THEN", "  WRITELN($S)", "END IF", "END"},
       "equal\ndiffer\nhello\n"},
      {"a + b * c",
       {"PROGRAM AR", "VAR A INTEGER", "VAR B INTEGER", "VAR C INTEGER", "A = 2", "B = 3", "C = 4",
        "WRITELN(A + B * C)", "WRITELN((A + B) * (C - 1))", "WRITELN(A * B + C * A)", "WRITELN(-A + 10)",
        "WRITELN(2 * 3 + 4, $' ', 7 / 2, $' ', 6 & 3, $' ', 6 | 1)", "WRITELN(A < B, $' ', (A < B) + C)", "END"},
       "14\n15\n14\n8\n10 3 2 7\n1 5\n"},
      {"a copy into a shorter STRING",
       {"PROGRAM SC", "VAR L STRING(12)", "VAR S STRING(4)", "L = \"abcdefghij\"", "S = L", "WRITELN($S)",
        "S = \"xy\"", "WRITELN($S)", "L = S", "WRITELN($L)", "END"},
       "abcd\nxy\nxy\n"},
  };
  return programs;
}

// The optimiser's options, each of which may only change how a program is coded.
inline const std::vector<int>& OptimiserOptions() {
  // ConstantFolding and UseLoopInstruction are also in kCodeOptions, so UseCodeOptions overwrites
  // those two if it is called after they are set from this list.
  static const std::vector<int> options = {
      CompilerOption::RemoveRedundantCode, CompilerOption::ConstantFolding, CompilerOption::StrengthReduction,
      CompilerOption::UseLoopInstruction,  CompilerOption::RelativeJumps,   CompilerOption::InsertNops,
      CompilerOption::OptimiseDependencies};
  return options;
}

inline std::string SourceOf(const SampleProgram& Program) {
  std::string text;
  // The last line gets its CR LF too: "A = 1" and "END" become "A = 1\r\nEND\r\n".
  for (const std::string& line : Program.Lines) (text += line) += "\r\n";
  return text;
}

}  // namespace pentavore::testing
