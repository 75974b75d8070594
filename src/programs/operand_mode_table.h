#pragma once
// Which operands the instruction dialog offers for each operand-format class: a mask of
// the sixteen addressing-mode options (source value, source register, destination value,
// destination register, four each, "1" allowed) and whether each side may take a value
// or a register. Some classes also offer PC, SR and SP in the register lists.

#include <array>
#include <cstdint>
#include <string_view>

namespace pentavore {

struct OperandModeChoices {
  std::string_view Mask;
  bool SourceValue;
  bool SourceRegister;
  bool DestinationValue;
  bool DestinationRegister;
  bool SpecialSourceRegisters;
  bool SpecialDestinationRegisters;
};

inline constexpr int kOperandModeClasses = 23;

// By format class, 0 to 22.
inline constexpr std::array<OperandModeChoices, kOperandModeClasses> OperandModeTable{{
    {"0000100000001000", false, true, false, true, false, false},    // 0
    {"0100000000001000", true, false, false, true, false, false},    // 1
    {"0100100000001000", true, true, false, true, false, false},     // 2
    {"0000000000000000", false, false, false, false, false, false},  // 3
    {"0100000000000000", true, false, false, false, false, false},   // 4
    {"0101111100000000", true, true, false, false, false, false},    // 5
    {"0000100000000000", false, true, false, false, false, false},   // 6
    {"0101000000001000", true, false, false, true, false, false},    // 7
    {"0100100001000000", true, true, true, false, false, false},     // 8
    {"1000100001100010", true, true, true, true, false, false},      // 9
    {"0110001000001000", true, true, false, true, false, false},     // 10
    {"1000100000001000", true, true, false, true, false, false},     // 11
    {"1000100000001000", true, true, false, true, true, true},       // 12
    {"0110001001100010", true, true, true, true, false, false},      // 13
    {"1000100000000000", true, true, false, false, false, false},    // 14
    {"1110101001000000", true, true, true, false, false, false},     // 15
    {"0100000001001000", true, false, true, true, false, false},     // 16
    {"0100000001001000", true, false, true, true, false, false},     // 17
    {"0100000010000000", true, false, true, false, false, false},    // 18
    {"1000100000000000", true, true, false, false, true, false},     // 19
    {"0000100000000000", false, true, false, false, true, false},    // 20
    {"0100100001000000", true, true, true, false, false, false},     // 21
    {"1000100010001000", true, true, true, true, false, false},      // 22
}};

// The choices of a class; nothing for a class outside the table.
inline const OperandModeChoices* OperandModesOf(int16_t FormatClass) {
  return FormatClass >= 0 && FormatClass < kOperandModeClasses ? &OperandModeTable[FormatClass] : nullptr;
}

}  // namespace pentavore
