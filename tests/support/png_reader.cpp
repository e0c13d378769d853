/*
 * Opens a PNG and copies its header fields, palette and raw rows into a DecodedPng, turning each
 * failure into an exception. The libpng calls are confined to one function that returns false on
 * error, so the throwing happens outside the reach of longjmp.
 */
#include "png_reader.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vev::test {

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives in this
// frame after setjmp, so the jump skips no clean-up.
bool decode(std::FILE* file, DecodedPng* out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Must precede the first read: a later libpng error returns here with a nonzero value, and
    // both structures are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->colourType = png_get_color_type(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries) & PNG_INFO_PLTE)
        for (int i = 0; i < entries; ++i) out->palette.push_back(Rgb{plte[i].red, plte[i].green, plte[i].blue});
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Sized before the row pointers are taken, since growing the buffer afterwards could move it
    // and leave them dangling.
    out->samples.resize(rowBytes * out->height);
    for (png_uint_32 y = 0; y < out->height; ++y) out->rowPointers.push_back(out->samples.data() + y * rowBytes);
    png_read_image(png, out->rowPointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

DecodedPng readPng(const std::filesystem::path& file)
{
    // Closes the file on every way out, including the throw after a failed decode.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!handle) throw std::runtime_error("cannot open " + file.string());
    DecodedPng decoded;
    if (!decode(handle.get(), &decoded)) throw std::runtime_error("cannot decode " + file.string());
    return decoded;
}

} // namespace vev::test
