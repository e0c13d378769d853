#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "fonts/font.h"

namespace vev {
namespace {

// The font file decompressed on its own, apart from the build's embedding.
std::vector<uint8_t> readFontFile(const std::string& name)
{
    const std::string path = std::string(VEV_FONT_DIR) + "/" + name;
    std::vector<uint8_t> bytes;
    gzFile file = gzopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << "cannot open " << path;
    if (!file) return bytes;
    uint8_t buffer[4096];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    gzclose(file);
    return bytes;
}

struct FontCase {
    const char* file;
    const Font& (*font)();
    int height;
};
void PrintTo(const FontCase& font, std::ostream* out) { *out << font.file; }

class EmbeddedFont : public testing::TestWithParam<FontCase> {};

TEST_P(EmbeddedFont, HasTheSizeOfItsCells)
{
    const Font& font = GetParam().font();
    EXPECT_EQ(font.width, 8);
    EXPECT_EQ(font.height, GetParam().height);
    ASSERT_NE(font.glyphs, nullptr);
}

TEST_P(EmbeddedFont, HoldsEveryGlyphOfTheFontFile)
{
    const Font& font = GetParam().font();
    const std::vector<uint8_t> file = readFontFile(GetParam().file);
    const size_t glyphBytes = 256u * static_cast<size_t>(font.height);
    ASSERT_GE(file.size(), 4 + glyphBytes);
    ASSERT_EQ(file[3], font.height) << "bytes per glyph in the file header";
    for (int c = 0; c < 256; ++c)
        for (int y = 0; y < font.height; ++y)
            ASSERT_EQ(font.glyph(static_cast<unsigned char>(c))[y], file[4 + static_cast<size_t>(c * font.height + y)])
                << "glyph " << c << " row " << y;
}

int inkedDots(const Font& font, unsigned char c)
{
    int dots = 0;
    for (int y = 0; y < font.height; ++y)
        for (int x = 0; x < font.width; ++x) dots += font.pixel(c, x, y);
    return dots;
}

TEST_P(EmbeddedFont, BlankIsEmptyAndEveryOtherPrintableCharacterHasInk)
{
    const Font& font = GetParam().font();
    EXPECT_EQ(inkedDots(font, ' '), 0);
    for (int c = '!'; c <= '~'; ++c) EXPECT_GT(inkedDots(font, static_cast<unsigned char>(c)), 0) << "'" << static_cast<char>(c) << "'";
}

INSTANTIATE_TEST_SUITE_P(Fonts, EmbeddedFont,
                         testing::Values(FontCase{"Lat15-VGA8.psf.gz", &font8x8, 8},
                                         FontCase{"Lat15-VGA16.psf.gz", &font8x16, 16}),
                         [](const testing::TestParamInfo<FontCase>& param) { return "Height" + std::to_string(param.param.height); });

} // namespace
} // namespace vev
