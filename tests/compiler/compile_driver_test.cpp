// COMPILE as a person uses it: the progress box, the code list, the links back to the
// source and the buttons the outcome leaves.

#include <gtest/gtest.h>

#include <functional>

#include "compiler/window/binary_code_form.h"
#include "compiler_fixture.h"
#include "shell/platform.h"

namespace pentavore::testing {
namespace {

// The note without its line break. Checks that need the break add "\r\n" themselves, and the first
// test below looks for the note as a run of its own.
const std::string kNote =
    "*** NOTE: Click on numbers in brackets to highlight corresponding source lines in source editor.";

// Drives a whole compilation through the window's own entry point and then reads what it left in
// the boxes, the code list and the buttons. Actions meant for the middle of a compilation are
// hooked to changes of a control, so they run inside the compiler's own call, at a known point.
class CompileDriver : public CompilerFixture {
 protected:
  // These references are bound once, when the fixture is built, to the first code list and to the
  // boxes current at that moment. They don't follow a later change of tab; no test here makes one.
  ListView& Code = *Window.CodeListView[0];
  RichText& SourceBox = Window.CurrentSourceBox();
  RichText& ProgressBox = Window.CurrentProgressBox();

  // True means that the compilation ran to its end and left code that can be loaded. The tests
  // below get false for a compile error and for a cancel, but also for a run without code
  // generation, where nothing failed.
  bool CompileNow(const std::string& source) {
    SourceBox.SetText(source);
    return Window.CompileCurrentSource();
  }
  // The run of the progress box that holds Text.
  TextRun RunWith(const std::string& text) const {
    // Searches from the last run back, so the newest text wins when a phrase occurs twice. The
    // phrase must lie within one run: text split by a change of format isn't found. A miss is
    // recorded as a failure and an empty run comes back, so the caller's later checks still
    // execute.
    const auto& runs = ProgressBox.Runs();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
      if (run->Text.find(text) != std::string::npos) return *run;
    ADD_FAILURE() << "no run holds " << text;
    return {};
  }
  // An empty key reads the row's own text, which is the address column; any other key names one of
  // the row's cells. The result has one entry per row, blank ones included, so an index into it is
  // also a row number.
  std::vector<std::string> Column(const std::string& key) const {
    std::vector<std::string> cells;
    for (int row = 0; row < Code.Count(); ++row) cells.push_back(key.empty() ? Code.Item(row).Text() : Code.Cell(row, key));
    return cells;
  }
  // Runs Action once, the first time Control changes with When true: what a person does
  // while the compilation yields.
  void OnceWhen(Control& control, std::function<bool()> when, std::function<void()> action) {
    // The flag is set before the action runs, because the action may change the same control and
    // so enter this handler again. Once it is set, the condition isn't evaluated any more.
    control.Subscribe([when, action, done = false](Control&, Change) mutable {
      if (done || !when()) return;
      done = true;
      action();
    });
  }
  void PressCancel() { Window.CancelCommandButton.RaiseClick(); }
  std::string Selected() const { return SourceBox.SelText(); }
};

TEST_F(CompileDriver, ASuccessfulCompileListsTheCodeAndEnablesTheLoad) {
  ASSERT_TRUE(CompileNow("PROGRAM P\r\nVAR A INTEGER\r\nEND"));
  EXPECT_EQ(SourceBox.Text(), "PROGRAM P\r\nVAR A INTEGER\r\nEND\r\n");  // a final line break added
  EXPECT_EQ(CountInProgress("Displaying generated code\r\n"), 1u);
  EXPECT_EQ(CountInProgress("Display completed...\r\n\r\n"), 1u);
  // The box may end in a run that is just a line break; the note is then the run before it.
  const TextRun note = ProgressBox.Runs().back().Text == "\r\n" ? ProgressBox.Runs()[ProgressBox.Runs().size() - 2]
                                                                 : ProgressBox.Runs().back();
  EXPECT_EQ(note.Text, kNote);
  EXPECT_EQ(note.Colour, 0xFF0000u);
  EXPECT_TRUE(note.Bold && note.Italic);

  // The comparisons of whole columns below don't stop the test when they fail, so this one does,
  // before row 3 is read by its index.
  ASSERT_GE(Code.Count(), 6);
  // Six rows: the code header, a separator, the main program's header, the halt at address 0, a
  // separator and the data header. Headers show "****" in place of an address, separators show
  // nothing.
  EXPECT_EQ(Column(""), (std::vector<std::string>{"****", "", "****", "0000", "", "****"}));
  EXPECT_EQ(Column("INSTRUCTION"), (std::vector<std::string>{"CODE:", "", "MAIN PROGRAM", "HLT", "", "DATA:"}));
  EXPECT_EQ(Code.Item(3).Tag, "1");
  // The halt belongs to END, which stands on the third line; the number is padded to five digits.
  EXPECT_EQ(Code.Cell(3, "SOURCELINENO"), "00003");
  EXPECT_EQ(Code.Cell(3, "COMMENTS"), "Stop simulation");
  EXPECT_EQ(Window.StartAddressTextBox.Text(), "0");
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), "1");

