/*
 * Holds the programs the random class can load, most of the later ones with the text they are
 * expected to write. The tables are function-local statics, so the spans, references and pointers
 * handed out stay valid after the call. Senders are the exception: SenderSource builds their text
 * for one receiver, and ServiceProgramNamed answers for all of them with a shared record.
 */
#include "os/random_class/class_corpus.h"

#include <array>

namespace pentavore::random_class {

// COUNT, STORE and NAP leave their loops when the counter equals 30, 12 and 3, so COUNT takes its
// jump 29 times. LOOP has no way out and runs until something stops it.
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

// Each source is one string with its own line ends, unlike the line lists of the service programs.
// GREET counts K down from 3 and writes HI three times.
std::span<const std::string_view> CompiledSources() {
  static constexpr std::array<std::string_view, 2> sources{
      "PROGRAM SUMS\r\nVAR N INTEGER\r\nVAR I INTEGER\r\nFOR I = 1 TO 20\r\nN = N + I\r\nNEXT\r\nEND\r\n",
      "PROGRAM GREET\r\nVAR K INTEGER\r\nK = 3\r\nWHILE K > 0\r\nWRITELN(\"HI\")\r\nK = K - 1\r\nWEND\r\nEND\r\n",
  };
  return sources;
}

// The text after the lines is the expected output, with successive writes run together: GROW
// writes 1234 and then 5, hence "12345". In CRIT, SEMS and SYNC three threads each add 1 and 10,
// so C ends at 33. RESA and RESB take resources 0 and 3 in opposite orders with a wait in between,
// so each can come to hold what the other asks for.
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

// RECV expects the "OK" that SenderSource puts in its message, and both set P to 4, so change them
// together. KEYS writes the byte it reads as a number, so its output depends on the key typed
// being 107. KEEPS checks that N is still 5 after a library call: 2, then 5. RESC and RESD cross
// over resources 1 and 2.
std::span<const ServiceProgram> WholeClassPrograms() {
  static const std::array<ServiceProgram, 8> programs{{
      {"RECV",
       {"PROGRAM RECV", "REGVAR P INTEGER", "VAR S INTEGER", "VAR M STRING(8)", "P = 4", "IPC(OPEN, IN, P)",
        "IPC(RECEIVE, P, S, M)", "WRITE($M)", "END"},
       "OK"},
      {"KEYS", {"PROGRAM KEYS", "VAR B BYTE", "READ(B)", "WRITE(B)", "END"}, "107"},
      {"NOBL",
       {"PROGRAM NOBL", "RESOURCE(5, ALLOCATE NOBLOCK)", "WAIT(1)", "RESOURCE(5, FREE)", "WRITE(5)", "END"},
       "5"},
      {"BUSY",
       {"PROGRAM BUSY", "VAR C INTEGER", "SUB W AS THREAD SYNCHRONISE BUSYWAIT", "C = C + 1", "WAIT(1)",
        "C = C + 10", "END SUB", "CALL W", "CALL W", "CALL W", "WAIT", "WRITE(C)", "END"},
       "33"},
      {"LOOPS",
       {"PROGRAM LOOPS", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "VAR I INTEGER", "FOR I = 1 TO 3",
        "WRITE(TWICE(I))", "NEXT", "END"},
       "246"},
      {"KEEPS",
       {"PROGRAM KEEPS", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "REGVAR N INTEGER", "N = 5",
        "WRITE(TWICE(1))", "WRITE(N)", "END"},
       "25"},
      {"RESC",
       {"PROGRAM RESC", "RESOURCE(1, ALLOCATE)", "WAIT(2)", "RESOURCE(2, ALLOCATE)", "RESOURCE(2, FREE)",
        "RESOURCE(1, FREE)", "WRITE(3)", "END"},
       "3"},
      {"RESD",
       {"PROGRAM RESD", "RESOURCE(2, ALLOCATE)", "WAIT(2)", "RESOURCE(1, ALLOCATE)", "RESOURCE(1, FREE)",
        "RESOURCE(2, FREE)", "WRITE(4)", "END"},
       "4"},
  }};
  return programs;
}

// CALLS needs the library's TWICE, which makes its 4 into 8.
std::span<const ServiceProgram> CompilerPrograms() {
  static const std::array<ServiceProgram, 2> programs{{
      {"NEWP", {"PROGRAM NEWP", "WRITE(7)", "END"}, "7"},
      {"CALLS", {"PROGRAM CALLS", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "WRITE(TWICE(4))", "END"}, "8"},
  }};
  return programs;
}

// Finds the record for a program name, or nullptr when no list has it. The caller gets a pointer
// into static storage and must not delete it.
const ServiceProgram* ServiceProgramNamed(const std::string& Name) {
  // A sender writes 1 once its message is taken.
  static const ServiceProgram sender{kSenderName, {}, "1"};
  // Sender names carry a number after the prefix, so they are matched by prefix and share one
  // record. That record has no lines and its Name lacks the number.
  if (Name.rfind(kSenderName, 0) == 0 && Name.size() > kSenderName.size()) return &sender;
  for (const std::span<const ServiceProgram> list : {ServicePrograms(), WholeClassPrograms(), CompilerPrograms()})
    for (const ServiceProgram& program : list)
      if (program.Name == Name) return &program;
  return nullptr;
}

// The sender tries again each second while the receiver's port is not open yet (exception 4),
// then waits until its message is taken.
std::vector<std::string> SenderSource(int Number, int16_t Pid) {
  // Pid is written into the source as a literal, so the receiver must exist before this text is
  // made. An exception in SEND skips D = 1 and the loop goes round again; once SEND succeeds, D is
  // 1, which is also the output ServiceProgramNamed expects.
  return {"PROGRAM " + std::string(kSenderName) + std::to_string(Number),
          "REGVAR P INTEGER",
          "VAR D INTEGER",
          "VAR M STRING(8)",
          "P = 4",
          "IPC(OPEN, OUT, P)",
          "M = \"OK\"",
          "D = 0",
          "WHILE D = 0",
          "GUARD",
          "IPC(SEND, " + std::to_string(Pid) + ", P, M, BLOCK)",
          "D = 1",
          "ON EXCEPTION (E)",
          "WAIT(1)",
          "END GUARD",
          "WEND",
          "WRITE(D)",
          "END"};
}

// TWICE doubles through the library's own variable K, set on each call. The expected outputs of
// TWO, LOOPS, KEEPS and CALLS rest on that factor of 2.
const std::vector<std::string_view>& ServiceLibrary() {
  static const std::vector<std::string_view> lines{"LIBRARY MATHS", "VAR K INTEGER", "FUN TWICE(X) EXPORT", "K = 2",
                                                   "END FUN = X * K", "END"};
  return lines;
}

}  // namespace pentavore::random_class
