/*
 * Checks the colour table from vgaPalette in three ways. All 256 entries are compared with the
 * palette file, parsed here and widened from 6 to 8 bits. The first 16 are compared with literal
 * colours, which also catches a mistake in the file itself, and the last eight must be black.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "picture/picture.h"

namespace vev {
namespace {

// -1 is no valid component and marks an entry that the file did not give.
struct DacEntry {
    int red = -1, green = -1, blue = -1;
};

// The palette file read on its own, apart from the build's embedding.
std::array<DacEntry, 256> readPaletteFile()
{
    std::array<DacEntry, 256> entries{};
    std::ifstream in(VEV_PALETTE_FILE);
    // If the file cannot be opened, the entries stay at -1 and the caller's ASSERT_GE stops at
    // entry 0.
    EXPECT_TRUE(in) << "cannot read " << VEV_PALETTE_FILE;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int number = -1;
        DacEntry entry;
        fields >> number >> entry.red >> entry.green >> entry.blue;
        // The number on the line decides the place, not the line's position; of repeated numbers
        // the last one counts.
        if (number >= 0 && number < 256) entries[static_cast<size_t>(number)] = entry;
    }
    return entries;
}

// The top two bits refill the two new low bits, so 63 reaches 252 | 3 = 255 and 0 stays 0.
int widened(int dac) { return (dac << 2) | (dac >> 4); }

TEST(Palette, EveryEntryIsTheFileEntryWidenedToEightBits)
{
    const auto file = readPaletteFile();
    const auto& palette = vgaPalette();
    for (size_t n = 0; n < 256; ++n) {
        const DacEntry& dac = file[n];
        ASSERT_GE(dac.red, 0) << "entry " << n << " missing from the file";
        EXPECT_EQ(palette[n], (Rgb{static_cast<uint8_t>(widened(dac.red)), static_cast<uint8_t>(widened(dac.green)),
                                   static_cast<uint8_t>(widened(dac.blue))}))
            << "entry " << n;
    }
}

TEST(Palette, FirstSixteenAreTheNamedColours)
{
    // The 16 colours in 8-bit components: 6-bit 42 widens to 170, 21 to 85, 63 to 255.
    const struct {
        const char* name;
        Rgb rgb;
    } named[16] = {
        {"black", {0, 0, 0}},           {"blue", {0, 0, 170}},           {"green", {0, 170, 0}},
        {"cyan", {0, 170, 170}},        {"red", {170, 0, 0}},            {"magenta", {170, 0, 170}},
        {"brown", {170, 85, 0}},        {"light grey", {170, 170, 170}}, {"dark grey", {85, 85, 85}},
        {"light blue", {85, 85, 255}},  {"light green", {85, 255, 85}},  {"light cyan", {85, 255, 255}},
        {"light red", {255, 85, 85}},   {"light magenta", {255, 85, 255}}, {"yellow", {255, 255, 85}},
        {"white", {255, 255, 255}},
    };
    for (size_t n = 0; n < 16; ++n) EXPECT_EQ(vgaPalette()[n], named[n].rgb) << n << " " << named[n].name;
}

TEST(Palette, LastEightAreBlack)
{
    for (size_t n = 248; n < 256; ++n) EXPECT_EQ(vgaPalette()[n], (Rgb{0, 0, 0})) << "entry " << n;
}

} // namespace
} // namespace vev
