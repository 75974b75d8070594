/*
 * Copies a window's picture through the platform and writes a picture as an uncompressed 24-bit
 * bitmap. The whole file is built in memory, headers first and then the rows, and goes to disk in
 * one write.
 */
#include "shell/image_save.h"

#include <array>
#include <fstream>

#include "shell/form.h"

namespace pentavore::ImageSave {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Lowest byte first: 54 in four bytes gives 36 00 00 00 in hex. With three bytes, the top byte of
// a pixel is dropped.
void PutLittleEndian(std::vector<char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

WindowPicture CaptureWindowImage(Platform& Host, Form& Window, bool Client, int Left, int Top, int Width, int Height) {
  return Host.CaptureWindowImage(Window, Client, Left, Top, Width, Height);
}

WindowPicture CaptureClientArea(Platform& Host, Form& Window) {
  // Form sizes are in twips, the capture in pixels: a width of 9435 gives 629.
  return CaptureWindowImage(Host, Window, true, 0, 0, Window.ScaleWidth / kTwipsPerPixel,
                            Window.ScaleHeight / kTwipsPerPixel);
}

// Rows go bottom up, three bytes a pixel (blue, green, red), each row padded to four bytes.
bool SavePictureAsBitmap(const WindowPicture& Picture, const std::string& Path) {
  if (Picture.Empty() || Picture.Pixels.size() != static_cast<size_t>(Picture.Width) * Picture.Height) return false;
  // Rounds up to a multiple of four: a width of 5 needs 15 bytes and gets 16. With two rows the
  // pixels take 32 bytes and the file 86.
  const uint32_t rowSize = (static_cast<uint32_t>(Picture.Width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowSize * static_cast<uint32_t>(Picture.Height);
  std::vector<char> file;
  file.reserve(kFileHeaderSize + kInfoHeaderSize + pixelBytes);
  file.push_back('B');
  file.push_back('M');
  PutLittleEndian(file, kFileHeaderSize + kInfoHeaderSize + pixelBytes, 4);
  PutLittleEndian(file, 0, 4);
  // Where the pixels begin: right after both headers, at byte 54.
  PutLittleEndian(file, kFileHeaderSize + kInfoHeaderSize, 4);
  PutLittleEndian(file, kInfoHeaderSize, 4);
  PutLittleEndian(file, static_cast<uint32_t>(Picture.Width), 4);
  PutLittleEndian(file, static_cast<uint32_t>(Picture.Height), 4);
  PutLittleEndian(file, 1, 2);   // planes
  PutLittleEndian(file, 24, 2);  // bits per pixel
  PutLittleEndian(file, 0, 4);   // no compression
  PutLittleEndian(file, pixelBytes, 4);
  PutLittleEndian(file, 3780, 4);  // 96 dots per inch, in dots per metre
  PutLittleEndian(file, 3780, 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, 0, 4);
  // A positive height in the header means that the bottom row comes first.
  for (int y = Picture.Height - 1; y >= 0; --y) {
    for (int x = 0; x < Picture.Width; ++x) PutLittleEndian(file, Picture.Pixel(x, y), 3);
    for (uint32_t pad = static_cast<uint32_t>(Picture.Width) * 3; pad < rowSize; ++pad) file.push_back(0);
  }
  // Opened only now, so a picture rejected above leaves an existing file untouched.
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace pentavore::ImageSave
