#include "shell/print_module.h"

#include "shell/number_text.h"
#include "shell/shell_services.h"

namespace pentavore::PrintModule {
namespace {

constexpr std::string_view kIndent = "     ";

std::string TwoDigits(int value) { return SupportModule::PaddedNumber(value % 100, 2); }

// The first Count characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, size_t count) {
  size_t end = 0;
  for (size_t taken = 0; end < text.size() && taken < count; ++taken) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

// Writes the lines of a listing onto pages. The first page opens with the title and the
// date; when a page holds its lines, the next one opens with the title alone. A page is
// only begun when a line is there to go on it.
class Listing {
 public:
  explicit Listing(const std::string& title) : PrintTitle(title) { Document.Title = title; }

  void PrintLine(std::string_view text, bool bold = false) {
    if (PageLineCount == kLinesPerPage) StartPage();
    Page().Lines.push_back({std::string(kIndent) + std::string(text), bold});
    ++PageLineCount;
  }

  void PrintHeader(const CalendarDate& today) {
    PrintTitleLines();
    PrintLine("Date: " + DateText(today), true);
    PrintLine("");
    // The header does not count towards the first page's lines.
    PageLineCount = 0;
  }

  PrintedDocument Document;

 private:
  PrintedPage& Page() {
    if (Document.Pages.empty()) Document.Pages.emplace_back();
    return Document.Pages.back();
  }

  void PrintTitleLines() {
    PrintLine(PrintTitle, true);
    Page().Lines.push_back({"", true});
    Page().Lines.push_back({"", true});
  }

  void StartPage() {
    Document.Pages.emplace_back();
    PageLineCount = 0;
    PrintTitleLines();
    PageLineCount = 0;
  }

  std::string PrintTitle;
  int PageLineCount = 0;
};

}  // namespace

PrintedDocument MakeListing(std::string_view Text, const std::string& Title, bool LineNumbers, CalendarDate Today,
                            const std::function<void()>& BetweenLines) {
  Listing listing(Title);
  listing.PrintHeader(Today);
  // A box holds one line more than it has line breaks, so even an empty box prints one.
  int number = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = Text.find("\r\n", start);
    const std::string_view line = FirstCharacters(Text.substr(start, end - start), kCharactersPerLine);
    ++number;
    listing.PrintLine(LineNumbers ? SupportModule::PaddedNumber(number, 4) + "    " + std::string(line)
                                  : std::string(line));
    if (BetweenLines) BetweenLines();
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return std::move(listing.Document);
}

void PrintTextBox(ShellServices& Shell, std::string_view Text, const std::string& Title, bool LineNumbers) {
  // Events run between the lines may change the box, so the listing is made of a copy.
  const std::string text(Text);
  PrintDocumentThroughDialog(Shell, [&](const CalendarDate& today, const std::function<void()>& yield) {
    return MakeListing(text, Title, LineNumbers, today, yield);
  });
}

std::string DateText(const CalendarDate& Today) {
  return TwoDigits(Today.Day) + "/" + TwoDigits(Today.Month) + "/" + TwoDigits(Today.Year);
}

void PrintDocumentThroughDialog(ShellServices& Shell, const DocumentMaker& Make) {
  Platform& host = Shell.Host();
  Shell.ToggleStayOnTopWindows();
  const bool chosen = host.ShowPrintDialog();
  Shell.ToggleStayOnTopWindows();
  if (!chosen) return;

  host.SetMousePointer(MousePointer::Hourglass);
  std::string failure;
  try {
    const PrintedDocument document = Make(host.Today(), [&host] { host.DoEvents(); });
    failure = host.PrintDocument(document);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  host.SetMousePointer(MousePointer::Default);
  if (!failure.empty()) Shell.ShowMessage("Print error: " + failure, MessageStyle::Exclamation);
}

}  // namespace pentavore::PrintModule
