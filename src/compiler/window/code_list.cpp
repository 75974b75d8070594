/*
 * Turns the compiler's tables into rows and rows back into source selections. ListCompiledCode
 * appends the code and data rows first and then inserts the routine headers above the rows whose
 * address text matches. The cells and tags it writes are all that CodeListViewKeyUp has to go by
 * when a row is chosen, so the two must agree on them. The numbered links of the progress box take
 * a path of their own, through FindSourceLink, and end in SelectSource as well.
 */
#include <algorithm>
#include <cstdlib>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

// The code list: the listing of a compiled program row by row, and the way back from a row
// to the source it came from.

namespace pentavore {

namespace {

// Row tags that tell the kinds of rows apart (a code row's tag is its byte count, a data
// row's the length of its literal).
constexpr const char* kSubroutineHeaderTag = "-1";
constexpr const char* kCodeHeaderTag = "-2";
constexpr const char* kDataHeaderTag = "-3";
constexpr const char* kMainHeaderTag = "-4";
constexpr const char* kSeparatorTag = "0";
// Stands where other rows have their address. As it is no number, CodeListViewKeyUp passes over
// the search by address and looks for a routine instead.
constexpr const char* kHeaderText = "****";

// A thread start names a routine that is not in the program.
constexpr int16_t kUnknownThreadRoutine = 1050;

// Accepts an optional minus and then at least one digit: "-4" passes, while "", "-" and "4a" do
// not.
bool IsNumber(const std::string& Text) {
  if (Text.empty()) return false;
  const size_t start = Text[0] == '-' ? 1 : 0;
  return start < Text.size() && std::all_of(Text.begin() + static_cast<long>(start), Text.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
}

// Text without leading digits gives 0, so only IsNumber can tell a real 0 from no number.
int Number(const std::string& Text) { return std::atoi(Text.c_str()); }

// Puts two rows in front of Row, a blank separator and the header, so the row that stood at Row
// moves to Row + 2.
int AddHeader(ListView& List, int Row, const std::string& Title, const std::string& Line, const char* Tag) {
  List.InsertItem(Row, "", kSeparatorTag);
  const int header = List.InsertItem(Row + 1, kHeaderText, Tag);
  List.SetCell(header, "INSTRUCTION", Title);
  List.SetCell(header, "SOURCELINENO", Line);
  return header;
}

// The text must match exactly, padding included. The first match wins, so a code row comes before
// a data row that shows the same address.
int FindRowWithText(const ListView& List, const std::string& Text) {
  for (int row = 0; row < List.Count(); ++row)
    if (List.Item(row).Text() == Text) return row;
  return -1;
}

// A thread is started by pushing its routine's start address: the THR that names the
// routine becomes the PSH of its address, in the code buffer itself so that what is loaded
// and saved is the PSH.
void RewriteThreadStart(CompilerState& S, CodeEntry& Entry) {
  const int routine = Number(Entry.Op1);
  // Checked before anything is written: when the error is thrown, the entry is still the unchanged
  // THR.
  if (!IsNumber(Entry.Op1) || routine < 0 || routine >= S.SubroutineCount ||
      routine >= static_cast<int>(S.SubroutineTable.size()))
    throw SimError(kUnknownThreadRoutine, "Thread start names no subroutine of the program (" + Entry.Op1 + ")");
  const int16_t start = S.SubroutineTable[static_cast<size_t>(routine)].StartAddress;
  Entry.Op1 = "#" + std::to_string(start);
  auto& bytes = Entry.Code.Bytes;
  // The address goes in high byte first: a start of 300 (0x012C) gives bytes 1 and 44.
  bytes[1] = 0;
  bytes[2] = static_cast<uint8_t>((static_cast<uint16_t>(start) >> 8) & 0xFF);
  bytes[3] = static_cast<uint8_t>(static_cast<uint16_t>(start) & 0xFF);
  // The count is raised to take in the address bytes just written; a longer entry keeps its count.
  Entry.Code.Count = std::max<int16_t>(Entry.Code.Count, 4);
  // With the mnemonic changed, listing the same buffer again does not take "#300" for a routine
  // number.
  Entry.Mnemonic = "PSH";
}

std::string InstructionText(const CodeEntry& Entry) {
  std::string text = Entry.Mnemonic;
  if (!Entry.Op1.empty()) text += " " + Entry.Op1;
  if (!Entry.Op2.empty()) text += ", " + Entry.Op2;
  return text;
}

// An interrupt number of -1 means none. A routine with a number is shown as an interrupt handler
// even if it is marked as an exception handler too.
std::string HandlerSuffix(const SubroutineEntry& Routine) {
  if (Routine.InterruptNumber != -1) return " :INT " + std::to_string(Routine.InterruptNumber) + " HANDLER";
  if (Routine.IsExceptionHandler) return " :EXCEPTION HANDLER";
  return {};
}

}  // namespace

// Returns false when the compile is cancelled during the code rows; the rows added so far stay,
// and the sizes, data rows and routine headers are not written. It also changes the code buffer,
// since thread starts are rewritten on the way.
bool CompilerUserForm::ListCompiledCode() {
  CompilerState& s = Sim.Compiler;
  ListView& list = *CodeListView[static_cast<size_t>(std::clamp<int16_t>(
      CurrentCodeIndex, 0, static_cast<int16_t>(CodeListView.size() - 1)))];
  RichText& source = CurrentSourceBox();
  // Handling events here is what lets a cancel come through while the list is being filled, so the
  // code loop tests CancelCompile right after each pause.
  auto pause = [&] {
    Sim.Host().DoEvents();
    if (!s.FastCompile) Wait(300);
  };

  int row = list.AddItem(kHeaderText, kCodeHeaderTag);
  list.SetCell(row, "INSTRUCTION", "CODE:");
  int lastCodeRow = -1;
  const int codeCount = std::min<int>(s.CodeCount, static_cast<int>(s.CodeBuffer.size()));
  for (int i = 0; i < codeCount; ++i) {
    CodeEntry& entry = s.CodeBuffer[static_cast<size_t>(i)];
    source.SetSelection(entry.SourceOffset, entry.SourceLength);
    DisplayLineColNumbers(CurrentSourceIndex);
    // Must come before the row is written, so that its text and bytes show the PSH. It reads the
    // routine's start address, which therefore has to be settled by now.
    if (entry.Mnemonic == "THR" && !entry.Op1.empty()) RewriteThreadStart(s, entry);
    // The padded address is the key by which the headers find their row below, and the size kept
    // as the tag goes into the code size.
    row = list.AddItem(SupportModule::PaddedNumber(Number(entry.Address), 4), entry.Size);
    list.SetCell(row, "INSTRUCTION", InstructionText(entry));
    list.SetCell(row, "CODE", SupportModule::BytesToHex(entry.Code.Bytes.data(), entry.Code.View().size()));
    // LineFromChar counts lines from 0, the listing from 1.
    list.SetCell(row, "SOURCELINENO", SupportModule::PaddedNumber(source.LineFromChar(entry.SourceOffset) + 1, 5));
    list.SetCell(row, "RAWDEPENDENCY", std::to_string(entry.RawDependency));
    list.SetCell(row, "WAWDEPENDENCY", std::to_string(entry.WawDependency));
    list.SetCell(row, "RAWREFDEPENDENCY", std::to_string(entry.RawReference));
    list.SetCell(row, "WAWREFDEPENDENCY", std::to_string(entry.WawReference));
    list.SetCell(row, "COMMENTS", entry.Comment);
    list.EnsureVisible(row);
    lastCodeRow = row;
    pause();
    if (s.CancelCompile) return false;
  }

  StartAddressTextBox.SetText(std::to_string(s.ProgramStartAddress));
  // The last instruction's address plus its size (nothing listed: no code).
  const int codeSize = lastCodeRow < 0 ? 0 : Number(list.Item(lastCodeRow).Text()) + Number(list.Item(lastCodeRow).Tag);
  CodeSizeTextBox.SetText(std::to_string(codeSize));

  list.AddItem("", kSeparatorTag);
  row = list.AddItem(kHeaderText, kDataHeaderTag);
  list.SetCell(row, "INSTRUCTION", "DATA:");
  const int literalCount = std::min<int>(s.StringLiteralCount, static_cast<int>(s.StringLiteralPool.size()));
  for (int i = 0; i < literalCount; ++i) {
    const StringLiteral& literal = s.StringLiteralPool[static_cast<size_t>(i)];
    // An empty literal gets no row, though the pause still follows.
    if (!literal.Text.empty()) {
      row = list.AddItem(SupportModule::PaddedNumber(literal.Address, 4), std::to_string(literal.Length));
      list.SetCell(row, "INSTRUCTION", literal.Text);
      list.SetCell(row, "CODE", SupportModule::TextToHex(literal.Text));
      list.EnsureVisible(row);
    }
    pause();
  }

  const int routineCount = std::min<int>(s.SubroutineCount, static_cast<int>(s.SubroutineTable.size()));
  for (int i = 0; i < routineCount; ++i) {
    const SubroutineEntry& routine = s.SubroutineTable[static_cast<size_t>(i)];
    if (routine.IsInline) continue;
    // Each header pushes the rows below it down by two, so the row is looked up afresh for every
    // routine instead of being remembered from the first loop.
    const int at = FindRowWithText(list, SupportModule::PaddedNumber(routine.StartAddress, 4));
    if (at < 0) continue;
    // The source line in the header is the only link back to the routine: CodeListViewKeyUp
    // compares it with the SourceLine of the table.
    AddHeader(list, at, (routine.IsFunction ? "FUNCTION " : "SUB ") + routine.Name + HandlerSuffix(routine),
              SupportModule::PaddedNumber(routine.SourceLine, 5), kSubroutineHeaderTag);
  }
  // Inserted last, so when a routine starts at the same address, this header stands between the
  // routine's header and the instruction. Its line cell is left blank, so choosing it leads
  // nowhere.
  if (const int at = FindRowWithText(list, SupportModule::PaddedNumber(s.ProgramStartAddress, 4)); at >= 0)
    AddHeader(list, at, "MAIN PROGRAM", "", kMainHeaderTag);
  return true;
}

// ---------------------------------------------------------------------------
// From a row back to the source

void CompilerUserForm::SelectSource(int16_t Index, int32_t Start, int32_t Length) {
  if (Index < 0 || static_cast<size_t>(Index) >= SourceTextBox.size()) return;
  SourceTextBox[static_cast<size_t>(Index)]->SetSelection(Start, Length);
  DisplayLineColNumbers(Index);
}

void CompilerUserForm::CodeListViewClick() { CodeListViewKeyUp(CurrentCodeIndex); }

// Headers, separators and data rows lead nowhere; a code row leads to its instruction's
// source, a routine's header to the routine's name.
void CompilerUserForm::CodeListViewKeyUp(int16_t Index) {
  // The same index picks the code list and the source tab that belongs to it.
  if (Index < 0 || static_cast<size_t>(Index) >= CodeListView.size()) return;
  const ListView& list = *CodeListView[static_cast<size_t>(Index)];
  const int row = list.SelectedIndex();
  if (row < 0) return;
  const ListItem& item = list.Item(row);
  const std::string& line = list.Cell(row, "SOURCELINENO");
  // Data rows and the section headings never get a line number, so this one test stops them all.
  if (item.Tag == kSeparatorTag || !IsNumber(line)) return;
  const CompilerState& s = Sim.Compiler;
  bool found = false;
  int32_t start = 0, length = 0;
  if (IsNumber(item.Text())) {
    const int codeCount = std::min<int>(s.CodeCount, static_cast<int>(s.CodeBuffer.size()));
    for (int i = 0; i < codeCount && !found; ++i) {
      const CodeEntry& entry = s.CodeBuffer[static_cast<size_t>(i)];
      // Compared as numbers, because the row shows the address padded: "0012" has to meet 12.
      if (Number(entry.Address) != Number(item.Text())) continue;
      found = true;
      start = entry.SourceOffset;
      length = entry.SourceLength;
    }
  }
  // Reached by routine headers, and also by a code row whose address is no longer in the buffer.
  // If several routines share the source line, the last one in the table is taken.
  if (!found) {
    const int routineCount = std::min<int>(s.SubroutineCount, static_cast<int>(s.SubroutineTable.size()));
    for (int i = 0; i < routineCount; ++i) {
      const SubroutineEntry& routine = s.SubroutineTable[static_cast<size_t>(i)];
      if (routine.SourceLine != Number(line)) continue;
      found = true;
      start = routine.SourcePosition;
      length = static_cast<int32_t>(routine.BareName.size());
    }
  }
  if (!found) return;
  // The offsets date from the compile and would select the wrong text after an edit. The test
  // comes after the search so that rows leading nowhere raise no message.
  if (static_cast<size_t>(Index) < SourceTabs.size() && SourceTabs[static_cast<size_t>(Index)].SourceChanged) {
    Sim.ShowMessage("Source changed. Please re-compile.", MessageStyle::Exclamation);
    return;
  }
  SelectSource(Index, start, length);
}

// ---------------------------------------------------------------------------
// The "[n]" links of the progress box

// The opening bracket is looked for at the position and up to two characters before it,
// the closing one from there on over five characters; so a link of four digits or more
// is never found. Position counts from 0; the scans count characters from 1.
CompilerUserForm::SourceLink CompilerUserForm::FindSourceLink(const std::string& Text, int32_t Position) {
  SourceLink link;
  const auto length = static_cast<int32_t>(Text.size());
  auto at = [&](int32_t i) { return Text[static_cast<size_t>(i - 1)]; };
  int32_t i = Position;
  bool open = false;
  for (int tries = 0; tries < 3 && i > 0 && i < length; ++tries) {
    if (at(i) == '[') {
      open = true;
      break;
    }
    --i;
  }
  int32_t k = i;
  bool close = false;
  for (int tries = 0; tries < 5 && k > 0 && k < length; ++tries) {
    if (at(k) == ']') {
      close = true;
      break;
    }
    ++k;
  }
  if (!open || !close) return link;
  // Brackets around something other than digits give Bracketed without Valid, which
  // ProgressTextBoxMouseMove treats differently from no brackets.
  link.Bracketed = true;
  // As i counts from 1, it is also the 0-based index of the character after the bracket. In "see
  // [12] x" with position 7, i goes back to 5 and k stops at 8, so two characters from index 5 are
  // taken: "12".
  const std::string number = Text.substr(static_cast<size_t>(i), static_cast<size_t>(k - i - 1));
  link.Valid = !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (link.Valid) link.Line = std::atoi(number.c_str());
  return link;
}

void CompilerUserForm::ProgressTextBoxClick(int16_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= ProgressTextBox.size()) return;
  const RichText& progress = *ProgressTextBox[static_cast<size_t>(Index)];
  const SourceLink link = FindSourceLink(progress.Text(), progress.SelStart());
  if (!link.Valid) return;
  RichText& source = CurrentSourceBox();
  // Links count lines from 1 and LineIndex from 0. "[0]" gives -1 and is dropped by the next test.
  const int32_t lineStart = link.Line >= 1 ? source.LineIndex(link.Line - 1) : -1;
  if (lineStart < 0) return;
  if (static_cast<size_t>(CurrentSourceIndex) < SourceTabs.size() &&
      SourceTabs[static_cast<size_t>(CurrentSourceIndex)].SourceChanged) {
    Sim.ShowMessage("The source changed. Please re-compile it first.", MessageStyle::Information);
    return;
  }
  // The line as far as 79 characters, without its leading blanks (tabs stay).
  const std::string& text = source.Text();
  // On the last line no line break is found, and the minimum brings the end back to the end of the
  // text.
  const size_t end = std::min(text.find("\r\n", static_cast<size_t>(lineStart)), text.size());
  const auto read = static_cast<int32_t>(std::min<size_t>(end - static_cast<size_t>(lineStart), 79));
  int32_t blanks = 0;
  while (blanks < read && text[static_cast<size_t>(lineStart + blanks)] == ' ') ++blanks;
  // A line of 100 characters with two leading blanks has 79 read and 77 selected, from its third
  // character on. A line of blanks alone gives an empty selection.
  SelectSource(CurrentSourceIndex, lineStart + blanks, read - blanks);
  FocusSourceBox(CurrentSourceIndex);
  // Raised last, so that whatever answers the click finds the new selection in place.
  source.RaiseClick();
}

// A number in brackets shows the hand and plain text the default pointer; brackets around anything
// else leave the pointer as it was.
void CompilerUserForm::ProgressTextBoxMouseMove(int16_t Index, int32_t Position) {
  if (Index < 0 || static_cast<size_t>(Index) >= ProgressTextBox.size()) return;
  RichText& progress = *ProgressTextBox[static_cast<size_t>(Index)];
  const SourceLink link = FindSourceLink(progress.Text(), Position);
  if (link.Valid)
    progress.SetPointer(MousePointer::Hand);
  else if (!link.Bracketed)
    progress.SetPointer(MousePointer::Default);
}

}  // namespace pentavore