  for (const Button* on : {&Window.TransferCommandButton, &Window.ShowCodeCommand, &Window.SaveCodeCommand,
                           &Window.PrintCodeCommand, &Window.SymbolTableCommand, &Window.ASTCommand})
    EXPECT_TRUE(on->Enabled()) << on->Name();
  for (const Button* off : {&Window.CancelCommandButton, &Window.SubDetailsCommand, &Window.ClassMapCommand})
    EXPECT_FALSE(off->Enabled()) << off->Name();
  EXPECT_TRUE(Cpu0.TransferCommandButton.Enabled());
  EXPECT_EQ(Sim.BinaryCodeWindow().Caption(), "Binary Code for P");
  EXPECT_EQ(Sim.BinaryCodeWindow().CodeSizeText.Text(), "1");
  EXPECT_TRUE(Window.SourceTabs[0].Compiled);
  EXPECT_FALSE(Window.SourceTabs[0].SourceChanged);
  EXPECT_FALSE(Window.CompilingSourceCode);
}

TEST_F(CompileDriver, ShortSourcesAndSourcesEndingInABreakAreCompiledUnchanged) {
  // The first test gets a line break added to its last line; these three must not. "X" has no
  // break either, but is too short to be given one. The result of the compilation is ignored,
  // since the first two texts aren't programs.
  for (const std::string source : {"", "X", "PROGRAM P\r\nEND\r\n"}) {
    SourceBox.SetText(source);
    Window.CompileCurrentSource();
    EXPECT_EQ(SourceBox.Text(), source);
  }
}

TEST_F(CompileDriver, AFailedCompileLinksItsErrorToTheSourceLine) {
  EXPECT_FALSE(CompileNow("PROGRAM P\r\n   VAR B ARRAY(0) BYTE\r\nEND\r\n"));
  const std::string error = "Error: 1312 Array size must be a positive integer > 0 ";
  // The error's text ends in a blank of its own, so the link follows it directly. Matching all of
  // it as one string also proves the order: outcome, error, link, empty line, note.
  EXPECT_EQ(CountInProgress("Compile failed...\r\n" + error + "[2] \r\n\r\n" + kNote), 1u);
  const TextRun failed = RunWith("Compile failed...");
  EXPECT_EQ(failed.Colour, 0x0000FFu);
  EXPECT_TRUE(failed.Bold);
  const TextRun link = RunWith("[2]");
  EXPECT_EQ(link.Text, "[2]");
  EXPECT_EQ(link.Colour, 0xFFFFFFu);
  EXPECT_EQ(link.BackColour, 0x0000FF);
  for (const Button* off : {&Window.SymbolTableCommand, &Window.ASTCommand, &Window.TransferCommandButton,
                            &Window.CancelCommandButton, &Window.SubDetailsCommand})
    EXPECT_FALSE(off->Enabled()) << off->Name();
  EXPECT_EQ(Window.SourceTabs[0].SavedSymbolCount, 0);

  // A click just after "[" selects the line without its leading blanks.
  ProgressBox.SetSelection(static_cast<int32_t>(ProgressBox.Text().find("[2]") + 1));
  ProgressBox.RaiseClick();
  EXPECT_EQ(Selected(), "VAR B ARRAY(0) BYTE");
  EXPECT_EQ(Window.LineNoTextBox.Text(), "2");
}

