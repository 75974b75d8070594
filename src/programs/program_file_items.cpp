/*
 * Turns numbers, texts and flags into comma-separated items and back. The writer puts the comma
 * before an item, so it has to know whether the line has begun, and EndLine resets that. On the
 * reading side the typed reads each take one item through NextRaw, which moves the position past
 * the item and its separator, and then interpret it. The reader only views the content, which must
 * outlive it.
 */
#include "programs/program_file_items.h"

#include <cctype>

#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int16_t kFileContentError = 4010;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

void ProgramItemWriter::Separate() {
  if (LineStarted_) Out_ << ',';
  LineStarted_ = true;
}

ProgramItemWriter& ProgramItemWriter::Number(int32_t Value) {
  Separate();
  Out_ << Value;
  return *this;
}

ProgramItemWriter& ProgramItemWriter::Text(std::string_view Value) {
  Separate();
  // Nothing is escaped: the text A"B would be read back as A, since its inner quote closes the
  // item.
  Out_ << '"' << Value << '"';
  return *this;
}

ProgramItemWriter& ProgramItemWriter::Flag(bool Value) {
  Separate();
  Out_ << (Value ? "#TRUE#" : "#FALSE#");
  return *this;
}

void ProgramItemWriter::EndLine() {
  Out_ << "\r\n";
  LineStarted_ = false;
}

bool IsUnwritableText(std::string_view Value) { return Value.find('"') != std::string_view::npos; }

// ---------------------------------------------------------------------------
// Reading

void ProgramItemReader::SkipBlanks() {
  while (Pos_ < Text_.size() && IsBlank(Text_[Pos_])) ++Pos_;
}

bool ProgramItemReader::AtEnd() const {
  for (size_t at = Pos_; at < Text_.size(); ++at)
    if (!IsBlank(Text_[at]) && !IsLineEnd(Text_[at])) return false;
  return true;
}

// Takes one item and one separator, CR LF counting as one. So 1,,2 gives "1", "" and "2", while
// blank lines give no item, because line ends before an item are skipped.
std::string ProgramItemReader::NextRaw(bool* Quoted) {
  // Line ends left over from the line before separate nothing more.
  while (Pos_ < Text_.size() && (IsBlank(Text_[Pos_]) || IsLineEnd(Text_[Pos_]))) ++Pos_;
  if (Pos_ >= Text_.size()) throw SimError(kPastEndOfFileError, "Input past end of file: the program file ends inside a program block");
  std::string item;
  const bool quoted = Text_[Pos_] == '"';
  if (quoted) {
    const size_t close = Text_.find('"', Pos_ + 1);
    // Without a closing quote the rest of the file becomes the text, and the next read raises
    // kPastEndOfFileError.
    const size_t end = close == std::string_view::npos ? Text_.size() : close;
    item.assign(Text_.substr(Pos_ + 1, end - Pos_ - 1));
    Pos_ = close == std::string_view::npos ? Text_.size() : close + 1;
    // Anything between the closing quote and the separator is passed over.
    while (Pos_ < Text_.size() && Text_[Pos_] != ',' && !IsLineEnd(Text_[Pos_])) ++Pos_;
  } else {
    const size_t start = Pos_;
    while (Pos_ < Text_.size() && Text_[Pos_] != ',' && !IsLineEnd(Text_[Pos_])) ++Pos_;
    item.assign(Trimmed(Text_.substr(start, Pos_ - start)));
  }
  if (Quoted) *Quoted = quoted;
  if (Pos_ < Text_.size() && Text_[Pos_] == ',') {
    ++Pos_;
  } else if (Pos_ < Text_.size() && Text_[Pos_] == '\r') {
    ++Pos_;
    if (Pos_ < Text_.size() && Text_[Pos_] == '\n') ++Pos_;
  } else if (Pos_ < Text_.size() && Text_[Pos_] == '\n') {
    ++Pos_;
  }
  return item;
}

int64_t ProgramItemReader::Number(int64_t Low, int64_t High) {
  const std::string item = NextRaw();
  if (item == "#TRUE#") return -1;
  std::string_view digits = item;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return 0;
  int64_t value = 0;
  for (const char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    value = value * 10 + (c - '0');
    // Stopping here keeps a long row of digits from overflowing 64 bits. High + 1 is still let
    // through because the lowest number has that magnitude: for 16 bits, -32768 builds up 32768
    // and passes once negated, while -32769 stops here and fails the range test.
    if (value > High + 1) break;
  }
  if (negative) value = -value;
  if (value < Low || value > High)
    throw SimError(kItemOverflowError, "Overflow: the number " + item + " of the program file is out of range");
  return value;
}

int16_t ProgramItemReader::Int16() { return static_cast<int16_t>(Number(INT16_MIN, INT16_MAX)); }

int32_t ProgramItemReader::Int32() { return static_cast<int32_t>(Number(INT32_MIN, INT32_MAX)); }

int16_t ProgramItemReader::Bounded(int16_t Low, int16_t High, const char* What) {
  const int16_t value = Int16();
  // Only a number that fits 16 bits gets this error: with bounds 0 to 100, 200 ends here, but
  // 40000 has already raised kItemOverflowError in Int16.
  if (value < Low || value > High)
    throw SimError(kFileContentError, std::string("Bad ") + What + " " + std::to_string(value) + " in program file");
  return value;
}

// Only the exact word counts as true; any other item, -1 included, reads as false without an
// error.
bool ProgramItemReader::Flag() { return NextRaw() == "#TRUE#"; }

}  // namespace pentavore
