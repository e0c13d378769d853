// Writes the page's favicon.ico: the program's icon (picture/icon.h), drawn
// by the same code as the window's, at 32 x 32 in the icon format's plain
// 32-bit bitmap form, which every browser reads. The page's build runs it;
// the page build has no PNG library, and the form is a few fixed headers.
//   page_favicon FILE

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "picture/icon.h"

namespace {

void put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// One image: the directory, then a BITMAPINFOHEADER of twice the height
// (the colours and the transparency mask), the pixels bottom row first as
// blue, green, red and alpha, and the mask, all clear (the alpha rules).
std::string icoOf(const vev::RgbaImage& icon)
{
    const auto size = static_cast<uint32_t>(icon.width);
    const uint32_t maskRow = ((size + 31) / 32) * 4;
    const uint32_t imageBytes = 40 + size * size * 4 + maskRow * size;
    std::string out;
    put16(out, 0);
    put16(out, 1); // an icon
    put16(out, 1); // one image
    out += static_cast<char>(size < 256 ? size : 0);
    out += static_cast<char>(size < 256 ? size : 0);
    out += '\0';      // no palette
    out += '\0';
    put16(out, 1);    // colour planes
    put16(out, 32);   // bits a pixel
    put32(out, imageBytes);
    put32(out, 6 + 16); // where the image starts
    put32(out, 40);
    put32(out, size);
    put32(out, size * 2);
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // no compression
    put32(out, size * size * 4 + maskRow * size);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (uint32_t y = size; y-- > 0;) {
        for (uint32_t x = 0; x < size; ++x) {
            const size_t at = (static_cast<size_t>(y) * size + x) * 4;
            for (const size_t channel : {2u, 1u, 0u, 3u}) out += static_cast<char>(icon.rgba[at + channel]);
        }
    }
    out.append(static_cast<size_t>(maskRow) * size, '\0');
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: page_favicon FILE\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << icoOf(vev::drawIcon(32));
    out.close();
    if (!out) {
        std::cerr << "page_favicon: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
