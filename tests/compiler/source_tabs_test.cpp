// Opening, closing and switching source tabs, and NEW, CLEAR and CLOSE.

#include <gtest/gtest.h>

#include "source_tab_fixture.h"

namespace pentavore::testing {
namespace {

// Ground for the tab tests, built on the fact that a tab is a slot: its source box, progress box,
// code list, symbol list and saved compile state share one index. OpenThree fills three slots with
// contents that differ by name, so any part left behind or mixed up when tabs close or switch
// shows up as the wrong name. Strip positions count from 1 and slots from 0, so position 2 is slot
// 1.
class SourceTabs : public SourceTabFixture {
 protected:
  // Three compiled tabs: FIRST (the window's own "NoName"), SECOND and THIRD, each with its
  // text, progress, a listed code row, its symbol rows, an undo entry and its flags. The
  // third is current.
  void OpenThree() {
    const char* names[] = {"FIRST", "SECOND", "THIRD"};
    for (int slot = 0; slot < 3; ++slot) {
      const std::string name = names[slot];
      // Slot 0 is the tab the window starts with, so it is compiled in place and keeps the caption
      // "NoName". The other two are opened under a path.
      if (slot > 0) Window.OpenSourceTab("C:\\work\\" + name + ".txt", "", false);
      ASSERT_EQ(CompileTab(Program(name)).Number, 0) << Progress();
      ListView& code = *Window.CodeListView[static_cast<size_t>(slot)];
      // Overwrites columns 1 to 8 of the first row with texts such as "SECOND3", so that a row
      // copied with a column missing or from another tab is noticed.
      for (int column = 1; column < 9; ++column) code.SetCell(0, column, name + std::to_string(column));
      Tab(slot).UndoBuffer.push_back({4, 0, 1, name});
      // The count is a field of its own beside the vector, so both have to be set for the entry to
      // be seen.
      Tab(slot).UndoCount = 1;
      // Without this, CLOSE would ask whether to save, and the tests that use OpenThree have no
      // answer prepared.
      Tab(slot).ModifiedSinceSave = false;
    }
  }
  // Joins the first row's tag and cells into one string, so a whole row can be compared before and
  // after a close.
  std::string CodeCells(int slot) const {
    const ListItem& row = Window.CodeListView[static_cast<size_t>(slot)]->Item(0);
    std::string cells = row.Tag;
    for (const std::string& cell : row.SubItems) cells += "|" + cell;
    return cells;
  }
};

TEST_F(SourceTabs, TheWindowStartsWithOneUntitledTabOfRecoveryNumberZero) {
  EXPECT_EQ(Window.SourceTabs.size(), 1u);
  EXPECT_TRUE(Tab(0).InUse);
  EXPECT_TRUE(Tab(0).IsUntitled);
  EXPECT_EQ(Tab(0).RecoveryNumber, 0);
  EXPECT_EQ(Window.OpenCounter, 1);
  // The map goes from strip position to slot. Positions start at 1, so entry 0 is a filler of -1.
  EXPECT_EQ(Window.TabSlotMap, (std::vector<int16_t>{-1, 0}));
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"NoName"});
  EXPECT_EQ(Captions(Window.TabStrip2), std::vector<std::string>{"NoName"});

  Window.NewCommand.RaiseClick();
  Window.OpenSourceTab("C:\\work\\demo.txt", "PROGRAM DEMO\r\nEND", false);
  EXPECT_EQ(Current(), 2);
  // NEW took number 1, so the opened file gets 2. The numbers run on from OpenCounter, which stood
  // at 1 after the first tab took 0.
  EXPECT_EQ(Tab(2).RecoveryNumber, 2);
  EXPECT_EQ(Tab(2).TabIndex, 3);
  EXPECT_EQ(Window.TabSlotMap, (std::vector<int16_t>{-1, 0, 1, 2}));
  EXPECT_EQ(Captions(Window.TabStrip1), (std::vector<std::string>{"NoName", "NoName", "demo.txt"}));
  EXPECT_EQ(Captions(Window.TabStrip2), Captions(Window.TabStrip1));
  // The opened tab shows its own boxes, and starts unmodified.
  EXPECT_EQ(Window.CurrentSourceBox().Text(), "PROGRAM DEMO\r\nEND");
  EXPECT_TRUE(Window.SourceTextBox[2]->Visible());
  EXPECT_FALSE(Window.SourceTextBox[0]->Visible());
  EXPECT_TRUE(Window.CodeListView[2]->Visible());
  EXPECT_FALSE(Tab(2).ModifiedSinceSave);
  EXPECT_FALSE(Tab(2).SourceChanged);
  EXPECT_NE(Window.FindControl("ProgressTextBox", 2), nullptr);
}

