/*
 * Finds, reads and checks library files in separate steps, so that a caller can stop before
 * loading. An unusable name or file gives an empty result, while malformed content ends in the
 * block reader's error.
 */
#include "os/kernel/library_files.h"

#include <fstream>
#include <iterator>

#include "compiler/front/static_library_linker.h"
#include "programs/program_file_block.h"
#include "programs/program_file_items.h"

namespace pentavore {
namespace {

// A larger file is no program file, however it starts.
constexpr std::streamoff kLargestLibraryFile = 16 * 1024 * 1024;

}  // namespace

std::vector<std::filesystem::path> LibraryFileCandidates(const std::string& WorkingFolder, const std::string& LibName) {
  // The name rule of the static linker, which also keeps its file inside "Library".
  const std::optional<std::filesystem::path> inLibraryFolder = LibraryFilePath(WorkingFolder, LibName);
  if (!inLibraryFolder) return {};
  // The first parent_path drops the file name and the second drops "Library":
  // "work/Library/Math.lib" leads back to "work".
  const std::filesystem::path folder = inLibraryFolder->parent_path().parent_path();
  const std::filesystem::path inWorkingFolder = (folder / inLibraryFolder->filename()).lexically_normal();
  // If normalizing moves the file out of the folder, neither candidate is offered.
  if (inWorkingFolder.parent_path() != folder) return {};
  return {inWorkingFolder, *inLibraryFolder};
}

std::optional<std::string> ReadLibraryFile(const std::filesystem::path& File) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(File, error)) return std::nullopt;
  std::ifstream file(File, std::ios::binary);
  if (!file) return std::nullopt;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // A failed tellg gives -1, caught here; the size is tested before the content is read into
  // memory.
  if (size < 0 || size > kLargestLibraryFile) return std::nullopt;
  file.seekg(0);
  return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void CheckProgramFileContent(std::string_view Content) {
  // The blocks read are discarded; only reaching the end without an error matters.
  ProgramItemReader reader(Content);
  while (!reader.AtEnd()) ReadProgramBlock(reader);
}

}  // namespace pentavore
