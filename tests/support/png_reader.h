#pragma once

// Reads a PNG back with libpng's low-level interface, which hands out the
// stored palette and indices untouched, to check what the writers produced.

#include <filesystem>
#include <vector>

#include <png.h>

#include "picture/picture.h"

namespace vev::test {

struct DecodedPng {
    png_uint_32 width = 0, height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<Rgb> palette;        // PLTE, when there is one
    std::vector<png_byte> samples;   // rows one after the other, as stored
    std::vector<png_bytep> rowPointers;
};

// Throws std::runtime_error when the file cannot be read or decoded.
DecodedPng readPng(const std::filesystem::path& file);

} // namespace vev::test
