#pragma once
// What the console reads of a process's data memory. Values in data memory are typed
// cells: a tag byte, then the value (a word's two bytes, or a string's characters up to
// a 0 byte). The data memory implements this reader; tests give a fake.

#include <cstdint>
#include <string>

namespace pentavore {

// The tag bytes of typed cells.
namespace CellTag {
inline constexpr uint8_t Any = 1;  // an integer word whose type was not declared
inline constexpr uint8_t Integer = 2;
inline constexpr uint8_t String = 3;
inline constexpr uint8_t Boolean = 4;
inline constexpr uint8_t Nothing = 5;
}  // namespace CellTag

class DataCellReader {
 public:
  virtual ~DataCellReader() = default;
  // One byte at an offset (0 to 255) of a page of the process's data memory, read
  // through the data cache; a page the process does not have raises its error.
  virtual uint8_t FetchMemoryByte(int16_t PageNo, int16_t Addr) = 0;
  // The characters of the string cell at the offset (tag 3); another tag or a string that
  // is too long raises its error.
  virtual std::string ReadMemoryString(int16_t PageNo, int16_t Addr, bool Direct) = 0;
};

// The value of the word cell whose tag byte is at (PageNo, Addr), whatever its tag. Its
// two value bytes follow the tag: low byte first when ByteOrder is 1, high byte first
// when it is 0. An offset beyond 255 goes on into the next page.
int16_t ReadCellWord(DataCellReader& Memory, int16_t PageNo, int16_t Addr, int16_t ByteOrder);

}  // namespace pentavore