TEST_F(CompileDriver, AnErrorBeforeTheFirstTokenLiesOnLineOne) {
  // Two empty lines hold no token, so there is no token whose line could be reported.
  EXPECT_FALSE(CompileNow("\r\n\r\n"));
  EXPECT_EQ(CountInProgress("Error: 1096 "), 1u);
  EXPECT_EQ(CountInProgress("[1] \r\n\r\n"), 1u);
}

TEST_F(CompileDriver, WithoutCodeGenerationOnlyTheTraceAndTheNoteAreWritten) {
  Window.GenCodeCheck.SetValue(0);
  EXPECT_FALSE(CompileNow("PROGRAM P\r\nVAR A INTEGER\r\nEND\r\n"));
  EXPECT_EQ(CountInProgress("Displaying generated code"), 0u);
  // Takes exactly the note's length plus two characters from the end, so nothing may follow the
  // note but its line break.
  EXPECT_EQ(Progress().substr(Progress().size() - kNote.size() - 2), kNote + "\r\n");
  EXPECT_EQ(Code.Count(), 0);
  EXPECT_FALSE(Window.TransferCommandButton.Enabled());
  EXPECT_FALSE(Window.PrintCodeCommand.Enabled());
}

TEST_F(CompileDriver, ACancelWhileTokenizingListsNothing) {
  // The heading of the first pass is itself a change of the box, so the cancel comes at the start
  // of tokenizing. The second pass must then never write its heading.
  OnceWhen(ProgressBox, [&] { return CountInProgress("Pass 1") == 1; }, [&] { PressCancel(); });
  EXPECT_FALSE(CompileNow("PROGRAM P\r\nVAR A INTEGER\r\nEND\r\n"));
  EXPECT_EQ(CountInProgress("User cancelled compilation...\r\n\r\n" + kNote), 1u);
  EXPECT_EQ(CountInProgress("Pass 2"), 0u);
  EXPECT_EQ(Code.Count(), 0);
  EXPECT_FALSE(Window.TransferCommandButton.Enabled());
}

TEST_F(CompileDriver, ACancelWhileListingKeepsTheRowsListedSoFar) {
  // The full listing of this program has a separator and the MAIN PROGRAM header between these two
  // rows. At the second row they aren't there yet: an instruction is listed first, and what
  // belongs above it is put in afterwards. A cancel at this point therefore leaves the instruction
  // without its header.
  OnceWhen(Code, [&] { return Code.Count() == 2; }, [&] { PressCancel(); });
  EXPECT_FALSE(CompileNow("PROGRAM P\r\nVAR A INTEGER\r\nEND\r\n"));
  EXPECT_EQ(Column(""), (std::vector<std::string>{"****", "0000"}));
  EXPECT_EQ(CountInProgress("Displaying generated code\r\nUser cancelled compilation...\r\n\r\n"), 1u);
  EXPECT_FALSE(Window.TransferCommandButton.Enabled());
}

TEST_F(CompileDriver, ACompileRequestedWhileOneRunsIsRefused) {
  std::vector<bool> nested;
  // The inner request runs inside the outer compilation's write to the box and must return false
  // at once. Keeping the results in a list also proves that it was made exactly once. The single
  // note shows that the refused request wrote none.
  OnceWhen(ProgressBox, [&] { return CountInProgress("Pass 1") == 1; },
           [&] { nested.push_back(Window.CompileCurrentSource()); });
  EXPECT_TRUE(CompileNow("PROGRAM P\r\nEND\r\n"));
  EXPECT_EQ(nested, std::vector<bool>{false});
  EXPECT_EQ(CountInProgress(kNote), 1u);
}

