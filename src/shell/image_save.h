#pragma once
// Pictures of windows: a copy of a rectangle of a window, and the copy written as a
// bitmap file.

#include <string>

#include "shell/platform.h"
#include "shell/window_picture.h"

namespace pentavore {

class Form;

namespace ImageSave {

inline constexpr int kTwipsPerPixel = 15;

// A copy of the rectangle (Left, Top, Width, Height), in pixels, of the window's inner
// area when Client is true, else of the whole window with its frame.
WindowPicture CaptureWindowImage(Platform& Host, Form& Window, bool Client, int Left, int Top, int Width, int Height);
// The window's whole inner area.
WindowPicture CaptureClientArea(Platform& Host, Form& Window);
// Writes the picture as a 24-bit bitmap file; false when there is nothing to write or the
// file cannot be written.
bool SavePictureAsBitmap(const WindowPicture& Picture, const std::string& Path);

}  // namespace ImageSave
}  // namespace pentavore
