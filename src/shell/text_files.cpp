/*
 * Reads files as raw bytes or as text with CR LF line ends, and writes text back with a line end
 * after its last line.
 */
#include "shell/text_files.h"

#include <filesystem>
#include <fstream>

namespace pentavore::TextFiles {

std::string WithCrLfEnds(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t at = 0; at < Text.size(); ++at) {
    const char c = Text[at];
    if (c == '\r') {
      out += "\r\n";
      if (at + 1 < Text.size() && Text[at + 1] == '\n') ++at;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> ReadFileBytes(const std::string& Path, std::uintmax_t Limit) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(Path, error)) return std::nullopt;
  std::ifstream in(Path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  // The last chunk may overshoot: with Limit 10, a first read of 4096 bytes ends the loop and is
  // then cut to 11.
  while (in && bytes.size() <= Limit) {
    in.read(chunk, sizeof chunk);
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  if (bytes.size() > Limit) bytes.resize(Limit + 1);
  return bytes;
}

std::optional<std::string> ReadText(const std::string& Path) {
  const std::optional<std::string> bytes = ReadFileBytes(Path);
  if (!bytes) return std::nullopt;
  return WithCrLfEnds(*bytes);
}

bool WriteText(const std::string& Path, const std::string& Text) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << Text;
  // The size is tested first because for a text under two characters, size minus 2 would wrap
  // round.
  if (Text.size() < 2 || Text.compare(Text.size() - 2, 2, "\r\n") != 0) out << "\r\n";
  // Closing flushes what is still buffered, so that a late write error shows in fail().
  out.close();
  return !out.fail();
}

}  // namespace pentavore::TextFiles
