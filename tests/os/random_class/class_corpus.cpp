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

}  // namespace pentavore::random_class
