// Bytes, words and strings of a process's data memory, as the data memory window and the
// CPU window show them.

#include <gtest/gtest.h>

#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "data_memory_fixture.h"
#include "os/kernel/os_user_form.h"

namespace pentavore {
namespace {

// Stores and reads bytes, words and strings, then checks the page list, the CPU's memory registers
// and the error boxes. The fixture gives the program two pages of 256 bytes. Each page takes 33
// list rows, a header and 32 rows of eight bytes, so offset o of page p is in row 33 * p + 1 + o /
// 8. A word is tag 2 and two bytes, a string tag 3 and its characters; their last argument picks
// the direct (true) or cached (false) path. A store returns true when the run is to stop.
class DataMemoryTest : public DataMemoryFixture {
 protected:
  DataMemoryTest() {
    // Both windows must be visible: a hidden one leaves its list cells and register boxes as they
    // were until it is shown again.
    Window->Show();
    Cpu0.Show();
  }
  // The cells of list row Index (0-based): the eight bytes and the characters.
  std::string Bytes(int Index) {
    std::string bytes;
    // Each byte is two hex digits and a space, so byte i starts at character 3 * i; the last has
    // no space after it.
    for (int i = 0; i < 8; ++i) bytes += List().Cell(Index, "BYTE" + std::to_string(i)) + (i < 7 ? " " : "");
    return bytes;
  }
  // A fault has to stop both the CPU and its OS, so both flags are checked.
  void ExpectStopped() {
    EXPECT_TRUE(Cpu0.StopRun);
    EXPECT_TRUE(Cpu0.OSUserFrm->StopOS);
  }
  // Clears both stop flags before a fault is provoked; otherwise a stop left by an earlier fault
  // would satisfy ExpectStopped.
  void StartRunning() {
    Cpu0.StopRun = false;
    Cpu0.OSUserFrm->StopOS = false;
  }
};

TEST_F(DataMemoryTest, ANewMemoryShowsItsPagesAsHeaderAndZeroRows) {
  ASSERT_EQ(List().Count(), 66);
  EXPECT_EQ(List().Item(0).Text(), "PAGE 0");
  EXPECT_EQ(List().Item(33).Text(), "PAGE 1");
  EXPECT_EQ(List().Item(33).Tag, "-1");
  // Page 1 has its header in row 33, so its first data row is 34.
  EXPECT_EQ(Window->GetMemoryPageViewIndex(1), 34);
  EXPECT_EQ(List().Cell(1, "LOGICALADDR"), "0000");
  EXPECT_EQ(List().Cell(32, "LOGICALADDR"), "0248");
  EXPECT_EQ(Bytes(65), "00 00 00 00 00 00 00 00");
  EXPECT_EQ(List().Cell(65, "DATASTRING"), "........");
  EXPECT_EQ(List().Item(65).Text(), "----");
  EXPECT_EQ(List().SelectedIndex(), 1);
  EXPECT_EQ(Window->DataPagesText.Text(), "2");
  EXPECT_EQ(Window->DataSizeText.Text(), "512");
}

// The debug control keeps the row the person loaded into it: a store shows in its boxes
// only when it went into that row, never beside the bytes of another.
TEST_F(DataMemoryTest, ADirectStoreShowsInItsRowAndInTheCpuWindow) {
  // Row 35 is the second data row of page 1 (34 + 1), which holds offsets 8 to 15; offset 9 is
  // therefore its BYTE1, and the address register shows 256 + 9 = 265.
  Window->MemoryPageListView.SetSelectedIndex(35);  // page 1, offset 8
  Window->MemoryPageListView.RaiseClick();
  EXPECT_FALSE(Memory().WriteMemoryByte(1, 9, 65));
  EXPECT_EQ(List().Cell(35, "BYTE1"), "41");
  EXPECT_EQ(List().Cell(35, "DATASTRING"), ".A......");
  EXPECT_EQ(List().SelectedIndex(), 35);
  EXPECT_EQ(Window->MemDataTextBox[1].Text(), "41");
  EXPECT_EQ(Memory().ReadMemoryByte(1, 9), 65);
  EXPECT_EQ(Cpu0.MemAddrRegText.Text(), "265");
  EXPECT_EQ(Cpu0.MemDataRegText.Text(), "65");

  EXPECT_FALSE(Memory().WriteMemoryByte(0, 2, 66));
  // The list selection follows the store to row 1, but the debug boxes still hold row 35, whose
  // third byte is 00.
  EXPECT_EQ(List().SelectedIndex(), 1);
  EXPECT_EQ(Window->MemDataTextBox[2].Text(), "00");
}

TEST_F(DataMemoryTest, OnlyPrintableBytesShowAsCharacters) {
  // The two edges of the printable range: 126 shows as "~" and 32 as a space, while 10 and 127
  // become dots like the zero bytes after them.
  const uint8_t bytes[] = {10, 126, 127, 32};
  for (int16_t i = 0; i < 4; ++i) Memory().WriteMemoryByte(0, i, bytes[i]);
  EXPECT_EQ(List().Cell(1, "BYTE0"), "0A");
  EXPECT_EQ(List().Cell(1, "DATASTRING"), ".~. ....");
}

TEST_F(DataMemoryTest, AccessesOutsideThePagesAreRefusedReportedAndStopTheCpu) {
  struct Case {
    int16_t Page, Addr;
    std::string Text;
  };
  // An offset below 0 is refused like one beyond the page.
  for (const Case& c : {Case{0, 256, "Memory write page violation at page 0, address 256[]"},
                        Case{2, 0, "Memory write page violation at page 2, address 0[]"},
                        Case{1, -1, "Memory write page violation at page 1, address -1[]"}}) {
    StartRunning();
    EXPECT_TRUE(Memory().WriteMemoryByte(c.Page, c.Addr, 7)) << c.Text;
    EXPECT_EQ(Platform.LastNotice(), (Notice{c.Text, 16, "Error 4000 - CPU 0: Runtime Error"}));
    // The register shows the address that was tried, even though it was refused. Page 1 with
    // offset -1 gives 255, a valid address in page 0, yet the store is still refused because the
    // offset is checked against its own page.
    EXPECT_EQ(Cpu0.MemAddrRegText.Text(), std::to_string(c.Page * 256 + c.Addr));
    ExpectStopped();
  }
  StartRunning();
  EXPECT_EQ(Memory().ReadMemoryByte(0, -3), 0);
  EXPECT_EQ(Platform.LastNotice().Text, "Memory read page violation at page 0, address -3[]");
  ExpectStopped();
  // No cell changed anywhere.
  for (int row = 0; row < List().Count(); ++row)
    if (row % 33) ASSERT_EQ(Bytes(row), "00 00 00 00 00 00 00 00") << row;
}

TEST_F(DataMemoryTest, APageBelowZeroIsAFaultOfTheRunTime) {
  StartRunning();
  // A negative page gets the run-time subscript message instead of the page violation of error
  // 4000, but it stops the CPU and OS just the same.
  EXPECT_TRUE(Memory().WriteMemoryByte(-1, 0, 7));
  EXPECT_EQ(Platform.LastNotice().Text,
            "*** FOLLOWING SIMULATOR PROGRAM ERROR DETECTED: \"(9) Subscript out of range\". PLEASE REPORT THIS ERROR!");
  ExpectStopped();
}

TEST_F(DataMemoryTest, ChangingAWatchedByteAsksToStopTheRun) {
  // Arguments are page, row within the page and a bit per byte: row 1 covers offsets 8 to 15, so
  // bit 2 is offset 8 + 2 = 10.
  Memory().SetWatchMask(0, 1, 1 << 2);  // byte 10
  EXPECT_TRUE(Memory().WriteMemoryByte(0, 10, 5));
  EXPECT_FALSE(Memory().WriteMemoryByte(0, 10, 5));  // the same value changes nothing
  EXPECT_FALSE(Memory().WriteMemoryByte(0, 11, 5));  // a neighbour that is not watched
  // A typed store stops when any of its bytes was watched and changed.
  EXPECT_TRUE(Memory().WriteMemoryWord(0, 9, 300, true));
  // The tag goes to offset 9 and the high byte to the watched offset 10. The word 300 (01 2C) left
  // 1 there and 512 (02 00) makes it 2, so this store changes it again; the string then puts "x"
  // there.
  EXPECT_TRUE(Memory().WriteMemoryWord(0, 9, 512, false));
  EXPECT_TRUE(Memory().WriteMemoryString(0, 9, "xyz", true));
}

TEST_F(DataMemoryTest, WordsKeepTheCpusByteOrderAndReadBack) {
  struct Case {
    int16_t ByteOrder;
    int16_t Value;
    std::string Bytes;
  };
  // "LITTLE" (0) puts the high byte first.
  for (const Case& c : {Case{0, -2, "02 FF FE"}, Case{1, -2, "02 FE FF"}, Case{0, 1234, "02 04 D2"},
                        Case{1, 1234, "02 D2 04"}}) {
    Sim.CPUTable[0].ByteOrder = c.ByteOrder;
    for (const bool direct : {true, false}) {
      EXPECT_FALSE(Memory().WriteMemoryWord(0, 10, c.Value, direct));
      // Row 2 starts at offset 8, so offset 10 is its third byte, at character 6; eight characters
      // cover the tag and both value bytes. For example, 1234 is 04 D2 with the high byte first.
      EXPECT_EQ(Bytes(2).substr(6, 8), c.Bytes) << c.Value << " order " << c.ByteOrder;
      EXPECT_EQ(Memory().ReadMemoryWord(0, 10, direct), c.Value);
    }
  }
}

TEST_F(DataMemoryTest, AWordAtThePageEndGoesOnInTheNextPage) {
  // Only the tag fits at offset 255; the two value bytes carry over to offsets 0 and 1 of page 1,
  // past its header row.
  Memory().WriteMemoryWord(0, 255, 0x1234, false);
  EXPECT_EQ(List().Cell(32, "BYTE7"), "02");
  EXPECT_EQ(List().Cell(34, "BYTE0"), "12");
  EXPECT_EQ(List().Cell(34, "BYTE1"), "34");
  EXPECT_EQ(Memory().ReadMemoryWord(0, 255, false), 0x1234);
}

TEST_F(DataMemoryTest, UntypedMemoryReadsAsAWordAndAStringCellDoesNot) {
  // A tag of 0 counts as untyped and passes without an error box; only another type's tag is
  // refused.
  EXPECT_EQ(Memory().ReadMemoryWord(0, 0, false), 0);
  EXPECT_EQ(Platform.Boxes.size(), 0u);

  // The bytes go straight to memory; the data cache lets go of its copy of them first.
  Cpu0.DataCacheFrm->FlushDataCache(false);
  Memory().WriteMemoryByte(0, 0, 3);
  Memory().WriteMemoryByte(0, 1, 9);
  StartRunning();
  EXPECT_EQ(Memory().ReadMemoryWord(0, 0, false), 0);
  EXPECT_EQ(Platform.LastNotice().Title, "Error 4020 - CPU 0: Runtime Error");
  EXPECT_EQ(Platform.LastNotice().Text.rfind("Data descriptor error: expected 2, read 3(Page 0 Addr 0) [", 0), 0u);
  ExpectStopped();
}

TEST_F(DataMemoryTest, AStringRunsOnIntoTheNextPageAndReadsBack) {
  // The tag and "A" take the last two bytes of page 0, and "B" and "C" the first two of page 1. No
  // 0 is written after the text; reading stops at the zero already in memory.
  EXPECT_FALSE(Memory().WriteMemoryString(0, 254, "ABC", true));
  EXPECT_EQ(List().Cell(32, "BYTE6"), "03");
  EXPECT_EQ(List().Cell(32, "BYTE7"), "41");
  EXPECT_EQ(List().Cell(34, "DATASTRING"), "BC......");
  EXPECT_EQ(Memory().ReadMemoryString(0, 254, false), "ABC");

  // A shorter text leaves the end of a longer one behind, unless it brings its own 0.
  Memory().WriteMemoryString(0, 0, "HELLO", false);
  // Only the tag, "H" and "I" are rewritten, so offsets 3 to 5 keep "LLO" and the read gives
  // "HILLO".
  Memory().WriteMemoryString(0, 0, "HI", false);
  EXPECT_EQ(Memory().ReadMemoryString(0, 0, true), "HILLO");
  // The explicit length of 3 keeps the 0 in the string; without it the constructor would stop
  // there and "LLO" would remain.
  Memory().WriteMemoryString(0, 0, std::string("HI\0", 3), false);
  EXPECT_EQ(Memory().ReadMemoryString(0, 0, true), "HI");

  // An empty string stores just its tag, at offset 20, which is byte 4 of row 3 (offsets 16 to
  // 23).
  Memory().WriteMemoryString(0, 20, "", false);
  EXPECT_EQ(List().Cell(3, "BYTE4"), "03");
  EXPECT_EQ(Memory().ReadMemoryString(0, 20, false), "");
}

TEST_F(DataMemoryTest, StringsAreReadUpToSixtyFourCharacters) {
  const std::string sixtyFour(64, 'a');
  Memory().WriteMemoryString(0, 0, sixtyFour, false);
  EXPECT_EQ(Memory().ReadMemoryString(0, 0, false), sixtyFour);
  EXPECT_EQ(Platform.Boxes.size(), 0u);

  Memory().WriteMemoryString(0, 0, sixtyFour + "b", false);
  // The 65th character, at offset 65, is not 0, so the read reports error 4040 but still returns
  // the first 64.
  EXPECT_EQ(Memory().ReadMemoryString(0, 0, false), sixtyFour);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"String is too long ( > 64) []", 16, "Error 4040 - CPU 0: Runtime Error"}));

  // Unlike a word read, a string read does not accept the untyped tag 0.
  EXPECT_EQ(Memory().ReadMemoryString(0, 200, false), "");
  EXPECT_EQ(Platform.LastNotice().Text, "Data descriptor error: expected 3, read 0[]");
}

