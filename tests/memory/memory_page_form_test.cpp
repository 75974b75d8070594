// The data memory window's debug control and "Initialise Data" frame, used as a person
// uses them.

#include <gtest/gtest.h>

#include "data_memory_fixture.h"

namespace pentavore {
namespace {

// Every test starts with the window shown and works through its controls. The list gives each
// 256-byte page 33 rows, a header and then 32 rows of eight bytes, so offset o of page p lies in
// row p * 33 + 1 + o / 8. Page 1, offset 16 is 33 + 1 + 2 = 36, the row used below.
class MemoryPageFormTest : public DataMemoryFixture {
 protected:
  MemoryPageFormTest() { Window->Show(); }
  // Clicks list row Index (0-based), as a person does.
  void ClickRow(int Index) {
    // RaiseClick names no row, so the selection has to be set before it.
    Window->MemoryPageListView.SetSelectedIndex(Index);
    Window->MemoryPageListView.RaiseClick();
  }
  // Boxes beyond the end of Texts keep what they had. There are eight, so Texts may hold no more.
  void TypeBytes(const std::vector<std::string>& Texts) {
    for (size_t i = 0; i < Texts.size(); ++i) Window->MemDataTextBox[i].SetText(Texts[i]);
  }
  std::string Cell(int Index, int Byte) { return List().Cell(Index, "BYTE" + std::to_string(Byte)); }
};

TEST_F(MemoryPageFormTest, ClickingARowLoadsItIntoTheDebugControl) {
  // Offset 17 is the second byte of the row that starts at 16, hence box 1 below. The watch mask
  // goes by page and row within the page: 16 / 8 = 2.
  Memory().WriteMemoryByte(1, 17, 0xAB);
  Memory().SetWatchMask(1, 2, 0b101);
  Platform.Boxes.clear();
  ClickRow(36);  // page 1, offset 16
  EXPECT_EQ(Window->MemDataTextBox[1].Text(), "AB");
  EXPECT_EQ(Window->MemDataTextBox[0].Text(), "00");
  EXPECT_TRUE(Window->MemByteCheckBox[0].Ticked());
  EXPECT_FALSE(Window->MemByteCheckBox[1].Ticked());
  EXPECT_TRUE(Window->MemByteCheckBox[2].Ticked());
  EXPECT_EQ(Window->PageAddrLocCombo.List(),
            (std::vector<std::string>{"16", "17", "18", "19", "20", "21", "22", "23"}));
  EXPECT_EQ(Window->PageAddrLocCombo.Text(), "16");
  // Loading the boxes set no watch.
  EXPECT_EQ(Memory().WatchMask(1, 2), 0b101);
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(MemoryPageFormTest, AHeaderRowIsNoMemoryLocation) {
  TypeBytes({"11"});
  // Row 33 is the header of page 1. The typed 11 has to survive the click, which shows that a
  // header loads nothing into the boxes.
  ClickRow(33);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Please first select a valid memory location to update", 64}));
  EXPECT_EQ(Window->MemDataTextBox[0].Text(), "11");
  Window->UpdateValCommandClick();
  EXPECT_EQ(Platform.Boxes.size(), 2u);
  Window->UpdateCommandClick();  // the debug control does nothing on a header
  EXPECT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Cell(34, 0), "00");
}

TEST_F(MemoryPageFormTest, UpdateStoresTheEightBoxesIntoTheSelectedRow) {
  ClickRow(36);
  Memory().SetWatchMask(1, 2, 1);  // a watched row is stored like any other
  // An apostrophe stands for the ASCII code of the character after it ('A is 41, '~ is 7E).
  // Otherwise one or two hex digits of either case count, so f becomes 0F.
  TypeBytes({"'A", "ff", "f", "00", "7F", "'~", "10", "0"});
  Window->UpdateCommandClick();
  EXPECT_EQ(Cell(36, 0), "41");
  EXPECT_EQ(Cell(36, 1), "FF");
  EXPECT_EQ(Cell(36, 2), "0F");
  EXPECT_EQ(Cell(36, 5), "7E");
  // Bytes without a printable character show as a dot, 7F among them; 7E is the last ASCII code
  // that shows as itself.
  EXPECT_EQ(List().Cell(36, "DATASTRING"), "A....~..");
  EXPECT_EQ(Memory().PeekByte(1, 16), 0x41);
}

TEST_F(MemoryPageFormTest, AnInvalidBoxStopsTheUpdateBeforeAnyByteIsStored) {
  ClickRow(36);
  // In turn: a letter that is no hex digit, an apostrophe with nothing after it, an empty box,
  // three digits, and two characters after the apostrophe. The first two boxes are valid, so
  // storing box by box would leave 11 in the row.
  for (const std::string& bad : {"G1", "'", "", "123", "'AB"}) {
    TypeBytes({"11", "22", bad});
    Window->UpdateCommandClick();
    EXPECT_EQ(Platform.LastNotice(), (Notice{"Please enter hex numbers and/or ASCII characters", 48})) << bad;
    EXPECT_EQ(Cell(36, 0), "00") << bad;
  }
}

TEST_F(MemoryPageFormTest, ResetSetsTheRowToZero) {
  ClickRow(36);
  TypeBytes({"1", "2", "3", "4", "5", "6", "7", "8"});
  Window->UpdateCommandClick();
  Window->ResetValsCommandClick();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Window->MemDataTextBox[i].Text(), "00");
    EXPECT_EQ(Cell(36, i), "00");
  }
}

