#pragma once
// Where the OS finds the file of a library that a running program calls, and how it reads
// one before any of it is loaded.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pentavore {

class SimForm;

// The files that may hold library LibName, in the order they are tried: "LibName.lib" in
// WorkingFolder, then in its folder "Library". None for a name that is not a plain file
// name (empty, ".", "..", a folder separator, a control character, an absolute name), so
// that a program cannot reach any file outside those two folders.
std::vector<std::filesystem::path> LibraryFileCandidates(const std::string& WorkingFolder, const std::string& LibName);

// The whole content of File; nothing when it cannot be opened or is too large to be a
// program file.
std::optional<std::string> ReadLibraryFile(const std::filesystem::path& File);

// Reads every program block of Content without loading any; raises the program-file
// reader's numbered error at the first fault.
void CheckProgramFileContent(std::string_view Content);

// Loads the programs of Content at free bases through Cpu while the CPUs go on with the
// programs they run: each new program is listed on every CPU that shares the code memory
// beside that CPU's current program, which stays current throughout, with its base, data
// memory, program counter and the interrupt vectors, whatever a person does while the load
// waits. Whether the load succeeded.
bool LoadLibraryContent(SimForm& Cpu, std::string_view Content);

}  // namespace pentavore
