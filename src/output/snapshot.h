#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "picture/icon.h"
#include "picture/picture.h"
#include "screen/console_state.h"

namespace vev {

// The text form of a snapshot: mode line, cursor line, the 25 grid rows and
// (TextMode only) the attribute rows.
std::string snapshotText(const ConsoleState& state);

// Writes an 8-bit palette PNG with the VGA palette. Throws std::runtime_error
// naming the file when it cannot be written.
void writeIndexedPng(const std::filesystem::path& file, const IndexedImage& image);
void writeRgbPng(const std::filesystem::path& file, const RgbImage& image);
void writeRgbaPng(const std::filesystem::path& file, const RgbaImage& image);

// Writes DIR/NAME.txt and DIR/NAME.png.
void writeSnapshot(const ConsoleState& state, const std::filesystem::path& directory, const std::string& name);

// writeSnapshot into `directory`, in the form a key script's player takes its
// shots.
std::function<void(const ConsoleState&, const std::string&)> snapshotFiles(std::filesystem::path directory);

} // namespace vev