TEST_F(MemoryPageFormTest, WatchBoxesSetTheRowsMaskAndCheckMark) {
  ClickRow(36);
  Window->MemByteCheckBox[3].SetValue(1);
  Window->MemByteCheckBox[0].SetValue(1);
  // Bit n stands for byte n, so bytes 3 and 0 give 8 + 1 = 9. The tag holds the mask in decimal.
  EXPECT_EQ(List().Item(36).Tag, "9");
  EXPECT_TRUE(List().Item(36).Checked);
  EXPECT_EQ(Memory().WatchMask(1, 2), 9);
  Window->MemByteCheckBox[3].SetValue(0);
  // Byte 0 is still watched, so the mask is 1 and the mark stays until that bit goes too.
  EXPECT_TRUE(List().Item(36).Checked);
  Window->MemByteCheckBox[0].SetValue(0);
  EXPECT_EQ(List().Item(36).Tag, "0");
  EXPECT_FALSE(List().Item(36).Checked);

  // A tick in the list itself is taken back.
  Window->MemoryPageListView.SetChecked(37, true);
  Window->MemoryPageListViewItemCheck(37);
  EXPECT_FALSE(List().Item(37).Checked);
}

TEST_F(MemoryPageFormTest, InitialiseDataWritesTypedValuesAtTheChosenOffset) {
  struct Case {
    std::function<void(MemoryPageForm&)> Choose;
    std::vector<std::string> Bytes;  // offsets 16, 17, 18
  };
  // The first byte is the kind: 02 for integers and Booleans alike, 03 for strings. A number
  // follows in two bytes, high byte first, so -5 is FFFB; a leading H means hex. A string follows
  // as ASCII codes.
  const std::vector<Case> cases{
      {[](MemoryPageForm& w) { w.IntValText.SetText("-5"); }, {"02", "FF", "FB"}},
      {[](MemoryPageForm& w) { w.IntValText.SetText("H1F"); }, {"02", "00", "1F"}},
      {[](MemoryPageForm& w) { w.BoolValCombo.SetListIndex(1); }, {"02", "00", "01"}},
      {[](MemoryPageForm& w) { w.StrValText.SetText("Hi"); }, {"03", "48", "69"}},
  };
  for (const Case& c : cases) {
    Window->ResetCommandClick();
    ClickRow(36);
    c.Choose(*Window);
    Window->UpdateValCommandClick();
    EXPECT_EQ((std::vector<std::string>{Cell(36, 0), Cell(36, 1), Cell(36, 2)}), c.Bytes);
  }
  // The offset is the one chosen under "Address location".
  Window->PageAddrLocCombo.SetListIndex(5);
  // Picking a Boolean also switches the kind back from string, which the last case left chosen.
  // Index 5 in a list that starts at 16 is offset 21, byte 5 of the row.
  Window->BoolValCombo.SetListIndex(0);
  Window->UpdateValCommandClick();
  EXPECT_EQ(Cell(36, 5), "02");
}

TEST_F(MemoryPageFormTest, AnIntegerThatIsNoNumberOrAnEmptyStringWritesNothing) {
  ClickRow(36);
  // 99999 is a number, but it does not fit in the two bytes an integer gets.
  for (const std::string& text : {"12x", "99999"}) {
    Window->IntValText.SetText(text);
    Window->UpdateValCommandClick();
    EXPECT_EQ(Platform.LastNotice(), (Notice{"Numeric integer value is required", 16})) << text;
  }
  Window->StrValText.SetText("");
  Window->StrDataOption.SetValue(true);
  Window->UpdateValCommandClick();
  EXPECT_EQ(Cell(36, 0), "00");
}

TEST_F(MemoryPageFormTest, TypingOrChoosingAValueChoosesItsKind) {
  EXPECT_TRUE(Window->BoolDataOption.Value());
  Window->IntValText.SetText("3");
  EXPECT_TRUE(Window->IntDataOption.Value());
  Window->StrValText.SetText("x");
  EXPECT_TRUE(Window->StrDataOption.Value());
  Window->BoolValCombo.SetListIndex(1);
  EXPECT_TRUE(Window->BoolDataOption.Value());
}

TEST_F(MemoryPageFormTest, ClosingHidesTheWindowAndKeepsItsData) {
  Memory().WriteMemoryByte(0, 0, 1);
  Window->QueryClose();
  EXPECT_FALSE(Window->Visible());
  // The process still points to the same window, which is what keeps its bytes within reach after
  // closing.
  EXPECT_EQ(Sim.ProcessTable[0].DataMemoryWindow, Window);
  EXPECT_EQ(Memory().PeekByte(0, 0), 1);
}

TEST_F(MemoryPageFormTest, ThePageTableButtonBelongsToTheAdvancedView) {
  EXPECT_TRUE(Window->ShowPgTblCommand.Visible());
  Window->Hide();
  Cpu0.SimpleCPUFrame = true;
  Window->Show();
  EXPECT_FALSE(Window->ShowPgTblCommand.Visible());
}

}  // namespace
}  // namespace pentavore
