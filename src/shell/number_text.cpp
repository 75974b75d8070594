/*
 * Converts text to 16-bit numbers and back, in decimal and hexadecimal. ParseNumber16 demands that
 * the whole text be a number and hands decimals to ReadDecimal and RoundToInt16, "H" texts to
 * HexDigitsValue. TextToInt16 shares ReadDecimal and HexDigitsValue but takes just the leading
 * number and lets 32768 to 65535 become negative. Text that is no number gives false or 0, while a
 * number out of range raises OverflowFault. No state is kept between calls.
 */
#include "shell/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "shell/sim_error.h"

namespace pentavore::SupportModule {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number in the platform's sense: optional sign, digits with an optional fraction,
// an optional exponent, surrounding blanks allowed.
std::optional<double> ReadDecimal(std::string_view text) {
  text = TrimBlanks(text);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  // Digits count on both sides of the point, so "5." and ".5" pass, while a lone sign or point is
  // no number.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++expDigits;
    if (expDigits == 0) return std::nullopt;
    i = j;
  }
  if (i != text.size()) return std::nullopt;
  // strtod needs a terminated string, which a view does not promise, hence the copy.
  return std::strtod(std::string(text).c_str(), nullptr);
}

// Rounds halves to the even neighbour, as the platform's integer conversion does.
int16_t RoundToInt16(double value) {
  const double rounded = std::nearbyint(value);
  // Tested after rounding: 32767.4 fits, but 32767.5 becomes 32768 and raises. An exponent too
  // large for a double arrives as infinity and fails here too.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw OverflowFault();
  return static_cast<int16_t>(rounded);
}

// Up to four significant digits read as a 16-bit pattern; longer numbers as a 32-bit value.
int32_t HexDigitsValue(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > 8) throw OverflowFault();
  const uint32_t raw = digits.empty() ? 0 : static_cast<uint32_t>(std::stoul(std::string(digits), nullptr, 16));
  // Leading zeros are gone by now, so "08000" counts as four digits and gives -32768, while
  // "18000" has five and gives 98304. Eight digits fill all 32 bits: "FFFFFFFF" is -1.
  if (digits.size() <= 4) return raw >= 0x8000 ? static_cast<int32_t>(raw) - 0x10000 : static_cast<int32_t>(raw);
  return static_cast<int32_t>(raw);
}

int16_t CheckedInt16(int32_t value) {
  if (value < -32768 || value > 32767) throw OverflowFault();
  return static_cast<int16_t>(value);
}

}  // namespace

std::string_view TrimBlanks(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

bool ReadWholeNumber16(std::string_view Text, int16_t& Value) {
  const bool negative = !Text.empty() && Text.front() == '-';
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) Text.remove_prefix(1);
  if (Text.empty()) return false;
  int32_t magnitude = 0;
  for (const char c : Text) {
    if (!IsDigit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 32768) magnitude = 32769;  // too large either way; keep reading to check the digits
  }
  const int32_t result = negative ? -magnitude : magnitude;
  // Raised only after the whole text proved to be digits, so "99999x" returns false but "99999"
  // raises. The magnitude may reach 32768 because "-32768" fits; without the sign it raises.
  if (result < -32768 || result > 32767) throw OverflowFault();
  Value = static_cast<int16_t>(result);
  return true;
}

// Range plays no part here: "99999" is true, although ReadWholeNumber16 would raise on it.
bool IsWholeNumber(std::string_view Text) {
  Text = TrimBlanks(Text);
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) Text.remove_prefix(1);
  if (Text.empty()) return false;
  for (const char c : Text)
    if (!IsDigit(c)) return false;
  return true;
}

