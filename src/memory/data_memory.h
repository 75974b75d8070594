#pragma once
// The data memory of one process: up to ten pages of 256 bytes. A byte is named by its
// page and its offset in the page; its logical data address is page x 256 + offset.
//
// Two roads lead to a byte. The direct road (WriteMemoryByte, ReadMemoryByte) tests the
// bounds, shows the access in the CPU window, waits the memory delay and watches the
// bytes a person marked; it reports its own errors and stops the CPU. The cached road
// (FetchMemoryByte, StoreMemoryByte) is what the CPU uses: it goes through the CPU's data
// cache, which reaches memory by the direct road. Words and strings are typed cells built
// on either road.
//
// Nothing here formats text or allocates on a byte access unless a view is attached.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/sim_error.h"

namespace pentavore {

inline constexpr int16_t kDataPageSize = 256;
inline constexpr int16_t kMaxDataPages = 10;
inline constexpr int16_t kBytesPerMemoryRow = 8;
inline constexpr int16_t kRowsPerPage = kDataPageSize / kBytesPerMemoryRow;

namespace DataMemoryErrors {
inline constexpr int16_t PageViolation = 4000;
inline constexpr int16_t OutOfMemorySpace = 4010;
inline constexpr int16_t WordDescriptor = 4020;
inline constexpr int16_t StringDescriptor = 4021;
inline constexpr int16_t StringTooLong = 4040;
// A page number below 0 is a fault of the run time, not a page violation.
inline constexpr int16_t SubscriptFault = 9;
}  // namespace DataMemoryErrors

// The tag byte in front of a typed value: the teaching language's type code. Memory that
// no typed store has reached holds 0, which a word read accepts.
inline constexpr uint8_t kUntypedTag = 0;
inline constexpr uint8_t kWordTag = 2;
inline constexpr uint8_t kStringTag = 3;
inline constexpr int kMaxStringLength = 64;

// What the data memory needs of the CPU it belongs to.
class DataMemoryEnvironment {
 public:
  virtual ~DataMemoryEnvironment() = default;
  // 0 ("LITTLE"): a word's high byte comes first; 1 ("BIG"): its low byte comes first.
  virtual int16_t ByteOrder() const = 0;
  // The instruction under way, for error texts; empty while none is.
  virtual std::string InstructionUnderWay() const = 0;
  // The CPU window's memory address and memory data boxes follow the direct accesses.
  virtual void ShowMemoryAddress(int16_t Address) = 0;
  virtual void ShowMemoryData(uint8_t Data) = 0;
  virtual void WaitMemoryDelay() = 0;
  // An access that reports its own errors met one: report it and stop the CPU and its OS.
  virtual void ReportAccessError(const SimError& Error) = 0;
  // The CPU's data cache: a fetch tells whether the byte was found there, a store whether
  // it went on to memory at once. Either reaches memory by the direct road.
  virtual uint8_t FetchThroughCache(int16_t PageNo, int16_t Addr, bool& FoundInCache) = 0;
  virtual bool StoreThroughCache(int16_t PageNo, int16_t Addr, uint8_t Data, bool& WentToMemory) = 0;
};

// A view that follows the direct accesses: the list selects the row of each, and shows
// each stored byte.
class DataMemoryObserver {
 public:
  virtual ~DataMemoryObserver() = default;
  virtual void DirectlyAccessed(int16_t PageNo, int16_t Addr, bool Stored) = 0;
};

class DataMemory {
 public:
  explicit DataMemory(DataMemoryEnvironment& Environment) : Env_(Environment) {}

  int16_t PageCount() const { return PageCount_; }
  // Appends page PageNo, always the next number. An eleventh page raises 4010 and adds nothing.
  void AddNewMemoryPage(int16_t PageNo);
  // Raises the 4010 of an eleventh page, for a caller that must know before it takes anything.
  void CheckRoomForAnotherPage() const;
  // Every byte of every page becomes DataPattern; the watches stay.
  void InitMemoryData(uint8_t DataPattern);

