#pragma once
// Small tests on the operand texts the compiler writes ("#5", "R05", "SP", "45", "@R05",
// "@45"), shared by code selection, the operation emitters and the explanations.

#include <cstdint>
#include <string>
#include <string_view>

namespace pentavore::SupportModule {

// The literal operand for a value: "#" and the number.
std::string ImmediateOperand(int64_t Value);
// "#" and a number.
bool IsImmediateOperand(std::string_view Text);
// "R" (upper case only) and its digits, or a text beginning with PC, SR or SP.
bool IsRegisterOperand(std::string_view Text);
// The whole text is a number: a direct data address.
bool IsNumericOperand(std::string_view Text);

}  // namespace pentavore::SupportModule
