#pragma once
// Source texts on disk: one byte per character, every line ended by CR LF. A text read from
// a file written elsewhere (bare LF or CR ends, no final break) is taken with CR LF ends, and
// a text is written with exactly one CR LF after its last line, so that saving what was
// loaded gives the same bytes again.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace pentavore::TextFiles {

// The text with every bare CR or LF made a CR LF.
std::string WithCrLfEnds(const std::string& Text);
// The bytes of a regular file, nothing when it cannot be opened or read. Reading stops one
// byte past Limit, so a file larger than Limit shows as longer than Limit without ever being
// taken into memory whole.
std::optional<std::string> ReadFileBytes(const std::string& Path,
                                         std::uintmax_t Limit = std::numeric_limits<std::uintmax_t>::max() - 1);
// The whole file, its line ends made CR LF; nothing when it cannot be read.
std::optional<std::string> ReadText(const std::string& Path);
// Writes the text, adding one CR LF when it does not end with one; false when the file
// could not be written.
bool WriteText(const std::string& Path, const std::string& Text);

}  // namespace pentavore::TextFiles
