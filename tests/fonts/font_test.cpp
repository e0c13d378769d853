/*
 * Checks two embedded console fonts against separately decompressed copies of their font files,
 * and the encoding of characters as UTF-8. The parameterized tests run once per font, fetching it
 * through the function in its FontCase, and the glyph comparison also reads the named file from
 * disk. That file is taken as a four-byte header, whose last byte is the glyph height, followed by
 * 256 glyphs of one byte per row.
 */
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
    // An ASSERT would return without a value, which a function returning a vector does not allow.
    // The empty result makes the caller's size check fail instead.
    EXPECT_NE(file, nullptr) << "cannot open " << path;
    if (!file) return bytes;
    uint8_t buffer[4096];
    // gzread gives 0 at the end and a negative count on an error; both end the loop, so a damaged
    // file shows up as too few bytes.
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
    // Keeps the indexing below in bounds: 4 + 256 x 8 = 2052 bytes at height 8, 4100 at height 16.
    // Bytes after the glyphs are ignored.
    ASSERT_GE(file.size(), 4 + glyphBytes);
    ASSERT_EQ(file[3], font.height) << "bytes per glyph in the file header";
    // Row 2 of 'A' (65) in the 8-row font is byte 4 + 65 x 8 + 2 = 526.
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

// The characters the glyphs show, as the console writes its text out: ASCII
// as itself, and a few of the code page's others, read from the font file's
// table by hand for each font (the two fonts place some glyphs apart).
TEST_P(EmbeddedFont, ShowsTheCharactersOfItsUnicodeTable)
{
    const Font& font = GetParam().font();
    ASSERT_NE(font.characters, nullptr);
    for (int c = ' '; c <= '~'; ++c) EXPECT_EQ(font.character(static_cast<unsigned char>(c)), static_cast<char32_t>(c));
    struct Known {
        unsigned char code;
        char32_t character;
    };
    for (const Known known : {Known{0x82, U'\u00E9'}, Known{0x87, U'\u00E7'}, Known{0xB3, U'\u2502'},
                              Known{0xC4, U'\u2500'}, Known{0xDA, U'\u250C'}, Known{0xDB, U'\u2588'}})
        EXPECT_EQ(font.character(known.code), known.character) << "code " << int{known.code};
    const char32_t differs = GetParam().height == 8 ? U'\u2122' : U'\u2116'; // code 5
    EXPECT_EQ(font.character(5), differs);
}

TEST(Utf8, EncodesEachLengthAndReplacesWhatIsNoCharacter)
{
    struct Case {
        char32_t character;
        const char* utf8;
    };
    for (const Case c : {Case{U'A', "A"}, Case{U'\u00E9', "\xC3\xA9"}, Case{U'\u2502', "\xE2\x94\x82"},
                         Case{U'\U0001F600', "\xF0\x9F\x98\x80"}, Case{0xD800, "\xEF\xBF\xBD"},
                         Case{0x110000, "\xEF\xBF\xBD"}}) {
        // A fresh string for each case, because appendUtf8 adds to what is already there.
        std::string text;
        appendUtf8(text, c.character);
        EXPECT_EQ(text, c.utf8) << "U+" << std::hex << static_cast<uint32_t>(c.character);
    }
}

// Tests are named by height, since the dots and hyphens of the file names are not allowed in test
// names.
INSTANTIATE_TEST_SUITE_P(Fonts, EmbeddedFont,
                         testing::Values(FontCase{"Lat15-VGA8.psf.gz", &font8x8, 8},
                                         FontCase{"Lat15-VGA16.psf.gz", &font8x16, 16}),
                         [](const testing::TestParamInfo<FontCase>& param) { return "Height" + std::to_string(param.param.height); });

} // namespace
} // namespace vev
