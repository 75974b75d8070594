// Pictures of windows, bringing windows to the front and keys sent by program.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "shell/force_fore.h"
#include "shell/form.h"
#include "shell/image_save.h"
#include "shell/send_keys.h"
#include "shell/sim_error.h"
#include "support/fake_platform.h"
#include "support/scratch_folder.h"

namespace pentavore {
namespace {

// Records key events in one list, a press as the code and a release as its negative, so the order
// of both can be checked together.
class KeyedForm : public Form {
 public:
  KeyedForm() : Form("KeyedForm") { SetCaption("Keyed"); }
  void FormKeyDown(int KeyCode) override { Keys.push_back(KeyCode); }
  void FormKeyUp(int KeyCode) override { Keys.push_back(-KeyCode); }
  std::vector<int> Keys;
};

// Binary mode keeps line-end bytes unchanged. A file that cannot be opened gives an empty vector,
// which the size check then catches.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number by starting at its highest byte: 36 00 00 00 in hex gives 54.
// Reading past the end throws, because at checks the index.
uint32_t Word(const std::vector<unsigned char>& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
  return value;
}

TEST(WindowCapture, TheInnerAreaIsSavedAsATwentyFourBitBitmap) {
  FakePlatform platform;
  KeyedForm window;
  // Fifteen scale units make a pixel here, so 45 by 30 becomes 3 by 2.
  window.ScaleWidth = 45;  // three pixels
  window.ScaleHeight = 30;
  window.BackColour = 0x00336699;  // red 99, green 66, blue 33
  const WindowPicture picture = ImageSave::CaptureClientArea(platform, window);
  ASSERT_EQ(picture.Width, 3);
  ASSERT_EQ(picture.Height, 2);

  const ScratchFolder Scratch;
  const std::string path = (Scratch / "capture.bmp").string();
  ASSERT_TRUE(ImageSave::SavePictureAsBitmap(picture, path));
  const auto bytes = ReadFile(path);
  std::remove(path.c_str());
  // Rows of three pixels take nine bytes, padded to twelve.
  ASSERT_EQ(bytes.size(), 14u + 40u + 2u * 12u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(Word(bytes, 2, 4), bytes.size());
  // Pixel data starts after the 14-byte file header and the 40-byte info header. Width, height and
  // bits per pixel follow at offsets 18, 22 and 28.
  EXPECT_EQ(Word(bytes, 10, 4), 54u);
  EXPECT_EQ(Word(bytes, 18, 4), 3u);
  EXPECT_EQ(Word(bytes, 22, 4), 2u);
  EXPECT_EQ(Word(bytes, 28, 2), 24u);
  // A bitmap stores blue, green, red, while the colour value has red in its lowest byte, so the
  // bytes run 33, 66, 99.
  EXPECT_EQ((std::vector<unsigned char>(bytes.begin() + 54, bytes.begin() + 57)),
            (std::vector<unsigned char>{0x33, 0x66, 0x99}));
}

TEST(WindowCapture, NothingIsWrittenForAnEmptyPictureOrAnUnwritablePlace) {
  const ScratchFolder Scratch;
  EXPECT_FALSE(ImageSave::SavePictureAsBitmap(WindowPicture{}, (Scratch / "empty.bmp").string()));
  const WindowPicture picture{1, 1, {0}};
  // Missing folders are not created; the save just returns false.
  EXPECT_FALSE(ImageSave::SavePictureAsBitmap(picture, (Scratch / "no/such/folder/x.bmp").string()));
}

TEST(Foreground, AWindowThatHasTheInputIsLeftAsItIs) {
  FakePlatform platform;
  KeyedForm window;
  window.Show();
  platform.BringToForeground(window);
  // Forgets the moves made while setting up, so what is recorded afterwards comes from the call
  // under test.
  platform.WindowMoves.clear();
  EXPECT_TRUE(ForceFore::ForceForegroundWindow(platform, window));
  EXPECT_TRUE(platform.WindowMoves.empty());
}

TEST(Foreground, AMinimisedWindowIsRestoredAndBroughtInFront) {
  FakePlatform platform;
  KeyedForm window, other;
  platform.BringToForeground(other);
  platform.SetWindowState(window, WindowState::Minimised);
  platform.WindowMoves.clear();
  EXPECT_TRUE(ForceFore::ForceForegroundWindow(platform, window));
  EXPECT_EQ(platform.GetWindowState(window), WindowState::Normal);
  // The window is restored first and only then brought to the front.
  EXPECT_EQ(platform.WindowMoves, (std::vector<std::string>{"state0:Keyed", "fore:Keyed"}));
}

TEST(SendKeys, KeysReachTheWindowThatHasTheInputWhenEventsRun) {
  FakePlatform platform;
  KeyedForm window, other;
  platform.BringToForeground(window);
  SendKeys::PressKey(platform, 120);
  SendKeys::ReleaseKey(platform, 120);
  // Sent keys wait in a queue until DoEvents delivers them.
  EXPECT_TRUE(window.Keys.empty());
  platform.DoEvents();
  EXPECT_EQ(window.Keys, (std::vector<int>{120, -120}));
  EXPECT_TRUE(other.Keys.empty());
}

TEST(SendKeys, KeyCodesBeyondAByteOverflow) {
  FakePlatform platform;
  // These are the nearest values outside a byte's range of 0 to 255.
  for (int key : {256, -1}) {
    try {
      SendKeys::PressKey(platform, key);
      ADD_FAILURE() << key << " was sent";
    } catch (const SimError& error) {
      EXPECT_EQ(error.Number, kOverflowFault);
    }
  }
  // The range is checked before anything is queued.
  EXPECT_TRUE(platform.PendingKeys.empty());
}

}  // namespace
}  // namespace pentavore
