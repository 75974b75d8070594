#include <filesystem>
#include <system_error>

#include "compiler/front/static_library_linker.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/platform.h"
#include "shell/simulator.h"

namespace pentavore {

// Without a linker the file is still looked for, so that a missing library says so; a
// library that is there has no routine this system can link yet.
bool CompilerUserForm::LoadStaticLibCode(SourceCompiler& Compiler, const std::string& SubName,
                                         const std::string& LibName, int16_t& ErrNo, std::string& ErrMsg) {
  if (StaticLinker) return StaticLinker->LoadStaticLibCode(Compiler, SubName, LibName, ErrNo, ErrMsg);
  const std::string path = "Library/" + LibName + ".lib";
  std::error_code error;
  const std::filesystem::path file = std::filesystem::path(Sim.Host().WorkingFolder()) / "Library" / (LibName + ".lib");
  if (!std::filesystem::is_regular_file(file, error)) {
    ErrNo = kLibraryFileError;
    ErrMsg = path + ": File not found";
    return false;
  }
  ErrNo = kNotInLibraryError;
  ErrMsg = "Subroutine " + SubName + " is not in library";
  return false;
}

}  // namespace pentavore