// ---------------------------------------------------------------------------
// The code list from the compiler's tables

class CodeList : public CompileDriver {
 protected:
  // A program whose main part starts a thread (routine 1) and whose routine 0 handles
  // interrupt 2, with one literal.
  void MakeProgram() {
    // The tables are filled by hand, and their offsets are positions in this text, each line break
    // counting as two characters. The lines start at 0, 11, 28, 37, 54, 63 and 76, so TICK is at
    // 11 + 4 = 15 and WORK at 37 + 4 = 41. Any change to the text moves them all.
    SourceBox.SetText("PROGRAM T\r\nSUB TICK INTR 2\r\nEND SUB\r\nSUB WORK THREAD\r\nEND SUB\r\nTHREAD WORK\r\nEND\r\n");
    auto code = [&](int i, int address, const std::string& mnemonic, const std::string& op1, int16_t offset,
                    std::vector<uint8_t> bytes) {
      CodeEntry& e = S.CodeBuffer[static_cast<size_t>(i)];
      e = CodeEntry{};
      e.Address = std::to_string(address);
      e.Size = std::to_string(bytes.size());
      e.Mnemonic = mnemonic;
      e.Op1 = op1;
      e.SourceOffset = offset;
      e.SourceLength = 3;
      for (size_t b = 0; b < bytes.size(); ++b) e.Code.Bytes[b] = bytes[b];
      e.Code.Count = static_cast<int16_t>(bytes.size());
    };
    // Addresses add up the sizes before them: 0, 1, 2, and 6 after the four bytes of the thread
    // start. The total is 7.
    code(0, 0, "RET", "", 11, {0x30});
    code(1, 1, "RET", "", 37, {0x30});
    // The operand names a routine by its index in the table. The second byte is 7 so that the test
    // can see the listing rewrite it.
    code(2, 2, "THR", "1", 63, {0x11, 0x07, 0x00, 0x01});
    code(3, 6, "HLT", "", 76, {0x00});
    S.CodeCount = 4;
    S.ProgramStartAddress = 2;
    auto routine = [&](int i, const std::string& name, int16_t start, int16_t line, int16_t position) {
      SubroutineEntry& r = S.SubroutineTable[static_cast<size_t>(i)];
      r = SubroutineEntry{};
      r.Name = name + "/0";
      r.BareName = name;
      r.StartAddress = r.EndAddress = start;
      r.SourceLine = line;
      r.SourcePosition = position;
    };
    routine(0, "TICK", 0, 2, 15);
    S.SubroutineTable[0].InterruptNumber = 2;
    routine(1, "WORK", 1, 4, 41);
    S.SubroutineTable[1].IsThread = true;
    // Shares its start address with WORK, so a header for it would show up if inline routines
    // weren't left out.
    routine(2, "QUICK", 1, 9, 0);
    S.SubroutineTable[2].IsInline = true;
    S.SubroutineCount = 3;
    S.StringLiteralPool.assign(1, StringLiteral{});
    S.StringLiteralPool[0].Address = 6;
    S.StringLiteralPool[0].Text = std::string("OK") + '\0';
    S.StringLiteralPool[0].Length = 3;
    S.StringLiteralCount = 1;
    Window.SourceTabs[0].SourceChanged = false;  // as compiled
  }
  // Returns the number of rows when no row matches. "Less than the count" thus means found, and
  // "equal to the count" means absent.
  int RowOf(const std::string& instruction) const {
    const auto cells = Column("INSTRUCTION");
    return static_cast<int>(std::find(cells.begin(), cells.end(), instruction) - cells.begin());
  }
};

