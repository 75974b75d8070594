#pragma once
// Reading and writing the 16-bit numbers of the simulated machine as text:
// decimal, or "H" followed by hexadecimal digits, as students type them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pentavore::SupportModule {

// Text without the blanks around it.
std::string_view TrimBlanks(std::string_view Text);

// An optional sign and decimal digits, nothing else: true with its value, false for any
// other text. A number outside 16 bits raises the overflow fault.
bool ReadWholeNumber16(std::string_view Text, int16_t& Value);
// The same test with blanks around allowed, and without reading the value.
bool IsWholeNumber(std::string_view Text);

// Whether Text is a number in decimal or in the "H" notation. On true, Value holds it and
// Normalised the text as typed (decimal) or "H" with upper-case digits. A number that does
// not fit 16 bits raises the overflow fault.
bool ParseNumber16(std::string_view Text, int16_t& Value, std::string* Normalised = nullptr);

// True when every character is a hexadecimal digit (an empty text counts as true);
// Normalised then receives "H" and the digits in upper case.
bool NormaliseHexDigits(std::string_view Text, std::string* Normalised = nullptr);

// The leading number of Text, decimal or (IsHex) bare hexadecimal digits; 0 when there is none.
int16_t TextToInt16(std::string_view Text, bool IsHex);

// Decimal text, or the hexadecimal digits of the 16-bit pattern without prefix (-1 is FFFF).
std::string Int16ToText(int16_t Value, bool AsHex);

int16_t SignExtend16(int32_t Value);
int16_t SignExtend8(uint8_t Value);
uint8_t Int16ToByte(int16_t Value);
int32_t LowWord(int32_t Value);

// Prefixes "0" until Text has Length characters; a longer text stays as it is.
std::string& PadWithZeros(std::string& Text, int Length);
std::string PaddedNumber(int Value, int Length);

// True when Text is not empty and holds only 0-9 and A-F (upper case).
bool IsHexText(std::string_view Text);

// Two upper-case hexadecimal digits per character code.
std::string TextToHex(std::string_view Text);
std::string BytesToHex(const uint8_t* Bytes, size_t Count);

// Ticks elapsed on the up-time counter since StartTick, across the counter's wrap.
int32_t TicksSince(int32_t StartTick, int32_t Counter);

}  // namespace pentavore::SupportModule
