#pragma once

// Reads a GIF film back with giflib's decoder and plays it onto a canvas, as
// a viewer would, so that tests can look at every frame.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vev::test {

struct FilmFrame {
    int x = 0, y = 0, w = 0, h = 0;  // the rectangle the frame codes
    int delay = 0;                   // hundredths
    int transparent = -1;            // -1: none
    int disposal = 0;
    bool localColours = false;
    std::vector<uint8_t> canvas;     // the whole picture once this frame is drawn
};

struct Film {
    int width = 0, height = 0;
    std::vector<uint8_t> palette;    // the global colour table, r g b per entry
    bool loops = false;              // a NETSCAPE2.0 loop extension is present
    std::vector<FilmFrame> frames;
};

// Throws std::runtime_error with giflib's message when the file does not decode.
Film readFilm(const std::filesystem::path& file);

// Runs gifsicle -O3 on `file` and returns the size of what it makes.
uintmax_t gifsicleO3Size(const std::filesystem::path& file);

} // namespace vev::test
