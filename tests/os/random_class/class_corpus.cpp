#include "os/random_class/class_corpus.h"

#include <array>

namespace pentavore::random_class {

std::span<const HandProgram> HandPrograms() {
  static const std::array<HandProgram, 5> programs{{
      {"COUNT", 0, {"MOV #0, R03", "L:", "ADD #1, R03", "CMP #30, R03", "JNE $L", "HLT"}},
      {"STORE", 100, {"MOV #0, R01", "L:", "ADD #1, R01", "STB R01, 20", "CMP #12, R01", "JNE $L", "HLT"}},
      {"NAP", 200, {"MOV #0, R03", "L:", "ADD #1, R03", "PSH #1", "SWI 6", "CMP #3, R03", "JNE $L", "HLT"}},
      {"HALT", 300, {"NOP", "HLT"}},
      {"LOOP", 400, {"L:", "NOP", "JMP $L"}},
  }};
  return programs;
}

std::span<const std::string_view> CompiledSources() {
  static constexpr std::array<std::string_view, 2> sources{
      "PROGRAM SUMS\r\nVAR N INTEGER\r\nVAR I INTEGER\r\nFOR I = 1 TO 20\r\nN = N + I\r\nNEXT\r\nEND\r\n",
      "PROGRAM GREET\r\nVAR K INTEGER\r\nK = 3\r\nWHILE K > 0\r\nWRITELN(\"HI\")\r\nK = K - 1\r\nWEND\r\nEND\r\n",
  };
  return sources;
}

std::span<const ServiceProgram> ServicePrograms() {
  static const std::array<ServiceProgram, 8> programs{{
      {"CRIT",
       {"PROGRAM CRIT", "VAR C INTEGER", "SUB W AS THREAD", "ENTER", "C = C + 1", "WAIT(1)", "C = C + 10", "LEAVE",
        "END SUB", "CALL W", "CALL W", "CALL W", "WAIT", "WRITE(C)", "END"},
       "33"},
      {"SEMS",
       {"PROGRAM SEMS", "VAR S INTEGER", "VAR C INTEGER", "SUB W AS THREAD", "SEMAPHORE(WAIT, S)", "C = C + 1",
        "WAIT(1)", "C = C + 10", "SEMAPHORE(SIGNAL, S)", "END SUB", "S = 1", "CALL W", "CALL W", "CALL W", "WAIT",
        "WRITE(C)", "END"},
       "33"},
      {"SYNC",
       {"PROGRAM SYNC", "VAR C INTEGER", "SUB W AS THREAD SYNCHRONISE", "C = C + 1", "WAIT(1)", "C = C + 10",
        "END SUB", "CALL W", "CALL W", "CALL W", "WAIT", "WRITE(C)", "END"},
       "33"},
      {"PRIO",
       {"PROGRAM PRIO", "VAR C INTEGER", "SUB H AS THREAD PRIORITY 1", "C = C + 1", "END SUB", "SUB L AS THREAD PRIORITY 6",
        "C = C + 10", "END SUB", "CALL H", "CALL L", "WAIT", "WRITE(C)", "END"},
       "11",
       true},
      {"RESA",
       {"PROGRAM RESA", "RESOURCE(0, ALLOCATE)", "WAIT(2)", "RESOURCE(3, ALLOCATE)", "RESOURCE(3, FREE)",
        "RESOURCE(0, FREE)", "WRITE(1)", "END"},
       "1"},
      {"RESB",
       {"PROGRAM RESB", "RESOURCE(3, ALLOCATE)", "WAIT(2)", "RESOURCE(0, ALLOCATE)", "RESOURCE(0, FREE)",
        "RESOURCE(3, FREE)", "WRITE(2)", "END"},
       "2"},
      {"GROW",
       {"PROGRAM GROW", "VAR A ARRAY(2) INTEGER", "VAR R INTEGER", "R = ALLOCMEM(100, A)", "A(99) = 1234",
        "A(0) = 5", "WRITE(A(99))", "WRITE(A(0))", "END"},
       "12345"},
      {"TWO", {"PROGRAM TWO", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "WRITE(TWICE(21))", "END"}, "42"},
  }};
  return programs;
}

const std::vector<std::string_view>& ServiceLibrary() {
  static const std::vector<std::string_view> lines{"LIBRARY MATHS", "VAR K INTEGER", "FUN TWICE(X) EXPORT", "K = 2",
                                                   "END FUN = X * K", "END"};
  return lines;
}

}  // namespace pentavore::random_class
