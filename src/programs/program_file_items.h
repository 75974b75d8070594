#pragma once
// The text items program files are made of. A writer puts a group of items on one line,
// separated by "," and ended by CR LF; texts stand between double quotes, flags are
// "#TRUE#" and "#FALSE#". A reader takes the file as a stream of items, whatever the
// lines: a comma and a line end both end an item.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace pentavore {

// Errors of a reader that meets a file it cannot read: the file ends inside a block, or a
// number does not fit its item.
inline constexpr int16_t kPastEndOfFileError = 3005;
inline constexpr int16_t kItemOverflowError = 3006;

class ProgramItemWriter {
 public:
  explicit ProgramItemWriter(std::ostream& Out) : Out_(Out) {}
  ProgramItemWriter& Number(int32_t Value);
  // A text with a double quote in it cannot be read back as written; the caller refuses
  // such texts before it writes (see HasUnwritableText).
  ProgramItemWriter& Text(std::string_view Value);
  ProgramItemWriter& Flag(bool Value);
  // Ends the line of items.
  void EndLine();

 private:
  void Separate();
  std::ostream& Out_;
  bool LineStarted_ = false;
};

// Whether a text cannot stand in a program file: it holds a double quote.
bool IsUnwritableText(std::string_view Value);

class ProgramItemReader {
 public:
  explicit ProgramItemReader(std::string_view Content) : Text_(Content) {}

  // True when nothing but blanks and line ends is left.
  bool AtEnd() const;
  // The next item as written: a quoted text without its quotes, or the unquoted item with
  // its blanks around removed. Raises kPastEndOfFileError past the end of the file.
  std::string NextRaw(bool* Quoted = nullptr);
  // A number: its decimal value, -1 for "#TRUE#", 0 for "#FALSE#", for an empty item and
  // for a text that is no number. A 16-bit read out of -32768..32767 raises
  // kItemOverflowError, as does a 32-bit one out of its range.
  int16_t Int16();
  int32_t Int32();
  // A 16-bit number that must lie in Low..High; otherwise error 4010 with What named.
  int16_t Bounded(int16_t Low, int16_t High, const char* What);
  bool Flag();
  std::string Text() { return NextRaw(); }

 private:
  void SkipBlanks();
  int64_t Number(int64_t Low, int64_t High);
  std::string_view Text_;
  size_t Pos_ = 0;
};

}  // namespace pentavore