  bool Contains(int16_t PageNo, int16_t Addr) const {
    return PageNo >= 0 && PageNo < PageCount_ && Addr >= 0 && Addr < kDataPageSize;
  }
  // A byte as the window shows it: no test, no display, no delay. The byte must exist.
  uint8_t PeekByte(int16_t PageNo, int16_t Addr) const { return Pages_[PageNo][Addr]; }

  // Bit i of a row's mask watches byte i of the row: a direct store that changes a
  // watched byte asks to stop the run.
  uint8_t WatchMask(int16_t PageNo, int16_t Row) const { return WatchMasks_[PageNo][Row]; }
  void SetWatchMask(int16_t PageNo, int16_t Row, uint8_t Mask) { WatchMasks_[PageNo][Row] = Mask; }

  // ---- The direct road; errors are reported here and never reach the caller ----
  // True asks the caller to stop the run: a watched byte changed, or the store failed.
  bool WriteMemoryByte(int16_t PageNo, int16_t Addr, uint8_t DataByte);
  // 0 when the byte could not be read.
  uint8_t ReadMemoryByte(int16_t PageNo, int16_t Addr);

  // ---- The cached road; errors reach the caller ----
  uint8_t FetchMemoryByte(int16_t PageNo, int16_t Addr);  // sets DataFoundInCache
  bool StoreMemoryByte(int16_t PageNo, int16_t Addr, uint8_t Data);  // sets DataWriteThrough
  bool DataFoundInCache = false;
  bool DataWriteThrough = false;

  // ---- Typed values; a value runs on into the next page, but not past the last ----
  // Stores the bytes first to last from (PageNo, Addr); true asks to stop the run.
  bool WriteMemoryBytes(int16_t PageNo, int16_t Addr, std::span<const uint8_t> Bytes, bool Direct);
  // Fills Bytes first to last; after an error the rest keep their values.
  void ReadMemoryBytes(int16_t PageNo, int16_t Addr, std::span<uint8_t> Bytes, bool Direct);
  // A word cell: tag 2, then the value's two bytes in the CPU's byte order.
  bool WriteMemoryWord(int16_t PageNo, int16_t Addr, int16_t DataInt, bool Direct);
  int16_t ReadMemoryWord(int16_t PageNo, int16_t Addr, bool Direct);
  // A string cell: tag 3, then the characters. No terminating 0 is added.
  bool WriteMemoryString(int16_t PageNo, int16_t Addr, std::string_view DataStr, bool Direct);
  // The characters up to the first 0, at most 64.
  std::string ReadMemoryString(int16_t PageNo, int16_t Addr, bool Direct);

  // Who follows the direct accesses; none while no view is shown.
  DataMemoryObserver* Observer = nullptr;
  // The byte of the last direct access that found its byte, and how many there have been,
  // for a view shown later.
  int16_t LastAccessedPage = -1;
  int16_t LastAccessedAddr = -1;
  uint32_t DirectAccessCount = 0;

 private:
  void CheckBounds(int16_t PageNo, int16_t Addr, bool Write) const;
  void NextByte(int16_t& PageNo, int16_t& Addr) const;
  bool StoreOne(int16_t PageNo, int16_t Addr, uint8_t Data, bool Direct);
  uint8_t LoadOne(int16_t PageNo, int16_t Addr, bool Direct);
  void Accessed(int16_t PageNo, int16_t Addr, bool Stored);
  std::string InstructionInBrackets() const;

  DataMemoryEnvironment& Env_;
  int16_t PageCount_ = 0;
  std::array<std::array<uint8_t, kDataPageSize>, kMaxDataPages> Pages_{};
  std::array<std::array<uint8_t, kRowsPerPage>, kMaxDataPages> WatchMasks_{};
};

}  // namespace pentavore
