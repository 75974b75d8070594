/*
 * Lists and deletes the files of one folder whose names fit a pattern, and builds the path of a
 * single file there. List passes each name through Matches, RemoveAll deletes what List returns,
 * and PathIn checks only the name's text, not the disk.
 */
#include "shell/recovery_file_names.h"

#include <algorithm>
#include <filesystem>

namespace pentavore::RecoveryFileNames {

namespace fs = std::filesystem;

bool Matches(std::string_view Name, std::string_view Pattern) {
  // The classic two-pointer match, going back to the last "*" on a mismatch.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < Name.size()) {
    if (p < Pattern.size() && Pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < Pattern.size() && Pattern[p] == Name[n]) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // The last "*" takes one more character and matching restarts behind it. For "aab" against
      // "*ab", the second "a" fails against "b", so the name resumes at index 1 and "ab" fits.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < Pattern.size() && Pattern[p] == '*') ++p;
  return p == Pattern.size();
}

std::vector<std::string> List(const std::string& Folder, std::string_view Pattern) {
  std::vector<std::string> names;
  if (Folder.empty()) return names;
  std::error_code error;
  for (fs::directory_iterator it(Folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind;
    // is_regular_file follows links, so links need their own test.
    if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
    std::string name = it->path().filename().string();
    if (Matches(name, Pattern)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveAll(const std::string& Folder, std::string_view Pattern) {
  // List has finished reading the folder before the first deletion, and a file that cannot be
  // deleted does not stop the rest.
  for (const std::string& name : List(Folder, Pattern)) {
    std::error_code ignored;
    fs::remove(fs::path(Folder) / name, ignored);
  }
}

std::optional<std::string> PathIn(const std::string& Folder, const std::string& Name) {
  if (Folder.empty() || Name.empty() || Name == "." || Name == "..") return std::nullopt;
  if (Name.find_first_of("/\\") != std::string::npos || Name.find('\0') != std::string::npos) return std::nullopt;
  return (fs::path(Folder) / Name).string();
}

}  // namespace pentavore::RecoveryFileNames
