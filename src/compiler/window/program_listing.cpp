/*
 * Turns a ListingSource into a paged document. Make builds a local ProgramListing, adds the first
 * page and then runs the title and the section printers in a fixed order. The printers format
 * fixed-width rows and pass them to PrintListingLine, which counts lines and starts pages, while
 * PutLine appends to the last page without counting. The two share PrintLineCount and
 * PrintSection, so a section has to be made current before its first row is printed, or a page
 * break would repeat the wrong header.
 */
#include "compiler/window/program_listing.h"

#include <algorithm>
#include <cstdlib>

#include "shell/number_text.h"
#include "shell/print_module.h"

namespace pentavore {
namespace {

constexpr const char* kIndent = "     ";
constexpr size_t kSourceLineLetters = 500;
constexpr size_t kDataPiece = 20;

// A cell of Width: padded with blanks when shorter, cut when longer.
std::string Cell(const std::string& Text, size_t Width) {
  std::string cell = Text.substr(0, Width);
  cell.resize(Width, ' ');
  return cell;
}

std::string Blanks(size_t Count) { return std::string(Count, ' '); }

// Text without a leading number gives 0, so a code row with an empty line cell never gets ahead of
// lastSourceLine and prints no source.
int Number(const std::string& Text) { return std::atoi(Text.c_str()); }

// Indexed by Section, so the order must follow that enum. The column widths match the rows': for
// data, 4 address digits and 6 blanks fill the 10 places of the first column, and the 21 of the
// text come next.
const std::array<std::string, 6> kHeaders{
    "LINE " + Blanks(2) + "ADDR" + Blanks(2) + "BINARY CODE" + Blanks(5) + "INSTRUCTION" + Blanks(5) + "COMMENTS",
    "VARIABLE NAME   " + Blanks(2) + "CONTEXT             " + Blanks(2) + "TYPE    " + Blanks(2) + "SIZE  " +
        Blanks(2) + "REG " + Blanks(2) + "OFFSET",
    "VECTOR   " + Blanks(5) + "ADDRESS",
    "ADDRESS" + Blanks(3) + "DATA       " + Blanks(10) + "HEX DATA",
    "SUBROUTINE NAME     " + Blanks(5) + "ADDR" + Blanks(5) + "SIZE",
    "CLASS NAME      " + Blanks(5) + "INHERITS FROM   "};

// The interrupts by number, 1 to 6.
constexpr std::array kInterruptNames{"INPUT    ", "TIMER    ", "EXCEPTION", "SOFTWARE ", "USER1    ", "USER2    "};

}  // namespace

ProgramListing::ProgramListing(const std::function<void()>& Yield) : Yield_(Yield) {}

PrintedDocument ProgramListing::Make(const ListingSource& Source, const CalendarDate& Today,
                                     const std::function<void()>& Yield) {
  ProgramListing listing(Yield);
  listing.Document.Title = "Program " + Source.ProgramName;
  // PutLine writes to the last page, so one must exist before the title.
  listing.Document.Pages.emplace_back();
  listing.PrintTitle(Source, Today);
  listing.PrintCode(Source);
  listing.PrintSymbols(Source);
  listing.PrintVectors(Source);
  listing.PrintData(Source);
  listing.PrintSubroutines(Source);
  listing.PrintClasses(Source);
  // The document is a member of the local object, so without the move it would be copied on
  // return.
  return std::move(listing.Document);
}

void ProgramListing::PutLine(const std::string& Text, bool Bold) {
  Document.Pages.back().Lines.push_back({kIndent + Text, Bold});
}

void ProgramListing::Yield() const {
  if (Yield_) Yield_();
}

void ProgramListing::PrintListingLine(const std::string& Text, bool Bold) {
  // Lines counted 1 to 65 stay on the page and the 66th opens the next. After the break a code
  // page holds its header, the line that caused the break and 65 counted lines, 67 in all; the
  // other sections have one more for the empty line under the header.
  if (++PrintLineCount >= kLinesPerPage) {
    Document.Pages.emplace_back();
    // This header must go uncounted: the count is still at the limit here, so a counted one would
    // come back to this branch and open pages without end.
    PrintHeader(static_cast<Section>(PrintSection), false);
    PrintLineCount = 0;
  }
  PutLine(Text, Bold);
}

// Every header but the code's is followed by an empty line.
void ProgramListing::PrintHeader(Section Which, bool Counted) {
  const std::string& header = kHeaders[static_cast<size_t>(Which)];
  Counted ? PrintListingLine(header, true) : PutLine(header, true);
  if (Which == CodeSection) return;
  Counted ? PrintListingLine("", true) : PutLine("", true);
}

void ProgramListing::StartSection(Section Which, const std::string& Name) {
  // Set before the heading lines, since a page break among them already prints this section's
  // header.
  PrintSection = Which;
  PrintListingLine("");
  PrintListingLine(Name, true);
  PrintHeader(Which, true);
}

void ProgramListing::PrintTitle(const ListingSource& Source, const CalendarDate& Today) {
  // The seven title lines are not counted, so the first page holds them on top of its 65 counted
  // lines.
  PrintLineCount = 0;
  PutLine("Program " + Source.ProgramName, true);
  PutLine("", true);
  PutLine("File name    : " + Source.FileName, false);
  PutLine("Date         : " + PrintModule::DateText(Today), false);
  PutLine("Start address: " + Source.StartAddressText, false);
  PutLine("Size         : " + Source.CodeSizeText + " bytes", false);
  PutLine("", false);
}

void ProgramListing::PrintCode(const ListingSource& Source) {
  PrintSection = CodeSection;
  PrintHeader(CodeSection, true);
  std::string pendingHeader;
  bool pending = false;
  int lastSourceLine = 0;
  for (const ListingSource::CodeRow& row : Source.CodeRows) {
    // The data heading ends the code; PrintData takes the literals from their own table instead of
    // from these rows.
    if (row.Tag == -3) break;
    if (row.Tag == -1) {
      // A routine's header waits for the next code row, so that the source lines leading up to
      // that row are printed above it. A header with no code row after it is dropped.
      pendingHeader = row.Instruction;
      pending = true;
    } else if (row.Tag == -2 || row.Tag == -4) {
      PrintListingLine("");
    } else if (row.Tag > 0) {
      // The source lines up to this row's come before its code; code that an earlier line
      // made (a loop's closing jump) prints no line a second time.
      const int line = Number(row.Line);
      if (Source.InterleaveSource && line > lastSourceLine) {
        // A row may name a line past the end of the source, so the loop stops at the last line
        // there is.
        const int last = std::min<int>(line, static_cast<int>(Source.SourceLines.size()));
        for (int number = lastSourceLine + 1; number <= last; ++number) {
          const std::string& text = Source.SourceLines[static_cast<size_t>(number - 1)];
          // Empty source lines are skipped, but the numbers of the others still count them.
          if (!text.empty())
            PrintListingLine(SupportModule::PaddedNumber(number, 5) + Blanks(18) + text.substr(0, kSourceLineLetters));
          Yield();
        }
        lastSourceLine = line;
      }
      if (pending) {
        PrintListingLine("");
        PrintListingLine(Blanks(13) + pendingHeader, true);
        pending = false;
      }
      if (Number(row.Address) == Source.ProgramStartAddress) {
        PrintListingLine("");
        PrintListingLine(Blanks(13) + "-> Main program starts here", true);
      }
      // The bytes fill at least 16 places; a longer text widens its cell instead of being cut, and
      // moves the instruction to the right.
      std::string text = row.Line + Blanks(2) + row.Address + Blanks(2) + Cell(row.Bytes, std::max<size_t>(16, row.Bytes.size()));
      // A long instruction leaves no room for its comment.
      text += row.Instruction.size() < 16 ? Cell(row.Instruction, 16) + row.Comment : row.Instruction;
      PrintListingLine(text);
    }
    Yield();
  }
}

void ProgramListing::PrintSymbols(const ListingSource& Source) {
  if (Source.Symbols.empty()) return;
  StartSection(SymbolSection, "Symbol Table:");
  for (const ListingSource::SymbolRow& symbol : Source.Symbols) {
    PrintListingLine(Cell(symbol.Name, 16) + Blanks(2) + Cell(symbol.Context, 20) + Blanks(2) + Cell(symbol.Type, 8) +
                     Blanks(2) + Cell(symbol.Size, 6) + Blanks(2) + Cell(symbol.Register, 4) + Blanks(2) +
                     symbol.Address);
    Yield();
  }
}

void ProgramListing::PrintVectors(const ListingSource& Source) {
  // A vector of -1 means the interrupt has none; with six of them the whole section is left out.
  if (std::all_of(Source.Vectors.begin(), Source.Vectors.end(), [](int16_t v) { return v == -1; })) return;
  StartSection(VectorSection, "Vector Table:");
  for (size_t i = 0; i < Source.Vectors.size(); ++i) {
    if (Source.Vectors[i] == -1) continue;
    // Index 0 is interrupt 1, so a table of -1, 40 and four more -1 prints one row, TIMER with 40.
    PrintListingLine(std::string(kInterruptNames[i]) + Blanks(5) + std::to_string(Source.Vectors[i]));
    Yield();
  }
}

// Each literal in pieces of 20 characters, each at its own address. A literal prints the
// characters it has, even when its recorded length says more.
void ProgramListing::PrintData(const ListingSource& Source) {
  if (Source.Literals.empty()) return;
  StartSection(DataSection, "Data:");
  for (const StringLiteral& literal : Source.Literals) {
    // Also keeps back() below from being called on an empty string.
    if (literal.Text.empty()) continue;
    std::string characters = literal.Text;
    if (characters.back() == '\0') characters.pop_back();
    // The recorded length counts one more than the characters to print. The subtraction is held at
    // 0 before the cast, as a negative number would become a huge size.
    size_t remaining = std::min<size_t>(static_cast<size_t>(std::max(literal.Length - 1, 0)), characters.size());
    size_t offset = 0;
    for (;;) {
      const std::string address = SupportModule::PaddedNumber(literal.Address + static_cast<int>(offset), 4) + Blanks(6);
      // Exactly 20 characters still fit the last piece, so no empty row follows them. A text of 45
      // at address 100 gives rows at 100 and 120 with 20 characters each and one at 140 with 5.
      if (remaining < kDataPiece + 1) {
        const std::string piece = characters.substr(offset, remaining);
        // The 21 places are a full piece and its blank, which lines the hex column up with the
        // rows above.
        PrintListingLine(address + Cell(piece, 21) + SupportModule::TextToHex(piece));
        break;
      }
      const std::string piece = characters.substr(offset, kDataPiece);
      PrintListingLine(address + piece + " " + SupportModule::TextToHex(piece));
      offset += kDataPiece;
      remaining -= kDataPiece;
    }
    Yield();
  }
}

void ProgramListing::PrintSubroutines(const ListingSource& Source) {
  if (Source.Subroutines.empty()) return;
  StartSection(RoutineSection, "Subroutines:");
  for (const ListingSource::RoutineRow& routine : Source.Subroutines) {
    PrintListingLine(Cell(routine.Name, 20) + Blanks(5) + SupportModule::PaddedNumber(routine.StartAddress, 4) +
                     Blanks(5) + SupportModule::PaddedNumber(routine.Size, 4));
    Yield();
  }
}

void ProgramListing::PrintClasses(const ListingSource& Source) {
  if (Source.Classes.empty()) return;
  StartSection(ClassSection, "Classes:");
  // A class without a base leaves the second column empty.
  for (const ListingSource::ClassRow& entry : Source.Classes)
    PrintListingLine(Cell(entry.Name, 16) + Blanks(5) + (entry.HasBase ? Cell(entry.BaseName, 16) : std::string()));
}

}  // namespace pentavore
