#pragma once
// Printing the text of a box as a plain listing: a bold title and the date on the first
// page, the title again at the top of every further page, and on request a line number
// before each line.

#include <functional>
#include <string>
#include <string_view>

#include "shell/platform.h"

namespace pentavore {

class Simulator;

namespace PrintModule {

inline constexpr int kLinesPerPage = 66;
inline constexpr size_t kCharactersPerLine = 79;

// Asks for the printer and prints the text's lines (broken at CR LF). A cancelled dialog
// is silent; a printer that fails gives the notice "Print error: " and what went wrong.
void PrintTextBox(Simulator& Sim, std::string_view Text, const std::string& Title, bool LineNumbers = false);

// The listing as it goes to the printer, dated Today; BetweenLines runs after each line
// of the text, so that a long listing leaves the window responsive.
PrintedDocument MakeListing(std::string_view Text, const std::string& Title, bool LineNumbers, CalendarDate Today,
                            const std::function<void()>& BetweenLines = {});

}  // namespace PrintModule
}  // namespace pentavore
