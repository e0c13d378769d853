#pragma once

// The window's screenshots (F12): the picture on the screen at 4:3, saved
// as a PNG file in the current folder.

#include <ctime>
#include <filesystem>
#include <string>

#include "picture/picture.h"

namespace vev {

// The size a screenshot is saved at: 4:3, as tall as the window's default.
inline constexpr int screenshotWidth = 960;
inline constexpr int screenshotHeight = 720;

// "vev-YYYYMMDD-HHMMSS.png" for the local time `when`; `attempt` > 1 adds
// "-N" before ".png" for a second screenshot within one second.
std::string screenshotFileName(const std::tm& when, int attempt = 1);

// Writes `picture` to `file`, stretched to the screenshot's size. Throws
// std::runtime_error naming the file when it cannot be written.
void writeScreenshot(const std::filesystem::path& file, const IndexedImage& picture);

} // namespace vev
