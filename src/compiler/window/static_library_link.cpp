#include "compiler/front/static_library_linker.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/platform.h"
#include "shell/text_files.h"

namespace pentavore {

namespace {
// No library of this machine comes near this size; a larger file is not read.
constexpr std::uintmax_t kLargestLibraryFile = 16 * 1024 * 1024;
}  // namespace

// The library is "Library/<name>.lib" in the working folder. A file that cannot be opened
// gives the error's number and description alone; a failure inside it names the file.
bool CompilerUserForm::LoadStaticLibCode(SourceCompiler& Compiler, const std::string& SubName,
                                         const std::string& LibName, int16_t& ErrNo, std::string& ErrMsg) {
  if (StaticLinker) return StaticLinker->LoadStaticLibCode(Compiler, SubName, LibName, ErrNo, ErrMsg);
  const std::optional<std::filesystem::path> file = LibraryFilePath(Sim.Host().WorkingFolder(), LibName);
  if (!file) {
    ErrNo = kBadFileNameError;
    ErrMsg = "Bad file name or number";
    return false;
  }
  const std::optional<std::string> content = TextFiles::ReadFileBytes(file->string(), kLargestLibraryFile);
  if (!content) {
    ErrNo = kFileNotFoundError;
    ErrMsg = "File not found";
    return false;
  }
  const std::string path = "Library/" + LibName + ".lib";
  if (content->size() > kLargestLibraryFile) {
    ErrNo = kLibraryFileError;
    ErrMsg = path + ":File " + path + " is not a valid library";
    return false;
  }
  return LinkLibraryContent(Compiler, SubName, path, *content, ErrNo, ErrMsg);
}

}  // namespace pentavore
