/*
 * Supplies source texts paired with expected console output to three tests: one runs them, one
 * checks where their calls lead, and one compiles every prefix of each text. A program added here
 * must satisfy all three, and its length adds two compilations per character to the prefix test.
 */
#pragma once
// Small structured programs and what each writes on the console when it runs.

#include <string>
#include <vector>

namespace pentavore::testing {

struct StructuredProgram {
  std::string Name;
  std::string Source;
  // Compared after carriage returns and line feeds are stripped from the console, so successive
  // WRITEs run together: 1, 2 and 3 give 123.
  std::string Output;
};

inline std::vector<StructuredProgram> StructuredPrograms() {
  auto lines = [](std::initializer_list<const char*> text) {
    std::string source;
    // Both appends change source in place, and the last line gets its CRLF too.
    for (const char* line : text) (source += line) += "\r\n";
    return source;
  };
  // In GuardedDivision, 10 / 0 enters the handler before WRITE(7), so 9 and then 5 give 95.
  return {
      {"RecursiveFactorial",
       lines({"PROGRAM FACT", "FUN F(N)", "REGVAR R INTEGER", "R = 1", "IF N > 1 THEN", "R = CALL F(N - 1)", "R = R * N",
              "END IF", "END FUN = R", "REGVAR X INTEGER", "X = F(5)", "WRITE(X)", "END"}),
       "120"},
      {"ByrefSwap",
       lines({"PROGRAM SWAPPER", "SUB SWAP(BYREF A, BYREF B)", "REGVAR T INTEGER", "T = A", "A = B", "B = T",
              "END SUB", "VAR X INTEGER", "VAR Y INTEGER", "X = 1", "Y = 2", "CALL SWAP(X, Y)", "WRITE(X)",
              "WRITE(Y)", "END"}),
       "21"},
      {"TwoObjects",
       lines({"PROGRAM OBJECTS", "CLASS COUNTER", "VAR V INTEGER IS PUBLIC", "SUB COUNTER(S)", "V = S", "END SUB",
              "SUB SHOW IS PUBLIC", "WRITE(V)", "END SUB", "END", "VAR A OBJECT", "VAR B OBJECT",
              "INSTANTIATE A AS COUNTER(3)", "INSTANTIATE B AS COUNTER(4)", "CALL A.SHOW()", "CALL B.SHOW()", "END"}),
       "34"},
      {"MainBeforeSub",
       lines({"PROGRAM EARLY", "WRITE(1)", "SUB TWO", "WRITE(2)", "END SUB", "CALL TWO", "WRITE(3)", "END"}),
       "123"},
      {"GuardedDivision",
       lines({"PROGRAM SAFE", "REGVAR Z INTEGER", "REGVAR Q INTEGER", "Z = 0", "GUARD", "Q = 10 / Z", "WRITE(7)",
              "ON EXCEPTION (E)", "WRITE(9)", "END GUARD", "WRITE(5)", "END"}),
       "95"},
  };
}

}  // namespace pentavore::testing
