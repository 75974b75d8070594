#include <fstream>
#include <iterator>

#include "compiler/front/static_library_linker.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/platform.h"
#include "shell/simulator.h"

namespace pentavore {

namespace {
// No library of this machine comes near this size; a larger file is not read.
constexpr std::streamoff kLargestLibraryFile = 16 * 1024 * 1024;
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
  std::error_code error;
  std::ifstream stream;
  if (std::filesystem::is_regular_file(*file, error)) stream.open(*file, std::ios::binary);
  if (!stream.is_open() || !stream) {
    ErrNo = kFileNotFoundError;
    ErrMsg = "File not found";
    return false;
  }
  const std::string path = "Library/" + LibName + ".lib";
  const auto size = static_cast<std::streamoff>(std::filesystem::file_size(*file, error));
  if (error || size > kLargestLibraryFile) {
    ErrNo = kLibraryFileError;
    ErrMsg = path + ":File " + path + " is not a valid library";
    return false;
  }
  const std::string content{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  return LinkLibraryContent(Compiler, SubName, path, content, ErrNo, ErrMsg);
}

}  // namespace pentavore