bool NormaliseHexDigits(std::string_view Text, std::string* Normalised) {
  std::string result = "H";
  for (char c : Text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Written only once every character has passed, so a false result leaves the caller's text
  // untouched.
  if (Normalised) *Normalised = std::move(result);
  return true;
}

bool ParseNumber16(std::string_view Text, int16_t& Value, std::string* Normalised) {
  if (Text.empty()) return false;
  if (std::toupper(static_cast<unsigned char>(Text.front())) != 'H') {
    const auto number = ReadDecimal(Text);
    if (!number) return false;
    Value = RoundToInt16(*number);
    if (Normalised) *Normalised = std::string(Text);
    return true;
  }
  if (Text.size() == 1) return false;
  // Checking the digits first means HexDigitsValue never meets a character it cannot read.
  // Normalised is already filled when the next step raises, as it does for "H10000" (65536).
  if (!NormaliseHexDigits(Text.substr(1), Normalised)) return false;
  Value = CheckedInt16(HexDigitsValue(Text.substr(1)));
  return true;
}

int16_t TextToInt16(std::string_view Text, bool IsHex) {
  Text = TrimBlanks(Text);
  if (IsHex) {
    size_t n = 0;
    while (n < Text.size() && std::isxdigit(static_cast<unsigned char>(Text[n]))) ++n;
    return SignExtend16(HexDigitsValue(Text.substr(0, n)));
  }
  size_t n = 0;
  if (n < Text.size() && (Text[n] == '+' || Text[n] == '-')) ++n;
  while (n < Text.size() && (std::isdigit(static_cast<unsigned char>(Text[n])) || Text[n] == '.')) ++n;
  // "12abc" gives 12 and "1e3" gives 1, since the scan stops at the first letter. "1.2.3" is taken
  // whole, fails as a number and gives 0.
  const auto number = ReadDecimal(Text.substr(0, n));
  if (!number) return 0;
  const double rounded = std::nearbyint(*number);
  // Must come before the cast, which is undefined for a double outside 32 bits. Within them, 40000
  // then becomes -25536 and 70000 still raises.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) throw OverflowFault();
  return SignExtend16(static_cast<int32_t>(rounded));
}

std::string Int16ToText(int16_t Value, bool AsHex) {
  if (!AsHex) return std::to_string(Value);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Unsigned, so that the shift brings in zeros and -1 ends after four digits. The loop runs at
  // least once, which gives "0" for zero.
  uint16_t pattern = static_cast<uint16_t>(Value);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[pattern & 0xF]);
    pattern >>= 4;
  } while (pattern != 0);
  return text;
}

// Reads an unsigned 16-bit pattern as signed: 65535 gives -1. Values already in the signed range
// pass unchanged, and others raise.
int16_t SignExtend16(int32_t Value) {
  if (Value >= 32768 && Value <= 65535) return static_cast<int16_t>(Value - 65536);
  return CheckedInt16(Value);
}

int16_t SignExtend8(uint8_t Value) { return Value >= 128 ? static_cast<int16_t>(Value - 256) : Value; }

// Negative values wrap into the byte: -1 gives 255 and -255 gives 1, while -256 raises.
uint8_t Int16ToByte(int16_t Value) {
  if (Value < -255 || Value > 255) throw OverflowFault();
  return static_cast<uint8_t>(Value < 0 ? Value + 256 : Value);
}

int32_t LowWord(int32_t Value) { return Value & 0xFFFF; }

std::string& PadWithZeros(std::string& Text, int Length) {
  if (static_cast<int>(Text.size()) < Length) Text.insert(0, Length - Text.size(), '0');
  return Text;
}

std::string PaddedNumber(int Value, int Length) {
  std::string text = std::to_string(Value);
  // PadWithZeros returns a reference to this local, but the return by value copies it in time.
  return PadWithZeros(text, Length);
}

bool IsHexText(std::string_view Text) {
  if (Text.empty()) return false;
  for (char c : Text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
  return true;
}

std::string BytesToHex(const uint8_t* Bytes, size_t Count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(Count * 2);
  for (size_t i = 0; i < Count; ++i) {
    text += kDigits[Bytes[i] >> 4];
    text += kDigits[Bytes[i] & 0xF];
  }
  return text;
}

std::string TextToHex(std::string_view Text) {
  return BytesToHex(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
}

int32_t TicksSince(int32_t StartTick, int32_t Counter) {
  // Subtracted in 64 bits, because the difference of two 32-bit counters can overflow 32.
  const int64_t difference = static_cast<int64_t>(Counter) - StartTick;
  return static_cast<int32_t>(difference < 0 ? difference + 2147483647 : difference);
}

}  // namespace pentavore::SupportModule
