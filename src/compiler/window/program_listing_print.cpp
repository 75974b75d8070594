/*
 * Copies what the listing needs out of the window, the symbol table window and the compiler's
 * tables into a ListingSource, then gives the print dialog a callback that lays it out with
 * ProgramListing::Make. Counts and indexes read from the compiler are brought into range before
 * they reach a table. Printing the source skips all this and passes the box's text on with a
 * heading.
 */
#include <algorithm>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/program_listing.h"
#include "compiler/window/symbol_table_form.h"
#include "shell/print_module.h"

// The compiler window's two PRINT... buttons: the listing of the compiled program, taken
// from the current tab's code list and the compiler's tables, and the current source.

namespace pentavore {
namespace {

// The lines of a box's text, broken at CR LF.
std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = Text.find("\r\n", start);
    // At the last line end is npos, and the huge count makes substr take the rest. A text ending
    // in CR LF therefore gives a final empty line, and an empty text gives one empty line.
    lines.push_back(Text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

}  // namespace

void CompilerUserForm::PrintCodeCommandClick() {
  const CompilerState& s = Sim.Compiler;
  ListingSource source;
  // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
  // Without a tab the names stay empty and no source is interleaved.
  const SourceTab* tab = static_cast<size_t>(CurrentSourceIndex) < SourceTabs.size()
                             ? &SourceTabs[static_cast<size_t>(CurrentSourceIndex)]
                             : nullptr;
  if (tab) {
    source.ProgramName = tab->SavedProgramName;
    source.FileName = tab->FileName;
  }
  source.StartAddressText = StartAddressTextBox.Text();
  source.CodeSizeText = CodeSizeTextBox.Text();
  source.ProgramStartAddress = s.ProgramStartAddress;

  // The clamp needs at least one code list to exist.
  const ListView& code = *CodeListView[static_cast<size_t>(
      std::clamp<int16_t>(CurrentCodeIndex, 0, static_cast<int16_t>(CodeListView.size() - 1)))];
  for (int row = 0; row < code.Count(); ++row)
    source.CodeRows.push_back({std::atoi(code.Item(row).Tag.c_str()), code.Cell(row, "SOURCELINENO"),
                               code.Item(row).Text(), code.Cell(row, "CODE"), code.Cell(row, "INSTRUCTION"),
                               code.Cell(row, "COMMENTS")});
  // Ticked, the source goes between the code rows, unless it changed since the code was made.
  source.InterleaveSource = IncludeSrcCheck.Ticked() && tab && !tab->SourceChanged;
  if (source.InterleaveSource) source.SourceLines = LinesOf(CurrentSourceBox().Text());

  const ListView& symbols = Sim.SymbolTableWindow().SymbolTableListView;
  for (int row = 0; row < symbols.Count(); ++row)
    source.Symbols.push_back({symbols.Item(row).Text(), symbols.Cell(row, "CONTEXT"), symbols.Cell(row, "TYPE"),
                              symbols.Cell(row, "SIZE"), symbols.Cell(row, "REGISTER"), symbols.Cell(row, "ADDRESS")});
  std::copy_n(s.CompiledVectorTable.begin(), std::min(source.Vectors.size(), s.CompiledVectorTable.size()),
              source.Vectors.begin());
  // A negative count becomes 0 before the cast and a large one stops at the pool's size, so the
  // copied range stays inside the pool.
  const auto literals = std::clamp<size_t>(static_cast<size_t>(std::max<int16_t>(s.StringLiteralCount, 0)), 0,
                                           s.StringLiteralPool.size());
  source.Literals.assign(s.StringLiteralPool.begin(), s.StringLiteralPool.begin() + static_cast<long>(literals));
  const auto routines = std::min(static_cast<size_t>(std::max<int16_t>(s.SubroutineCount, 0)), s.SubroutineTable.size());
  for (size_t i = 0; i < routines; ++i) {
    const SubroutineEntry& routine = s.SubroutineTable[i];
    // Inline routines are left out. EndAddress is counted as part of the routine, so 100 to 109
    // gives a size of 10.
    if (!routine.IsInline)
      source.Subroutines.push_back({routine.Name, routine.StartAddress, routine.EndAddress - routine.StartAddress + 1});
  }
  // ClassCount serves as the index of the last class: 2 copies entries 0 to 2. The test in the
  // loop makes a negative value copy nothing.
  const auto classes = std::min(static_cast<size_t>(s.ClassCount + 1), s.ClassTable.size());
  for (size_t i = 0; s.ClassCount >= 0 && i < classes; ++i) {
    const ClassEntry& entry = s.ClassTable[i];
    // A base index outside the table is treated as no base.
    const bool hasBase = entry.BaseClass >= 0 && static_cast<size_t>(entry.BaseClass) < s.ClassTable.size();
    source.Classes.push_back({entry.Name, hasBase ? s.ClassTable[static_cast<size_t>(entry.BaseClass)].Name : "", hasBase});
  }

  // The source is captured by reference, so the callback must run before this method returns.
  PrintModule::PrintDocumentThroughDialog(Sim, [&source](const CalendarDate& today, const std::function<void()>& yield) {
    return ProgramListing::Make(source, today, yield);
  });
}

void CompilerUserForm::PrintSrcCommandClick() {
  if (static_cast<size_t>(CurrentSourceIndex) >= SourceTabs.size()) return;
  const SourceTab& tab = SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
  PrintModule::PrintTextBox(Sim, CurrentSourceBox().Text(),
                            "Program: " + tab.SavedProgramName + "  File name: " + tab.FileName, true);
}

}  // namespace pentavore
