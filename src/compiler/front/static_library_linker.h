#pragma once
// Linking a subroutine of a static library into the code being compiled. The library
// "name" is the file "Library/name.lib" under the working folder; the linker appends the
// routine's code (and that of the library routines it calls) through the emitter, declares
// them and sets the requested routine's start address.

#include <cstdint>
#include <string>

namespace pentavore {

class SourceCompiler;

inline constexpr int16_t kNotInLibraryError = 4000;
inline constexpr int16_t kLibraryFileError = 4030;

class StaticLibraryLinker {
 public:
  virtual ~StaticLibraryLinker() = default;
  // False with the error's number and text when the routine could not be linked.
  virtual bool LoadStaticLibCode(SourceCompiler& Compiler, const std::string& SubName, const std::string& LibName,
                                 int16_t& ErrNo, std::string& ErrMsg) = 0;
};

}  // namespace pentavore
