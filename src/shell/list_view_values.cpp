/*
 * Reads, writes and converts cells of a value column, and finds lines in multi-line text. The
 * column's base is kept in its header's Tag, "1" for hexadecimal, which the cell functions consult
 * through IsHexColumn.
 */
#include "shell/list_view_values.h"

#include "shell/number_text.h"
#include "shell/shell_services.h"
#include "shell/sim_error.h"

namespace pentavore::SupportModule {

bool IsHexColumn(const ListView& List, const std::string& Key) {
  const int column = List.ColumnIndex(Key);
  return column >= 0 && List.ColumnHeaders()[column].Tag == "1";
}

std::string GetSelectedSubItemValue(const ListView& List, const std::string& Key) {
  if (List.SelectedIndex() < 0) return {};
  const std::string& cell = List.Cell(List.SelectedIndex(), Key);
  return IsHexColumn(List, Key) ? "h" + cell : cell;
}

bool SetSelectedSubItemValue(ListView& List, const std::string& Key, int16_t& Value, const std::string& Text) {
  int16_t parsed = 0;
  // Value and the cell change only after the text has parsed. With no row selected, Value is still
  // set and the result is true.
  if (!ParseNumber16(Text, parsed)) return false;
  Value = parsed;
  if (List.SelectedIndex() >= 0) List.SetCell(List.SelectedIndex(), Key, Int16ToText(parsed, IsHexColumn(List, Key)));
  return true;
}

void ToggleHexColumn(ShellServices& Shell, int ClickedColumn, const std::string& Key, ListView& List) {
  const int column = List.ColumnIndex(Key);
  if (column < 0 || column != ClickedColumn) return;
  const bool toHex = !IsHexColumn(List, Key);
  List.SetColumnHeader(column, toHex ? "Val(H)" : "Val(D)", toHex ? "1" : "0");
  try {
    for (int row = 0; row < List.Count(); ++row) {
      const std::string& cell = List.Item(row).SubItems[column];
      if (cell.empty()) continue;
      // The cell still holds the old base, so it is read with the opposite of toHex; empty cells
      // were skipped and stay empty.
      const int16_t value = toHex ? TextToInt16(cell, false) : TextToInt16(cell, true);
      List.SetCell(row, column, Int16ToText(value, toHex));
    }
  } catch (const SimError& error) {
    Shell.ShowMessage(error.Description, MessageStyle::Exclamation);
  }
}

int LineIndex(std::string_view Text, int Line) {
  if (Line < 0) return -1;
  size_t position = 0;
  for (int line = 0; line < Line; ++line) {
    position = Text.find('\n', position);
    if (position == std::string_view::npos) return -1;
    ++position;
  }
  return static_cast<int>(position);
}

int LineFromChar(std::string_view Text, int CharIndex) {
  int line = 0;
  const size_t end = std::min(Text.size(), static_cast<size_t>(std::max(CharIndex, 0)));
  for (size_t i = 0; i < end; ++i)
    if (Text[i] == '\n') ++line;
  return line;
}

}  // namespace pentavore::SupportModule