TEST_F(DataMemoryTest, BeyondTheLastPageADirectStoreReportsEveryByteACachedStoreOnce) {
  const int16_t last = 255 + 256;  // the last byte of page 1
  EXPECT_TRUE(Memory().WriteMemoryString(1, 254, "ABC", true));
  EXPECT_EQ(List().Cell(65, "DATASTRING"), ".......A");
  // The tag and "A" fit at offsets 254 and 255; "B" and "C" are each refused with a box of their
  // own.
  EXPECT_EQ(ErrorBoxes(4000), 2);  // offsets 256 and 257
  EXPECT_EQ(Platform.LastNotice().Text, "Memory write page violation at page 1, address 257[]");

  EXPECT_TRUE(Memory().WriteMemoryWord(1, 254, 5, false));
  // The tag and high byte fit, and the low byte at offset 256 adds one box to the two before.
  EXPECT_EQ(ErrorBoxes(4000), 3);
  EXPECT_EQ(Platform.LastNotice().Text, "Memory write page violation at page 1, address 256[]");
  // The high byte of 5 is 0 and has replaced the "A" at offset 255: bytes that fit are stored
  // before the refusal. This read also sets the address register checked next.
  EXPECT_EQ(Memory().ReadMemoryByte(1, 255), 0);
  EXPECT_EQ(Cpu0.MemAddrRegText.Text(), std::to_string(last));
}

