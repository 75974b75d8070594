/*
 * Keeps a process's bytes in fixed pages and reads or writes them singly or as tagged words and
 * strings. Typed values are split into bytes that go through StoreOne or LoadOne, where the Direct
 * flag picks either this class's own checked access or the environment's cache. NextByte carries
 * the position across page ends, so a value may straddle two pages. Stores hand back a stop
 * request, which the typed writers gather over their bytes. Pages must be added before any access,
 * since the bounds depend on the page count.
 */
#include "memory/data_memory.h"

namespace pentavore {

std::string DataMemory::InstructionInBrackets() const { return "[" + Env_.InstructionUnderWay() + "]"; }

// Throws before anything has changed, so a refused page leaves the count and the existing pages as
// they were.
void DataMemory::CheckRoomForAnotherPage() const {
  if (PageCount_ >= kMaxDataPages)
    throw SimError(DataMemoryErrors::OutOfMemorySpace, "Out of memory space " + InstructionInBrackets());
}

void DataMemory::AddNewMemoryPage(int16_t /*PageNo: always the next page*/) {
  CheckRoomForAnotherPage();
  Pages_[PageCount_].fill(0);
  WatchMasks_[PageCount_].fill(0);
  ++PageCount_;
}

void DataMemory::InitMemoryData(uint8_t DataPattern) {
  for (int16_t page = 0; page < PageCount_; ++page) Pages_[page].fill(DataPattern);
}

// An offset outside 0 to 255 is a page violation whichever side it falls; a page below 0
// does not exist at all.
void DataMemory::CheckBounds(int16_t PageNo, int16_t Addr, bool Write) const {
  // This test comes first, so a negative page with a bad offset is a page violation; only a
  // negative page with an offset of 0 to 255 reaches the subscript fault. With no pages yet, page
  // 0 already fails here.
  if (PageNo > PageCount_ - 1 || Addr >= kDataPageSize || Addr < 0) {
    throw SimError(DataMemoryErrors::PageViolation,
                   std::string(Write ? "Memory write" : "Memory read") + " page violation at page " +
                       std::to_string(PageNo) + ", address " + std::to_string(Addr) + InstructionInBrackets());
  }
  if (PageNo < 0) throw SimError(DataMemoryErrors::SubscriptFault, "Subscript out of range");
}

// Called only after the bounds test, so a refused access leaves the last position and the count
// alone.
void DataMemory::Accessed(int16_t PageNo, int16_t Addr, bool Stored) {
  LastAccessedPage = PageNo;
  LastAccessedAddr = Addr;
  ++DirectAccessCount;
  if (Observer) Observer->DirectlyAccessed(PageNo, Addr, Stored);
}

bool DataMemory::WriteMemoryByte(int16_t PageNo, int16_t Addr, uint8_t DataByte) {
  // The address shows first, so that a refused store still shows where it went.
  Env_.ShowMemoryData(DataByte);
  Env_.ShowMemoryAddress(static_cast<int16_t>(PageNo * kDataPageSize + Addr));
  try {
    CheckBounds(PageNo, Addr, true);
    uint8_t& cell = Pages_[PageNo][Addr];
    // Compared before the cell is overwritten; afterwards the old value is lost and no change
    // could be seen.
    const bool changed = cell != DataByte;
    cell = DataByte;
    Accessed(PageNo, Addr, true);
    Env_.WaitMemoryDelay();
    // One mask byte covers a row of eight: offset 19 is row 2, bit 3.
    const bool watched = (WatchMasks_[PageNo][Addr / kBytesPerMemoryRow] >> (Addr % kBytesPerMemoryRow)) & 1;
    // Writing a watched byte with the value it holds does not stop the run.
    return watched && changed;
  } catch (const SimError& error) {
    Env_.ReportAccessError(error);
    return true;
  }
}

uint8_t DataMemory::ReadMemoryByte(int16_t PageNo, int16_t Addr) {
  Env_.ShowMemoryAddress(static_cast<int16_t>(PageNo * kDataPageSize + Addr));
  try {
    CheckBounds(PageNo, Addr, false);
    Accessed(PageNo, Addr, false);
    // The value is taken before the delay, so a store made during the wait does not alter what
    // this read returns.
    const uint8_t value = Pages_[PageNo][Addr];
    Env_.WaitMemoryDelay();
    Env_.ShowMemoryData(value);
    return value;
  } catch (const SimError& error) {
    Env_.ReportAccessError(error);
    return 0;
  }
}

uint8_t DataMemory::FetchMemoryByte(int16_t PageNo, int16_t Addr) {
  DataFoundInCache = true;
  return Env_.FetchThroughCache(PageNo, Addr, DataFoundInCache);
}

bool DataMemory::StoreMemoryByte(int16_t PageNo, int16_t Addr, uint8_t Data) {
  CheckBounds(PageNo, Addr, true);
  // The flag goes through a local, so DataWriteThrough keeps its earlier value when the store
  // throws.
  bool wentToMemory = false;
  const bool stop = Env_.StoreThroughCache(PageNo, Addr, Data, wentToMemory);
  DataWriteThrough = wentToMemory;
  return stop;
}

// ---------------------------------------------------------------------------
// Typed values

// The offset moves on by one; past the end of a page that is not the last, it goes on at
// the start of the next page. On the last page it runs past 255 into a page violation.
void DataMemory::NextByte(int16_t& PageNo, int16_t& Addr) const {
  // With two pages, page 0 offset 255 moves to page 1 offset 0, while page 1 offset 255 becomes
  // offset 256, which CheckBounds refuses.
  ++Addr;
  if (Addr == kDataPageSize && PageNo < PageCount_ - 1) {
    Addr = 0;
    ++PageNo;
  }
}

bool DataMemory::StoreOne(int16_t PageNo, int16_t Addr, uint8_t Data, bool Direct) {
  return Direct ? WriteMemoryByte(PageNo, Addr, Data) : StoreMemoryByte(PageNo, Addr, Data);
}

uint8_t DataMemory::LoadOne(int16_t PageNo, int16_t Addr, bool Direct) {
  return Direct ? ReadMemoryByte(PageNo, Addr) : FetchMemoryByte(PageNo, Addr);
}

bool DataMemory::WriteMemoryBytes(int16_t PageNo, int16_t Addr, std::span<const uint8_t> Bytes, bool Direct) {
  bool stop = false;
  try {
    for (const uint8_t byte : Bytes) {
      // The store stands left of the ||, so an earlier stop request never skips a later byte.
      stop = StoreOne(PageNo, Addr, byte, Direct) || stop;
      NextByte(PageNo, Addr);
    }
  } catch (const SimError& error) {
    // Reached when a cached store throws; the bytes before it stay stored.
    Env_.ReportAccessError(error);
    return true;
  }
  return stop;
}

void DataMemory::ReadMemoryBytes(int16_t PageNo, int16_t Addr, std::span<uint8_t> Bytes, bool Direct) {
  try {
    for (uint8_t& byte : Bytes) {
      byte = LoadOne(PageNo, Addr, Direct);
      NextByte(PageNo, Addr);
    }
  } catch (const SimError& error) {
    Env_.ReportAccessError(error);
  }
}

bool DataMemory::WriteMemoryWord(int16_t PageNo, int16_t Addr, int16_t DataInt, bool Direct) {
  const auto value = static_cast<uint16_t>(DataInt);
  const auto high = static_cast<uint8_t>(value >> 8);
  const auto low = static_cast<uint8_t>(value & 0xFF);
  // For 0x1234, byte order 0 stores 2, 0x12, 0x34; any other order stores 2, 0x34, 0x12.
  const std::array<uint8_t, 3> cell =
      Env_.ByteOrder() == 0 ? std::array<uint8_t, 3>{kWordTag, high, low} : std::array<uint8_t, 3>{kWordTag, low, high};
  return WriteMemoryBytes(PageNo, Addr, cell, Direct);
}

int16_t DataMemory::ReadMemoryWord(int16_t PageNo, int16_t Addr, bool Direct) {
  try {
    // Starts as zeros: when a cached read fails at the tag, ReadMemoryBytes reports it, and the 0
    // left here passes as untyped, giving 0 without a second report.
    std::array<uint8_t, 3> cell{};
    ReadMemoryBytes(PageNo, Addr, cell, Direct);
    const uint8_t tag = cell[0];
    if (tag != kWordTag && tag != kUntypedTag) {
      throw SimError(DataMemoryErrors::WordDescriptor,
                     "Data descriptor error: expected 2, read " + std::to_string(tag) + "(Page " +
                         std::to_string(PageNo) + " Addr " + std::to_string(Addr) + ") " + InstructionInBrackets());
    }
    const bool highFirst = Env_.ByteOrder() == 0;
    const uint8_t high = highFirst ? cell[1] : cell[2];
    const uint8_t low = highFirst ? cell[2] : cell[1];
    return static_cast<int16_t>(static_cast<uint16_t>(high << 8 | low));
  } catch (const SimError& error) {
    Env_.ReportAccessError(error);
    return 0;
  }
}

bool DataMemory::WriteMemoryString(int16_t PageNo, int16_t Addr, std::string_view DataStr, bool Direct) {
  try {
    bool stop = StoreOne(PageNo, Addr, kStringTag, Direct);
    for (const char character : DataStr) {
      // Stepping before each character leaves the position on the last byte written; an empty
      // string stores only its tag.
      NextByte(PageNo, Addr);
      stop = StoreOne(PageNo, Addr, static_cast<uint8_t>(character), Direct) || stop;
    }
    return stop;
  } catch (const SimError& error) {
    Env_.ReportAccessError(error);
    return true;
  }
}

std::string DataMemory::ReadMemoryString(int16_t PageNo, int16_t Addr, bool Direct) {
  std::string text;
  try {
    const uint8_t tag = LoadOne(PageNo, Addr, Direct);
    if (tag != kStringTag) {
      throw SimError(DataMemoryErrors::StringDescriptor,
                     "Data descriptor error: expected 3, read " + std::to_string(tag) + InstructionInBrackets());
    }
    for (;;) {
      NextByte(PageNo, Addr);
      const uint8_t byte = LoadOne(PageNo, Addr, Direct);
      if (byte == 0) break;
      // Tested after the check for 0, so 64 characters followed by a 0 are accepted and a 65th
      // raises the error.
      if (static_cast<int>(text.size()) == kMaxStringLength) {
        throw SimError(DataMemoryErrors::StringTooLong,
                       "String is too long ( > " + std::to_string(kMaxStringLength) + ") " + InstructionInBrackets());
      }
      text.push_back(static_cast<char>(byte));
    }
  } catch (const SimError& error) {
    // The characters read before the error are still returned.
    Env_.ReportAccessError(error);
  }
  return text;
}

}  // namespace pentavore
