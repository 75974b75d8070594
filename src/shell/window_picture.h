#pragma once
// A bitmap copied from a window: rows of pixels from the top, each 0x00RRGGBB.

#include <cstdint>
#include <vector>

namespace pentavore {

struct WindowPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // Width * Height values, row after row
  bool Empty() const { return Width <= 0 || Height <= 0; }
  uint32_t Pixel(int X, int Y) const { return Pixels[static_cast<size_t>(Y) * Width + X]; }
};

}  // namespace pentavore