TEST_F(DataMemoryTest, TheEleventhPageIsOutOfMemorySpace) {
  for (int16_t page = 2; page < 10; ++page) Window->AddNewMemoryPage(page);
  ASSERT_EQ(List().Count(), 330);
  EXPECT_EQ(Window->DataPagesText.Text(), "10");
  try {
    // The limit is reported by an exception, not a box, and the list, page count and size must
    // stay at ten pages: 330 rows and 2560 bytes.
    Window->AddNewMemoryPage(10);
    FAIL() << "an eleventh page was added";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 4010);
    EXPECT_EQ(error.Description, "Out of memory space []");
  }
  EXPECT_EQ(List().Count(), 330);
  EXPECT_EQ(Window->PageCount(), 10);
  EXPECT_EQ(Window->DataSizeText.Text(), "2560");
}

TEST_F(DataMemoryTest, ResetAllZeroesEveryByteAndKeepsTheWatches) {
  Memory().WriteMemoryByte(1, 3, 9);
  // Bit 3 of the first row of page 1 watches offset 3; the fill and the reset both write that
  // byte, but neither may clear the mask.
  Memory().SetWatchMask(1, 0, 8);
  Window->InitMemoryData(0x41);
  EXPECT_EQ(List().Cell(34, "DATASTRING"), "AAAAAAAA");
  Window->ResetCommandClick();
  EXPECT_EQ(Bytes(34), "00 00 00 00 00 00 00 00");
  EXPECT_EQ(Memory().WatchMask(1, 0), 8);
}

