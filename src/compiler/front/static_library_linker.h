#pragma once
// Linking a subroutine of a static library into the code being compiled. The library
// "name" is the file "Library/name.lib" under the working folder, a program file holding
// a compiled library; the linker appends the routine's code (and that of the library
// routines it calls) through the emitter, declares them and sets the requested routine's
// start address.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/front/compiler_tables.h"

namespace pentavore {

class SourceCompiler;

inline constexpr int16_t kNotInLibraryError = 4000;
inline constexpr int16_t kBadLibraryInstructionError = 4010;
inline constexpr int16_t kLibraryFileError = 4030;
inline constexpr int16_t kLibraryParameterCountError = 4038;
// A library file that cannot be opened: its name is refused, or there is no such file.
inline constexpr int16_t kBadFileNameError = 52;
inline constexpr int16_t kFileNotFoundError = 53;

class StaticLibraryLinker {
 public:
  virtual ~StaticLibraryLinker() = default;
  // False with the error's number and text when the routine could not be linked.
  virtual bool LoadStaticLibCode(SourceCompiler& Compiler, const std::string& SubName, const std::string& LibName,
                                 int16_t& ErrNo, std::string& ErrMsg) = 0;
};

// The file of library LibName: "Library/LibName.lib" under WorkingFolder. Nothing for a
// name that could lead elsewhere: an empty one, one with "/", "\" or a control character,
// "..", or an absolute path; the joined path is checked to stay inside the folder too.
std::optional<std::filesystem::path> LibraryFilePath(const std::string& WorkingFolder, const std::string& LibName);

// Links SubName from Content, the text of the library file shown to the user as Path.
// False with ErrNo and ErrMsg (Path, ":" and the error's description) after a failure;
// instructions copied before it stay in the code buffer.
bool LinkLibraryContent(SourceCompiler& Compiler, const std::string& SubName, const std::string& Path,
                        std::string_view Content, int16_t& ErrNo, std::string& ErrMsg);

// ---- The steps of one link ----

// One library return replaced by RET: the program address of the RET and how many bytes
// the code shrank there ("SWI 17" takes four bytes, RET one).
struct ShrinkEntry {
  int16_t Address = 0;
  int16_t Delta = 0;
};
inline constexpr int16_t kLibraryReturnShrink = -3;

// An absolute control-transfer operand of a copied instruction: the target moves down by
// the shrinks recorded at or below it. Count entries of Shrinks are used.
void RelocateLibraryOperand(std::string& Operand, const std::vector<ShrinkEntry>& Shrinks, int16_t Count);

// Appends to LinkList every routine reachable from Callee that is not in it yet, depth
// first, growing LastIndex with it. A callee index outside Exports is error 4030 (raised
// as SimError with Path in its text).
void CollectLibrarySubDependencies(const std::vector<SubroutineEntry>& Exports, std::vector<SubroutineCallee>& LinkList,
                                   int16_t& LastIndex, const SubroutineCallee& Callee, const std::string& Path);

}  // namespace pentavore