// Slot 0 is not removed when its tab closes. The second tab's contents move into it, and the last
// slot's controls go. Everything the second tab had must come along, from formats and undo entries
// to symbols and program name.
TEST_F(SourceTabs, ClosingTheFirstOfThreeBringsTheSecondIntoSlotZeroWholly) {
  OpenThree();
  const std::string secondText = Window.SourceTextBox[1]->Text();
  const std::string secondProgress = Window.ProgressTextBox[1]->Text();
  const std::string secondCode = CodeCells(1);
  // The symbol window shows the current tab's rows, so SECOND has to be selected before they can
  // be noted. The click on position 1 below then makes FIRST current again for the close.
  ClickSourceTab(2);
  const std::vector<std::string> secondSymbols = SymbolRows();
  const int16_t ownList = Tab(0).SymbolListIndex;
  ClickSourceTab(1);
  Window.CloseCommand.RaiseClick();

  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(Window.SourceTabs.size(), 2u);
  EXPECT_EQ(Tab(0).FileName, "C:\\work\\SECOND.txt");
  EXPECT_FALSE(Tab(0).IsUntitled);
  EXPECT_EQ(Tab(0).TabIndex, 1);
  // The slot keeps its own symbol list and only the rows are taken over, so the index is the one
  // noted before the close.
  EXPECT_EQ(Tab(0).SymbolListIndex, ownList);
  ASSERT_EQ(Tab(0).UndoCount, 1);
  EXPECT_EQ(Tab(0).UndoBuffer[0].Text, "SECOND");
  EXPECT_EQ(Window.CurrentSourceBox().Text(), secondText);
  EXPECT_EQ(Window.CurrentProgressBox().Text(), secondProgress);
  EXPECT_EQ(Window.CurrentProgressBox().CharFormat(0).Bold, true);  // the formats came along
  EXPECT_EQ(CodeCells(0), secondCode);
  EXPECT_EQ(SymbolRows(), secondSymbols);
  EXPECT_EQ(S.ProgramName, "SECOND");
  // The size box belongs to the window and not to a slot, so it has to be refreshed from the tab
  // that is now shown.
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), std::to_string(Tab(0).CodeSize));
  EXPECT_EQ(Captions(Window.TabStrip1), (std::vector<std::string>{"SECOND.txt", "THIRD.txt"}));
  EXPECT_EQ(Captions(Window.TabStrip2), Captions(Window.TabStrip1));
  // The last slot's controls are gone.
  EXPECT_EQ(Window.SourceTextBox.size(), 2u);
  EXPECT_EQ(Window.FindControl("SourceTextBox", 2), nullptr);
  EXPECT_EQ(Window.FindControl("CodeListView", 2), nullptr);
}

// Position counts from 1, as on the strip, and Current is the slot expected to be shown
// afterwards, counted from 0.
struct CloseCase {
  int Position;  // of the tab closed
  int16_t Current;
  const char* Program;
  std::vector<std::string> Captions;
};

// GoogleTest finds this by its name and argument types and prints it for a failing case, instead
// of the struct's raw bytes.
void PrintTo(const CloseCase& c, std::ostream* out) { *out << "closing tab " << c.Position; }

class ClosingOneOfThree : public SourceTabs, public ::testing::WithParamInterface<CloseCase> {};

// The first's right neighbour moves into its slot; any other's left neighbour is shown.
// Either way the tab shown has its own program, and the others keep theirs.
TEST_P(ClosingOneOfThree, ShowsItsNeighbourWithItsOwnProgram) {
  const CloseCase& c = GetParam();
  OpenThree();
  ClickSourceTab(c.Position);
  Window.CloseCommand.RaiseClick();
  EXPECT_EQ(Current(), c.Current);
  EXPECT_EQ(Window.CurrentCodeIndex, c.Current);
  EXPECT_EQ(S.ProgramName, c.Program);
  EXPECT_EQ(Captions(Window.TabStrip1), c.Captions);
  EXPECT_EQ(Captions(Window.TabStrip2), c.Captions);
  EXPECT_TRUE(Window.TabStrip1.Tabs()[static_cast<size_t>(c.Current)].Highlighted);
  EXPECT_TRUE(Window.SourceTextBox[static_cast<size_t>(c.Current)]->Visible());
  // The tabs left are numbered again without a gap, whichever was closed.
  for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(Tab(slot).TabIndex, slot + 1);
  // Two tabs remain, so the other slot is 1 minus the current one: for slot 0 it is slot 1,
  // clicked at position 2.
  const int other = 1 - c.Current;
  ClickSourceTab(other + 1);
  EXPECT_EQ(S.ProgramName, Tab(other).SavedProgramName);
  EXPECT_EQ(Window.CurrentSourceBox().Text(), Program(Tab(other).SavedProgramName));
  // Going there and back shows that leaving a tab stores its program state and does not let the
  // neighbour's overwrite it.
  ClickSourceTab(c.Current + 1);
  EXPECT_EQ(S.ProgramName, c.Program);
}