TEST_F(DataMemoryTest, PhysicalAddressesFollowTheFrameOfEachPage) {
  Window->UpdateMemoryPageBaseAddress(0, 768);
  // With base 0 a page's first row shows 8224, so base 768 gives 8992; each further row adds 8, up
  // to 8992 + 248 = 9240.
  EXPECT_EQ(List().Item(1).Text(), "8992");
  EXPECT_EQ(List().Item(2).Text(), "9000");
  EXPECT_EQ(List().Item(32).Text(), "9240");
  Window->UpdateMemoryPageBaseAddress(1, 0);
  // Freeing page 0 blanks its addresses only; page 1 keeps its own.
  Window->UnallocateAPagePAddrInfo(0);
  EXPECT_EQ(List().Item(1).Text(), "----");
  EXPECT_EQ(List().Item(34).Text(), "8224");
  Window->UnallocateAllPagePAddrInfo();
  EXPECT_EQ(List().Item(34).Text(), "----");
}

TEST_F(DataMemoryTest, WithoutADataCacheEveryFetchIsAMissAndEveryStoreGoesToMemory) {
  Memory().WriteMemoryByte(0, 4, 99);
  EXPECT_EQ(Memory().FetchMemoryByte(0, 4), 99);
  EXPECT_FALSE(Memory().DataFoundInCache);
  EXPECT_FALSE(Memory().StoreMemoryByte(0, 5, 1));
  EXPECT_TRUE(Memory().DataWriteThrough);
  EXPECT_EQ(List().Cell(1, "BYTE5"), "01");
  try {
    // StoreMemoryByte throws for an offset outside the page, where WriteMemoryByte shows a box and
    // returns true, so its callers must handle the exception.
    Memory().StoreMemoryByte(0, 300, 1);
    FAIL() << "a cached store outside the page was taken";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 4000);
  }
}

