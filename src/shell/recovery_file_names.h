#pragma once
// Recovery files are found by a pattern such as "~[*]*.tx$": each "*" stands for any text
// (an empty one too) and every other character for itself, "[" included; no shell and no
// glob is involved. Only plain files of the folder itself count, never folders.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pentavore::RecoveryFileNames {

bool Matches(std::string_view Name, std::string_view Pattern);
// The names (not paths) of the plain files of Folder that match, in alphabetical order;
// none when the folder cannot be read.
std::vector<std::string> List(const std::string& Folder, std::string_view Pattern);
// Deletes every file that List gives; failures are ignored.
void RemoveAll(const std::string& Folder, std::string_view Pattern);
// The path of a file named Name directly inside Folder; nothing when the folder is empty or
// the name is not a plain file name (a separator, "." or "..") and would lead elsewhere.
std::optional<std::string> PathIn(const std::string& Folder, const std::string& Name);

}  // namespace pentavore::RecoveryFileNames
