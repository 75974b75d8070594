#pragma once
// Printing the text of a box as a plain listing: a bold title and the date on the first
// page, the title again at the top of every further page, and on request a line number
// before each line.

#include <functional>
#include <string>
#include <string_view>

#include "shell/platform.h"

namespace pentavore {

class ShellServices;

namespace PrintModule {

inline constexpr int kLinesPerPage = 66;
inline constexpr size_t kCharactersPerLine = 79;

// Asks for the printer and prints the text's lines (broken at CR LF). A cancelled dialog
// is silent; a printer that fails gives the notice "Print error: " and what went wrong.
void PrintTextBox(ShellServices& Shell, std::string_view Text, const std::string& Title, bool LineNumbers = false);

// The listing as it goes to the printer, dated Today; BetweenLines runs after each line
// of the text, so that a long listing leaves the window responsive.
PrintedDocument MakeListing(std::string_view Text, const std::string& Title, bool LineNumbers, CalendarDate Today,
                            const std::function<void()>& BetweenLines = {});

// ---- Printing a document laid out by its owner (the compiler's program listing) ----
// The date as listings print it: "DD/MM/YY".
std::string DateText(const CalendarDate& Today);
// Lays out a document for the chosen printer: today's date, and a step to run between
// lines so that the window stays responsive.
using DocumentMaker = std::function<PrintedDocument(const CalendarDate& Today, const std::function<void()>& Yield)>;
// Asks for the printer, lays the document out and prints it. A cancelled dialog is silent;
// an error while laying out or printing gives "Print error: " and what went wrong, and
// nothing of a document that failed while being laid out reaches the printer.
void PrintDocumentThroughDialog(ShellServices& Shell, const DocumentMaker& Make);

}  // namespace PrintModule
}  // namespace pentavore
