/*
 * Takes bytes through the code file reader, a write and second read, the decoder and the compiler
 * window's rebuild. Input refused by the reader or the decoder returns false. Once a stage has
 * accepted the file, a later mismatch aborts, which a fuzzer records as a crash.
 */
#include "fuzz/code_file_target.h"

#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "app/simulator.h"
#include "compiler/code_files/code_file_decoder.h"
#include "compiler/code_files/code_file_format.h"
#include "compiler/window/compiler_user_form.h"
#include "fuzz/fuzz_machine.h"
#include "shell/sim_error.h"

namespace pentavore {

namespace {

// Unlike assert, this still stops the process when NDEBUG is defined.
void Require(bool Condition) {
  if (!Condition) std::abort();
}

}  // namespace

bool CodeFileFuzzInput(const uint8_t* Data, size_t Size) {
  static FuzzMachine machine;
  std::optional<CodeFile> file;
  try {
    file = ReadCodeFile({Data, Size});
  } catch (const SimError&) {
    return false;
  }
  if (!file) return false;

  // Written again, the file reads back the same.
  const std::optional<CodeFile> again = ReadCodeFile(WriteCodeFile(*file));
  // Code, name and vectors are compared by value, literals and guards only by their number.
  Require(again && again->Code == file->Code && again->ProgramName == file->ProgramName &&
          again->Vectors == file->Vectors && again->Literals.size() == file->Literals.size() &&
          again->Guards.size() == file->Guards.size());

  Simulator& sim = machine.Sim;
  try {
    // The decoded result is dropped; this call only sorts out code that the rebuild may refuse.
    DecodeCodeFile(file->Code, sim.OpcodeTable, sim.RegisterCount);
  } catch (const SimError&) {
    return false;
  }
  // Code the decoder takes, the rebuild takes too.
  try {
    sim.CompilerUserFrm->DisassembleCodeFile(file->Code, file->Literals, static_cast<int16_t>(file->Literals.size()),
                                             file->StartAddress, static_cast<int16_t>(file->Code.size()));
  } catch (const SimError&) {
    // The decoder has accepted this code, so a refusal here means the two disagree.
    std::abort();
  }
  // The rebuilt code buffer holds the file's code, byte for byte.
  const CompilerState& s = sim.Compiler;
  std::vector<uint8_t> rebuilt;
  // Each entry holds the bytes of one piece of code, so joining them in order must give the file's
  // code again.
  for (int16_t i = 0; i < s.CodeCount; ++i) {
    const auto bytes = s.CodeBuffer[static_cast<size_t>(i)].Code.View();
    rebuilt.insert(rebuilt.end(), bytes.begin(), bytes.end());
  }
  Require(rebuilt == file->Code);
  return true;
}

}  // namespace pentavore
