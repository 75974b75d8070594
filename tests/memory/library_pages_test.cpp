// A library's data page shared into the process that calls the library.

#include <gtest/gtest.h>

#include "main_memory_fixture.h"
#include "memory/page_swapping.h"

namespace pentavore {
namespace {

// Library is declared before Caller, so it is made first and gets pid 0, and Caller pid 1. The
// caller starts with two pages, both swapped out, so the shared page becomes its page 2.
class LibraryPages : public MainMemoryFixture {
 protected:
  // A library at code base 900 whose data page 0 holds 0, 1, 2, ... 255.
  LibraryPages() : Library(NewProcess(1, "LIB")), Caller(NewProcess(2)) {
    Record(Library).IsLibrary = -1;
    Record(Library).BaseAddress = 900;
    for (int16_t addr = 0; addr < 256; ++addr)
      DataMemoryOf(Library).Memory.WriteMemoryByte(0, addr, static_cast<uint8_t>(addr));
  }
  // False means that no frame was free; a caller that already has ten pages gets a SimError
  // instead.
  bool Share() { return DataMemoryOf(Caller).DuplicateAndAddExternalPage(Library, 0, 900); }
  void Obtain() {
    NoOperatingSystem os(Memory, 0);
    PageSwapping(Sim, os).ObtainLibraryPage(Caller, Library, 0, 900);
  }

  const int16_t Library, Caller;
};

TEST_F(LibraryPages, TheCallerGetsACopyInAFrameOfItsOwn) {
  // Takes frame 0, so that the copy goes to frame 1 and its frame number differs from its page
  // number, 2.
  Memory.AllocateMemoryBlock(1);
  const std::string caption = DataMemoryOf(Caller).Caption();
  ASSERT_TRUE(Share());
  MemoryPageForm& memory = DataMemoryOf(Caller);
  EXPECT_EQ(Record(Caller).AllocatedPages, 3);
  EXPECT_EQ(memory.DataPagesText.Text(), "3");
  EXPECT_EQ(memory.DataSizeText.Text(), "768");
  EXPECT_EQ(memory.Caption(), caption);
  const ListView& list = memory.MemoryPageListView;
  // A page fills 33 rows, a heading and 32 rows of 8 bytes, so three pages give 99 rows and page 2
  // starts at row 66. Frame 1 has base address 8480, which puts the last row at 8480 + 31 * 8 =
  // 8728.
  ASSERT_EQ(list.Count(), 99);
  EXPECT_EQ(list.Item(66).Text(), "PAGE 2");
  EXPECT_EQ(list.SelectedIndex(), 66);
  EXPECT_EQ(list.Item(67).Text(), "8480");
  EXPECT_EQ(list.Item(98).Text(), "8728");
  EXPECT_EQ(PageTableList(Caller).Item(2).SubItems,
            (std::vector<std::string>{"2", "1", "8480", "In memory", "0"}));
  EXPECT_EQ(memory.PageTableFrm->Table.GetPageNoByCodeBaseAddress(900), 2);
  for (int16_t addr : {0, 7, 200, 255}) EXPECT_EQ(memory.Memory.PeekByte(2, addr), addr);

  const PageEntry& entry = Record(Caller).PageEntries[2];
  EXPECT_FALSE(entry.SwappedOut);
  EXPECT_EQ(entry.FrameNo, 1);
  EXPECT_EQ(Record(Caller).SwappedPageCount, 2) << "the new page is in memory";
  EXPECT_TRUE(Memory.IsLabelledAs(1, Caller, 2));

  // The copy is the process's own.
  memory.Memory.WriteMemoryByte(2, 0, 99);
  EXPECT_EQ(DataMemoryOf(Library).Memory.PeekByte(0, 0), 0);
}

TEST_F(LibraryPages, WithEveryFrameInUseNothingChanges) {
  AddBlock(10);
  EXPECT_FALSE(Share());
  EXPECT_EQ(Record(Caller).AllocatedPages, 2);
  EXPECT_EQ(DataMemoryOf(Caller).PageCount(), 2);
  EXPECT_EQ(PageTableList(Caller).Count(), 2);
}

TEST_F(LibraryPages, AnEleventhPageIsRefusedBeforeAFrameIsTaken) {
  for (int16_t page = 2; page < 10; ++page) {
    // The pages go straight into the window and the record's count is raised to match, which
    // brings the caller to ten pages while all ten frames stay free.
    DataMemoryOf(Caller).AddNewMemoryPage(page);
    ++Record(Caller).AllocatedPages;
  }
  try {
    Share();
    FAIL() << "an eleventh page was added";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 4010);
  }
  EXPECT_EQ(Memory.GetFreeMemoryPageCount(), 10);
  EXPECT_EQ(Record(Caller).AllocatedPages, 10);
}

TEST_F(LibraryPages, ALibraryCallMakesRoomForThePageOnce) {
  NoOperatingSystem os(Memory, 0);
  // The library's page takes frame 0 and the manual block the other nine, so the first Obtain can
  // succeed only by swapping that page out. The second finds nothing but manual blocks and a page
  // of the running caller, and neither gives up a frame.
  ASSERT_TRUE(PageSwapping(Sim, os).SwapProcessIn(Library));
  AddBlock(9);
  Record(Caller).ProcessState = ProcessStates::Running;  // it is the caller that runs
  Obtain();
  EXPECT_TRUE(Record(Library).PageEntries[0].SwappedOut) << "the library's own page made room";
  EXPECT_EQ(Record(Caller).AllocatedPages, 3);
  EXPECT_TRUE(Memory.IsLabelledAs(0, Caller, 2));

  // No frame is free now, and nothing that is not running holds one.
  try {
    Obtain();
    FAIL() << "a frame was found";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 2803);
    EXPECT_EQ(error.Description, "Unable to obtain memory space for process " + std::to_string(Caller));
  }
}

}  // namespace
}  // namespace pentavore
