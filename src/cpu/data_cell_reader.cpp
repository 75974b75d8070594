/*
 * Reads a word cell's value byte by byte, so that a cell may lie across two pages.
 */
#include "cpu/data_cell_reader.h"

namespace pentavore {
namespace {

constexpr int kPageSize = 256;

uint8_t ByteAfter(DataCellReader& memory, int16_t page, int16_t addr, int distance) {
  // From page 3, offset 254, a distance of 2 gives 256, which is page 4, offset 0.
  const int offset = addr + distance;
  return memory.FetchMemoryByte(static_cast<int16_t>(page + offset / kPageSize),
                                static_cast<int16_t>(offset % kPageSize));
}

}  // namespace

int16_t ReadCellWord(DataCellReader& Memory, int16_t PageNo, int16_t Addr, int16_t ByteOrder) {
  const uint8_t first = ByteAfter(Memory, PageNo, Addr, 1);
  const uint8_t second = ByteAfter(Memory, PageNo, Addr, 2);
  // Bytes 0x34 and 0x12 give 0x1234 with order 1, otherwise 0x3412.
  const uint16_t word = ByteOrder == 1 ? static_cast<uint16_t>(first | (second << 8))
                                       : static_cast<uint16_t>((first << 8) | second);
  return static_cast<int16_t>(word);
}

}  // namespace pentavore