TEST_F(DataMemoryTest, TheMemoryDelayLetsTimersRunDuringAnAccess) {
  Sim.RamAccessDelay = 10;
  int ticks = 0;
  Timer clock("Clock", 4);
  clock.Tick = [&ticks] { ++ticks; };
  clock.Attach(Platform);
  clock.SetEnabled(true);
  Memory().ReadMemoryByte(0, 0);
  // A timer of 4 fires at 4 and 8 within the wait of 10; its next tick would be at 12.
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(Platform.TickCount(), 10);
}

// The RAM speed chosen in any instruction cache window is the wait of every direct byte
// access; a data cache miss with blocks of 4 reads the block and then the byte: 5 waits.
TEST_F(DataMemoryTest, TheRamSpeedOptionsSetTheWaitOfEveryDirectAccess) {
  InstCacheForm& inst = *Cpu0.InstCacheFrm;
  DataCacheForm& data = *Cpu0.DataCacheFrm;
  data.CacheTypeCombo.SetListIndex(2);
  // The block size is picked by its text, not its position, since the factor of 5 below holds only
  // for blocks of 4.
  for (int i = 0; i < data.BlockSizeCombo.ListCount(); ++i)
    if (data.BlockSizeCombo.List()[i] == "4") data.BlockSizeCombo.SetListIndex(i);
  ASSERT_EQ(data.BlockSizeCombo.Text(), "4");
  struct Case {
    OptionButton InstCacheForm::*Option;
    int Wait;
  };
  int16_t address = 0;
  for (const Case c : {Case{&InstCacheForm::SlowRAMOption, 20}, Case{&InstCacheForm::NormalRAMOption, 10},
                       Case{&InstCacheForm::FastRAMOption, 5}, Case{&InstCacheForm::Option1, 0}}) {
    (inst.*c.Option).SetValue(true);
    // Taken after the option is set and again before the fetch, so each difference covers a single
    // access.
    int32_t before = Platform.TickCount();
    Memory().ReadMemoryByte(0, 0);
    EXPECT_EQ(Platform.TickCount() - before, c.Wait) << (inst.*c.Option).Caption();
    // Steps of 16 reach a new block of 4 each time (16, 32, 48, 64), so every fetch is a miss. The
    // slow option then costs 5 * 20 = 100 ticks.
    address = static_cast<int16_t>(address + 16);
    before = Platform.TickCount();
    Memory().FetchMemoryByte(0, address);
    EXPECT_FALSE(Memory().DataFoundInCache);
    EXPECT_EQ(Platform.TickCount() - before, 5 * c.Wait) << (inst.*c.Option).Caption();
  }
}

// A hidden window costs nothing per access; shown again it shows where the accesses went.
TEST_F(DataMemoryTest, AHiddenWindowCatchesUpWhenShown) {
  Window->Hide();
  Cpu0.Hide();
  // Offset 17 of page 1 is byte 1 of row 34 + 2 = 36. Once shown, the registers read 256 + 17 =
  // 273 and 0x7A = 122.
  Memory().WriteMemoryByte(1, 17, 0x7A);
  EXPECT_EQ(List().Cell(36, "BYTE1"), "00");
  EXPECT_EQ(Cpu0.MemAddrRegText.Text(), "0");
  Window->Show();
  Cpu0.Show();
  EXPECT_EQ(List().Cell(36, "BYTE1"), "7A");
  EXPECT_EQ(List().SelectedIndex(), 36);
  EXPECT_EQ(Cpu0.MemAddrRegText.Text(), "273");
  EXPECT_EQ(Cpu0.MemDataRegText.Text(), "122");
}

}  // namespace
}  // namespace pentavore
