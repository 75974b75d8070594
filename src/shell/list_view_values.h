#pragma once
// Value columns of list views (registers, stack, process control blocks) that switch
// between decimal ("Val(D)") and hexadecimal ("Val(H)"), and multi-line text queries.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/controls.h"

namespace pentavore {

class ShellServices;

namespace SupportModule {

bool IsHexColumn(const ListView& List, const std::string& Key);

// The selected row's cell in the keyed column; "h" and the digits for a hexadecimal column.
std::string GetSelectedSubItemValue(const ListView& List, const std::string& Key);

// Parses Text and writes it into the selected row's cell, in the column's base. False (and
// nothing written) when Text is not a number.
bool SetSelectedSubItemValue(ListView& List, const std::string& Key, int16_t& Value, const std::string& Text);

// Switches the keyed column between decimal and hexadecimal when its header was clicked.
void ToggleHexColumn(ShellServices& Shell, int ClickedColumn, const std::string& Key, ListView& List);

// Character index of the first character of a line, and the line holding a character.
int LineIndex(std::string_view Text, int Line);
int LineFromChar(std::string_view Text, int CharIndex);

}  // namespace SupportModule
}  // namespace pentavore
