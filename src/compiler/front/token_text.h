#pragma once
// Small tests on token texts that the tokenizer and the statement compilers share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pentavore::SupportModule {

std::string UpperCase(std::string_view Text);
// Whether Text equals Keyword upper-cased (token texts of words are upper case already).
bool EqualsUpper(std::string_view Text, std::string_view Keyword);
// The value of a number as a token holds it: decimal digits with an optional exponent
// ("12", "1E3"); none for any other text.
std::optional<double> NumericTokenValue(std::string_view Text);
// Decimal digits and nothing else: how the language writes a number.
bool IsDecimalDigits(std::string_view Text);
// A whole number taken to the nearest integer, halves to the even one, kept inside 16 bits.
int16_t RoundedToInt16(double Value);

}  // namespace pentavore::SupportModule