// Closing position 1 moves SECOND into slot 0. Closing position 2 shows FIRST, its left neighbour,
// in slot 0. Closing position 3 shows SECOND in slot 1. FIRST has the caption "NoName" because it
// was compiled but not given a file.
INSTANTIATE_TEST_SUITE_P(SourceTabs, ClosingOneOfThree,
                         ::testing::Values(CloseCase{1, 0, "SECOND", {"SECOND.txt", "THIRD.txt"}},
                                           CloseCase{2, 0, "FIRST", {"NoName", "THIRD.txt"}},
                                           CloseCase{3, 1, "SECOND", {"NoName", "SECOND.txt"}}),
                         [](const auto& info) { return "Tab" + std::to_string(info.param.Position); });

// The window keeps slot 0 and its controls even with no source open, so code that indexes the
// current slot still finds them. InUse tells this empty state from a real untitled tab, which has
// the same name and caption.
TEST_F(SourceTabs, ClosingTheOnlyTabLeavesAnEmptyReadOnlyNoNameTab) {
  ASSERT_EQ(CompileTab(Program("ONLY")).Number, 0);
  Window.AutoSaveCheck.SetValue(1);
  // CLEAR marks the tab modified, which is why the close below asks and needs the answer No.
  Window.ClearCommand.RaiseClick();
  Platform.ScriptAnswer(Answer::No);
  Window.CloseCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text, "Save NoName?");
  EXPECT_EQ(Platform.LastNotice().Style, 3 + 64);

  EXPECT_FALSE(Tab(0).InUse);
  EXPECT_EQ(Tab(0).FileName, "NoName");
  EXPECT_TRUE(Window.SourceTextBox[0]->Locked());
  EXPECT_EQ(Window.SourceTextBox[0]->Text(), "");
  EXPECT_EQ(Window.ProgressTextBox[0]->Text(), "");
  EXPECT_EQ(Window.CodeListView[0]->Count(), 0);
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"NoName"});
  EXPECT_FALSE(Window.TabStrip1.Tabs()[0].Highlighted);
  for (const Button* off : {&Window.CompileCommandButton, &Window.RunCommandButton, &Window.TransferCommandButton,
                            &Window.SymbolTableCommand, &Window.ASTCommand, &Window.SubDetailsCommand,
                            &Window.ClassMapCommand, &Window.SaveCommandButton, &Window.PrintSrcCommand,
                            &Window.PrintCodeCommand, &Window.SaveCodeCommand, &Window.ShowCodeCommand})
    EXPECT_FALSE(off->Enabled()) << off->Name();
  EXPECT_TRUE(Window.NewCommand.Enabled());
  EXPECT_TRUE(Window.LoadCommandButton.Enabled());
  // With no tab in use there is nothing to back up, so the timer stops although the check box is
  // still ticked. NEW starts it again below.
  EXPECT_FALSE(Window.FileBackupTimer.Running());
  EXPECT_TRUE(SymbolRows().empty());
  EXPECT_EQ(Window.SymTableListView.count(Tab(0).SymbolListIndex), 0u);

  // CLOSE on the empty window does nothing; NEW takes slot 0 again.
  Window.CloseCommand.RaiseClick();
  Window.NewCommand.RaiseClick();
  EXPECT_TRUE(Tab(0).InUse);
  EXPECT_EQ(Window.SourceTabs.size(), 1u);
  EXPECT_FALSE(Window.SourceTextBox[0]->Locked());
  // The slot is used again but the recovery number is not: 0 went to the closed tab, so this one
  // gets 1.
  EXPECT_EQ(Tab(0).RecoveryNumber, 1);
  EXPECT_TRUE(Window.FileBackupTimer.Running());
}

// Three closes take the three ways through the question: Cancel, Yes followed by a cancelled
// dialog, and No. Just the last one closes the tab, and its text is given up.
TEST_F(SourceTabs, CloseAsksToSaveAModifiedTab) {
  Window.CurrentSourceBox().Type("PROGRAM P");
  ASSERT_TRUE(Tab(0).ModifiedSinceSave);
  Platform.ScriptAnswer(Answer::Cancel);
  Window.CloseCommand.RaiseClick();
  EXPECT_TRUE(Tab(0).InUse);
  EXPECT_TRUE(Tab(0).ModifiedSinceSave);
  // Yes closes only a tab whose file was written: a cancelled save keeps it open.
  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptSaveDialog(std::nullopt);
  Window.CloseCommand.RaiseClick();
  EXPECT_TRUE(Tab(0).InUse);
  EXPECT_TRUE(Tab(0).ModifiedSinceSave);
  Platform.ScriptAnswer(Answer::No);
  Window.CloseCommand.RaiseClick();
  EXPECT_FALSE(Tab(0).InUse);
  // One question for each close. The cancelled save dialog adds no message of its own.
  EXPECT_EQ(Platform.Boxes.size(), 3u);
}

