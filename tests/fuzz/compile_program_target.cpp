/*
 * Compiles the input on one simulator kept between calls, turning a thrown SimError into its
 * number.
 */
#include "fuzz/compile_program_target.h"

#include <memory>
#include <string>

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "fuzz/fuzz_machine.h"
#include "shell/sim_error.h"

namespace pentavore {

int CompileFuzzInput(const uint8_t* Data, size_t Size) {
  static FuzzMachine machine;
  // The mode byte must exist before Data[0] is read and Size - 1 is taken.
  if (Size == 0) return 0;
  Simulator& sim = machine.Sim;
  CompilerUserForm& window = *sim.CompilerUserFrm;
  const std::string source(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  window.DisplayOnlyFirstErrCheck.SetValue((Data[0] & 1) != 0 ? 1 : 0);
  window.CurrentSourceBox().SetText(source);
  window.CurrentProgressBox().Clear();
  // The simulator outlives each input, so the flags are set again before every compilation.
  sim.Compiler.CancelCompile = false;
  sim.Compiler.FastCompile = true;
  try {
    SourceCompiler(sim).CompileProgram(source, (Data[0] & 2) != 0, 0);
  } catch (const SimError& error) {
    return error.Number;
  }
  return 0;
}

}  // namespace pentavore
