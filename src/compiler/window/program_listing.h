#pragma once
// The printed listing of a compiled program: a title block, the code with its addresses,
// bytes, instructions and comments (the numbered source lines between them on request),
// then the symbols, the interrupt vectors, the data, the subroutines and the classes. Each
// section has a bold column header, printed again at the top of every new page.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compiler/front/compiler_tables.h"
#include "shell/platform.h"
#include "shell/printed_document.h"

namespace pentavore {

// What the listing prints, copied from the compiler window and the compiler's tables when
// PRINT... is pressed, so that events run while it is laid out cannot change it.
struct ListingSource {
  std::string ProgramName, FileName, StartAddressText, CodeSizeText;
  int16_t ProgramStartAddress = 0;
  // A row of the code list: its tag tells headers (-1 routine, -2 code, -3 data, -4 main),
  // separators (0) and code rows (above 0) apart.
  struct CodeRow {
    int Tag = 0;
    std::string Line, Address, Bytes, Instruction, Comment;
  };
  std::vector<CodeRow> CodeRows;
  // The source lines printed between the code rows; none when they are not interleaved.
  std::vector<std::string> SourceLines;
  bool InterleaveSource = false;
  struct SymbolRow {
    std::string Name, Context, Type, Size, Register, Address;
  };
  std::vector<SymbolRow> Symbols;
  std::array<int16_t, 6> Vectors{-1, -1, -1, -1, -1, -1};
  std::vector<StringLiteral> Literals;
  struct RoutineRow {
    std::string Name;
    int StartAddress = 0, Size = 0;
  };
  std::vector<RoutineRow> Subroutines;
  struct ClassRow {
    std::string Name, BaseName;
    bool HasBase = false;
  };
  std::vector<ClassRow> Classes;
};

class ProgramListing {
 public:
  static constexpr int kLinesPerPage = 66;
  enum Section : int16_t { CodeSection, SymbolSection, VectorSection, DataSection, RoutineSection, ClassSection };

  // Lays the listing out, dated Today; Yield runs after each row, source line, symbol,
  // vector, literal and subroutine.
  static PrintedDocument Make(const ListingSource& Source, const CalendarDate& Today,
                              const std::function<void()>& Yield = {});

  // Listing lines counted on the current page, and the section whose header a new page repeats.
  int16_t PrintLineCount = 0;
  int16_t PrintSection = CodeSection;
  // Prints one listing line (after five blanks). The 66th counted line of a page starts a
  // new one, which opens with the section's header and then takes this line uncounted.
  void PrintListingLine(const std::string& Text, bool Bold = false);

 private:
  explicit ProgramListing(const std::function<void()>& Yield);
  void PrintTitle(const ListingSource& Source, const CalendarDate& Today);
  void PrintCode(const ListingSource& Source);
  void PrintSymbols(const ListingSource& Source);
  void PrintVectors(const ListingSource& Source);
  void PrintData(const ListingSource& Source);
  void PrintSubroutines(const ListingSource& Source);
  void PrintClasses(const ListingSource& Source);
  // An empty line, then the section's name and its header in bold.
  void StartSection(Section Which, const std::string& Name);
  void PrintHeader(Section Which, bool Counted);
  // A line on the page as it is, uncounted.
  void PutLine(const std::string& Text, bool Bold);
  void Yield() const;

  PrintedDocument Document;
  std::function<void()> Yield_;
};

}  // namespace pentavore