TEST_F(SourceTabs, ClickingTheSelectedTabChangesAndSavesNothing) {
  ASSERT_EQ(CompileTab(Program("KEPT")).Number, 0);
  Window.NewCommand.RaiseClick();
  ClickSourceTab(1);
  // A marker that exists in the simulator alone. Reloading the tab would turn it back into "KEPT",
  // and saving the tab would put "CHANGED" into SavedProgramName, so either kind of needless work
  // is caught.
  S.ProgramName = "CHANGED";
  ClickSourceTab(1);
  ClickCodeTab(1);
  EXPECT_EQ(S.ProgramName, "CHANGED");
  EXPECT_EQ(Tab(0).SavedProgramName, "KEPT");
}

TEST_F(SourceTabs, EitherStripShowsTheSameTabInBoth) {
  Window.Show();
  Window.NewCommand.RaiseClick();
  Window.NewCommand.RaiseClick();
  // Forgets the focus changes made while the tabs were opened, so that the check below sees just
  // those of the click.
  Platform.Focused.clear();
  // After two NEWs the third tab is current, so this click on the code strip is a real switch and
  // must carry the source strip and boxes with it.
  ClickCodeTab(1);
  EXPECT_EQ(Platform.Focused, std::vector<std::string>{"CompilerUserForm.SourceTextBox"});
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(Window.CurrentCodeIndex, 0);
  EXPECT_TRUE(Window.TabStrip1.Tabs()[0].Highlighted);
  EXPECT_TRUE(Window.CodeListView[0]->Visible());
  EXPECT_FALSE(Window.CodeListView[2]->Visible());
  ClickSourceTab(2);
  EXPECT_EQ(Window.CurrentCodeIndex, 1);
  EXPECT_TRUE(Window.TabStrip2.Tabs()[1].Highlighted);
}

TEST_F(SourceTabs, ClearEmptiesTheBoxAndMarksOnlyAnEditableTabChanged) {
  Window.CurrentSourceBox().Type("PROGRAM P");
  EXPECT_TRUE(Window.CompileCommandButton.Enabled());
  EXPECT_TRUE(Window.SaveCommandButton.Enabled());
  // Typing has already set both flags. They are reset so that the checks below prove CLEAR sets
  // them itself.
  Tab(0).SourceChanged = Tab(0).ModifiedSinceSave = false;
  Window.ClearCommand.RaiseClick();
  EXPECT_EQ(Window.CurrentSourceBox().Text(), "");
  EXPECT_TRUE(Tab(0).SourceChanged);
  EXPECT_TRUE(Tab(0).ModifiedSinceSave);
  EXPECT_FALSE(Window.CompileCommandButton.Enabled());
  EXPECT_FALSE(Window.SaveCommandButton.Enabled());

  // A disassembly's tab is read-only: CLEAR empties it but marks nothing, and no key
  // changes its text.
  Window.OpenSourceTab("prog.bin", "Dissasembled code - No source is available!", false, true, true);
  Window.CurrentSourceBox().Type("x");
  EXPECT_EQ(Window.CurrentSourceBox().Text(), "Dissasembled code - No source is available!");
  EXPECT_FALSE(Window.CompileCommandButton.Enabled());
  Window.ClearCommand.RaiseClick();
  EXPECT_EQ(Window.CurrentSourceBox().Text(), "");
  // The flags stay down although the text is gone, so closing this tab would have no modified
  // source to ask about.
  EXPECT_FALSE(Tab(1).SourceChanged);
  EXPECT_FALSE(Tab(1).ModifiedSinceSave);
}

TEST_F(SourceTabs, TheCaretsLineAndColumnAreShownAndKeptWithTheTab) {
  RichText& box = Window.CurrentSourceBox();
  box.Type("PROGRAM P\rVAR A");
  Window.DisplayLineColNumbers(0);
  EXPECT_EQ(Window.LineNoTextBox.Text(), "2");
  EXPECT_EQ(Window.ColumnNoTextBox.Text(), "6");
  EXPECT_EQ(Tab(0).CaretLine, 1);
  EXPECT_EQ(Tab(0).CaretPosition, 16);
  EXPECT_EQ(CompilerUserForm::GetShortFileName("C:\\work\\demo.txt"), "demo.txt");
  EXPECT_EQ(CompilerUserForm::GetShortFileName("C:demo.txt"), "demo.txt");
  EXPECT_EQ(CompilerUserForm::GetShortFileName("/home/ann/demo.txt"), "demo.txt");
  EXPECT_EQ(CompilerUserForm::GetShortFileName("NoName"), "NoName");
}

}  // namespace
}  // namespace pentavore::testing