TEST_F(CodeList, RowsHeadersAndTheThreadStartAsTheyAreListed) {
  MakeProgram();
  ASSERT_TRUE(Window.ListCompiledCode());
  // The row numbers used further down come from this order: 2 is TICK's header, 8 the main
  // program's, 9 the thread start, 12 the data header and 13 the literal.
  EXPECT_EQ(Column("INSTRUCTION"),
            (std::vector<std::string>{"CODE:", "", "SUB TICK/0 :INT 2 HANDLER", "RET", "", "SUB WORK/0", "RET", "",
                                      "MAIN PROGRAM", "PSH #1", "HLT", "", "DATA:", std::string("OK") + '\0'}));
  EXPECT_EQ(Column("")[2], "****");
  EXPECT_EQ(Code.Item(2).Tag, "-1");
  EXPECT_EQ(Code.Cell(2, "SOURCELINENO"), "00002");
  EXPECT_EQ(Code.Item(8).Tag, "-4");
  EXPECT_EQ(Code.Item(12).Tag, "-3");
  // The thread start pushes its routine's address, in the code buffer too.
  EXPECT_EQ(Code.Cell(9, "CODE"), "11000001");
  EXPECT_EQ(S.CodeBuffer[2].Mnemonic, "PSH");
  EXPECT_EQ(S.CodeBuffer[2].Op1, "#1");
  EXPECT_EQ(Code.Cell(9, "SOURCELINENO"), "00006");
  // The literal: its characters and its NUL.
  EXPECT_EQ(Code.Item(13).Text(), "0006");
  EXPECT_EQ(Code.Cell(13, "CODE"), "4F4B00");
  EXPECT_EQ(Code.Item(13).Tag, "3");
  EXPECT_EQ(Window.StartAddressTextBox.Text(), "2");
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), "7");
  EXPECT_EQ(RowOf("SUB QUICK/0"), Code.Count());  // inline routines have no header
}

TEST_F(CodeList, AnExceptionHandlerAndAFunctionAreNamedSo) {
  MakeProgram();
  // The interrupt number is taken away as well, so that the routine is an exception handler and
  // nothing else. WORK keeps its thread flag, and the function flag still decides its header.
  S.SubroutineTable[0].InterruptNumber = -1;
  S.SubroutineTable[0].IsExceptionHandler = true;
  S.SubroutineTable[1].IsFunction = true;
  ASSERT_TRUE(Window.ListCompiledCode());
  EXPECT_LT(RowOf("SUB TICK/0 :EXCEPTION HANDLER"), Code.Count());
  EXPECT_LT(RowOf("FUNCTION WORK/0"), Code.Count());
}

TEST_F(CodeList, AThreadStartNamingNoRoutineIsACompileError) {
  MakeProgram();
  // The table holds routines 0 to 2, so 7 names none.
  S.CodeBuffer[2].Op1 = "7";
  const SimError error = ErrorOf([&] { Window.ListCompiledCode(); });
  EXPECT_GE(error.Number, 1000);
  EXPECT_NE(error.Description.find("Thread"), std::string::npos);
}

TEST_F(CompileDriver, AThreadStartNamingNoRoutineFailsTheCompileWithItsLine) {
  // The code header is the listing's first row: the entry after it is made a bad thread start.
  OnceWhen(Code, [&] { return Code.Count() == 1; }, [&] {
    // The program has a single instruction, entry 0. It is changed after the header row is listed
    // and before the listing reads the entry. The error is thus raised during the listing, and the
    // compilation must report it like any other compile error, not as an unexpected one.
    S.CodeBuffer[0].Mnemonic = "THR";
    S.CodeBuffer[0].Op1 = "7";
  });
  EXPECT_FALSE(CompileNow("PROGRAM P\r\nEND\r\n"));
  EXPECT_EQ(CountInProgress("Compile failed...\r\nError: 1050 "), 1u);
  EXPECT_EQ(CountInProgress("Compiler encountered an unexpected error"), 0u);
  EXPECT_FALSE(Window.TransferCommandButton.Enabled());
}

