#pragma once
// What the compiler window's file commands share: the request their dialogs open with, and
// the errors of a file that cannot be read or written.

#include <cstdint>
#include <string>

#include "shell/platform.h"

namespace pentavore {

inline constexpr int16_t kFileNotFound = 53;
inline constexpr int16_t kFileAccessError = 75;

// The filter's first entry shown, Name proposed, Extension added to a name typed without
// one, and a question before an existing file is overwritten.
inline FileDialogRequest CompilerFileDialog(const char* Filter, const char* Extension, const std::string& Name) {
  FileDialogRequest request;
  request.Filter = Filter;
  request.FilterIndex = 1;
  request.DefaultExt = Extension;
  request.FileName = Name;
  request.AskBeforeOverwrite = true;
  return request;
}

}  // namespace pentavore
