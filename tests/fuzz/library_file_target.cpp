/*
 * Compiles a fixed program whose two routines come from a static library, with the input bytes
 * standing in for the library's text. The compiler window holds a ContentLinker that hands those
 * bytes to the linker instead of opening a file. The machine is built once, and each call swaps
 * the content before compiling.
 */
#include "fuzz/library_file_target.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/static_library_linker.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/sim_error.h"
#include "support/null_platform.h"

namespace pentavore {

namespace {

// The library's text comes from memory rather than from a file; everything after the
// file is read is the linker's own.
class ContentLinker : public StaticLibraryLinker {
 public:
  bool LoadStaticLibCode(SourceCompiler& Compiler, const std::string& SubName, const std::string& LibName,
                         int16_t& ErrNo, std::string& ErrMsg) override {
    // The path is only a name passed along with the content; both routines name library F, so both
    // get the same text.
    return LinkLibraryContent(Compiler, SubName, "Library/" + LibName + ".lib", Content, ErrNo, ErrMsg);
  }
  // A view that owns nothing: the input bytes must stay alive until the compilation ends.
  std::string_view Content;
};

// Both routines are called, one as a statement and one in an expression with an argument.
constexpr const char* kProgram =
    "PROGRAM P\r\nVAR N INTEGER\r\nSUB A FROM \"F\" STATIC LIB END SUB\r\n"
    "FUN B(X) FROM \"F\" STATIC LIB END FUN\r\nCALL A\r\nN = B(2)\r\nEND\r\n";

// One simulator serves every input: each compilation resets the compiler's tables.
struct LibraryFuzzMachine {
  NullPlatform Host;
  Simulator Sim{Host};
  // Shared with the compiler window, so content set through this pointer is what the window's
  // linker reads.
  std::shared_ptr<ContentLinker> Linker = std::make_shared<ContentLinker>();
  LibraryFuzzMachine() {
    Sim.StartCpu();
    Sim.CompilerUserFrm->StaticLinker = Linker;
    Sim.CompilerUserFrm->DisplayOnlyFirstErrCheck.SetValue(1);
  }
};

}  // namespace

bool LibraryFileFuzzInput(const uint8_t* Data, size_t Size) {
  static LibraryFuzzMachine machine;
  Simulator& sim = machine.Sim;
  machine.Linker->Content = std::string_view(reinterpret_cast<const char*>(Data), Size);
  sim.CompilerUserFrm->CurrentSourceBox().SetText(kProgram);
  sim.CompilerUserFrm->CurrentProgressBox().Clear();
  sim.Compiler.CancelCompile = false;
  sim.Compiler.FastCompile = true;
  try {
    SourceCompiler(sim).CompileProgram(kProgram, false, 0);
  } catch (const SimError&) {
    return false;
  }
  // A compilation can return without throwing and still have recorded an error, so the flag
  // decides.
  return !sim.Compiler.CompileErrorFlag;
}

}  // namespace pentavore