TEST_F(CodeList, ARowLeadsToItsSourceUnlessTheSourceChanged) {
  MakeProgram();
  ASSERT_TRUE(Window.ListCompiledCode());
  Code.SetSelectedIndex(2);  // TICK's header: the routine's name
  Code.RaiseClick();
  EXPECT_EQ(Selected(), "TICK");
  // Releasing a key on a row does what a click does. The halt's entry has offset 76 and length 3,
  // which is the word END.
  Code.SetSelectedIndex(RowOf("HLT"));
  Code.KeyUpEvent(40);
  EXPECT_EQ(SourceBox.SelStart(), 76);
  EXPECT_EQ(SourceBox.SelLength(), 3);
  // The caret is put back to 0 before each row, so a row that did lead somewhere would show.
  for (const int ignored : {0, 1, 8, 12, 13}) {  // headers, separators and data lead nowhere
    SourceBox.SetSelection(0);
    Code.SetSelectedIndex(ignored);
    Code.RaiseClick();
    EXPECT_EQ(SourceBox.SelStart(), 0) << ignored;
  }
  // Row 2 led to TICK at 15 above. Now it brings the notice, and the caret stays at 0, where the
  // loop left it.
  Window.SourceTabs[0].SourceChanged = true;
  Code.SetSelectedIndex(2);
  Code.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Source changed. Please re-compile.", MessageStyle::Exclamation}));
  EXPECT_EQ(SourceBox.SelStart(), 0);
}

// ---------------------------------------------------------------------------
// The progress box's links

TEST(SourceLinks, ALinkIsFoundFromJustInsideItsOpeningBracket) {
  // The brackets open at 3, 13 and 24. Positions 4 to 6 find 123, but 7, after the last digit,
  // doesn't. At 14 the number has four digits and isn't taken as bracketed at all; at 25 the
  // brackets are recognised but hold no number.
  const std::string text = "ab [123] \r\nx [1234] \r\ny [AB] \r\n";
  struct Case {
    int32_t position;
    bool bracketed, valid;
  };
  // "[" is the 4th character: the caret just after it is at position 4.
  const std::vector<Case> cases = {{4, true, true},   {5, true, true},   {6, true, true},   {7, false, false},
                                   {8, false, false}, {3, false, false}, {14, false, false}, {25, true, false}};
  for (const Case& c : cases) {
    const auto link = CompilerUserForm::FindSourceLink(text, c.position);
    EXPECT_EQ(link.Bracketed, c.bracketed) << c.position;
    EXPECT_EQ(link.Valid, c.valid) << c.position;
    if (c.valid) EXPECT_EQ(link.Line, 123);
  }
}

TEST_F(CompileDriver, LinksPastTheSourceOrToAChangedSourceMoveNothing) {
  SourceBox.SetText("PROGRAM P\r\nEND\r\n");
  ProgressBox.SetText("see [9] \r\nsee [2] \r\n");
  ProgressBox.SetSelection(5);
  ProgressBox.RaiseClick();
  EXPECT_EQ(SourceBox.SelLength(), 0);
  EXPECT_TRUE(Platform.Boxes.empty());
  Window.SourceTabs[0].SourceChanged = true;
  ProgressBox.SetSelection(15);
  ProgressBox.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"The source changed. Please re-compile it first.", MessageStyle::Information}));
  EXPECT_EQ(SourceBox.SelLength(), 0);
}

TEST_F(CompileDriver, TheMouseTurnsIntoAHandOverALink) {
  ProgressBox.SetText("see [12] and [x] \r\n");
  ProgressBox.MouseMove(5);
  EXPECT_EQ(ProgressBox.Pointer(), MousePointer::Hand);
  // This move must come after the one that set the hand: only then can "stays" be told from "is
  // reset".
  ProgressBox.MouseMove(14);  // "[x]": both brackets, no number: the pointer stays
  EXPECT_EQ(ProgressBox.Pointer(), MousePointer::Hand);
  ProgressBox.MouseMove(1);
  EXPECT_EQ(ProgressBox.Pointer(), MousePointer::Default);
}

}  // namespace
}  // namespace pentavore::testing
