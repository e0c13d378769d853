#include "output/snapshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "output/write_all.h"

namespace vev {

namespace {

std::runtime_error fileError(const std::filesystem::path& file, const std::string& why)
{
    return std::runtime_error("cannot write " + file.string() + ": " + why);
}

// A file that exists but is no regular file (a device, a pipe) is written in
// place: it cannot be replaced, and it keeps nothing to lose.
void writeInPlace(const std::filesystem::path& file, const void* data, size_t size)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw fileError(file, std::strerror(errno));
    const bool written = writeAll(fd, data, size);
    const int error = errno;
    if (::close(fd) != 0 && written) throw fileError(file, std::strerror(errno));
    if (!written) throw fileError(file, std::strerror(error));
}

// Written whole or not at all: the bytes go to a new file beside `file`,
// which replaces it only once it is complete, so that a full disk leaves
// neither a cut picture nor the loss of the one that was there.
void writeFile(const std::filesystem::path& file, const void* data, size_t size)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, error))) {
        const fs::path reached = fs::canonical(file, error);
        if (!error) target = reached;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return writeInPlace(target, data, size);

    static unsigned attempt = 0;
    fs::path temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temporary = target.parent_path() /
                    ("." + target.filename().string() + ".vev-" + std::to_string(::getpid()) + "-" + std::to_string(++attempt));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw fileError(file, std::strerror(errno));
    bool written = writeAll(fd, data, size);
    int failure = errno;
    if (written && exists) (void)::fchmod(fd, existing.st_mode & 07777);
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        throw fileError(file, std::strerror(failure));
    }
}

void checkSize(const std::filesystem::path& file, int width, int height, size_t pixels)
{
    if (width <= 0 || height <= 0 || pixels != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw fileError(file, "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                                  " but holds " + std::to_string(pixels) + " pixels");
}

// Encodes with libpng's simplified interface, which reports errors in the
// image structure instead of through longjmp, then writes the file ourselves
// so that a failure names it.
void writePng(const std::filesystem::path& file, png_image& image, const void* buffer, const void* colormap)
{
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, buffer, 0, colormap))
        throw fileError(file, std::string("PNG encoding failed: ") + image.message);
    std::vector<unsigned char> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, buffer, 0, colormap))
        throw fileError(file, std::string("PNG encoding failed: ") + image.message);
    png_image_free(&image);
    writeFile(file, encoded.data(), size);
}

png_image imageHeader(int width, int height, png_uint_32 format)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    return image;
}

std::string hexByte(uint8_t value)
{
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", value);
    return hex;
}

} // namespace

std::string snapshotText(const ConsoleState& state)
{
    const bool text = state.mode == Mode::TextMode;
    const int columns = state.columns; // 40 in GraphicsMode
    std::string out = std::string("mode ") + (text ? "text " : "graphics ") + std::to_string(columns) + "x" +
                      std::to_string(gridRows) + "\n";
    out += "cursor " + std::to_string(state.cursorRow) + " " + std::to_string(state.cursorColumn) + "\n";
    for (int row = 1; row <= gridRows; ++row) {
        for (int column = 1; column <= columns; ++column) out += state.cell(row, column).character;
        out += "\n";
    }
    // GraphicsMode text lives in the pixels; its cells carry no colours.
    if (text) {
        out += "attributes\n";
        for (int row = 1; row <= gridRows; ++row) {
            for (int column = 1; column <= columns; ++column) out += hexByte(state.cell(row, column).attribute);
            out += "\n";
        }
    }
    return out;
}

void writeIndexedPng(const std::filesystem::path& file, const IndexedImage& image)
{
    checkSize(file, image.width, image.height, image.index.size());
    // The whole palette goes in even when a picture uses only the 16 text
    // colours, so that every pixel's index is its colour number.
    std::vector<png_byte> colormap;
    colormap.reserve(3 * 256);
    for (const Rgb& entry : vgaPalette()) colormap.insert(colormap.end(), {entry.r, entry.g, entry.b});

    png_image header = imageHeader(image.width, image.height, PNG_FORMAT_RGB_COLORMAP);
    header.colormap_entries = 256;
    writePng(file, header, image.index.data(), colormap.data());
}

void writeRgbPng(const std::filesystem::path& file, const RgbImage& image)
{
    checkSize(file, image.width, image.height, image.pixels.size());
    static_assert(sizeof(Rgb) == 3, "Rgb pixels are written as packed byte triples");
    png_image header = imageHeader(image.width, image.height, PNG_FORMAT_RGB);
    writePng(file, header, image.pixels.data(), nullptr);
}

void writeRgbaPng(const std::filesystem::path& file, const RgbaImage& image)
{
    checkSize(file, image.width, image.height, image.rgba.size() / 4);
    png_image header = imageHeader(image.width, image.height, PNG_FORMAT_RGBA);
    writePng(file, header, image.rgba.data(), nullptr);
}

void writeSnapshot(const ConsoleState& state, const std::filesystem::path& directory, const std::string& name)
{
    const std::string text = snapshotText(state);
    writeFile(directory / (name + ".txt"), text.data(), text.size());
    writeIndexedPng(directory / (name + ".png"), renderIndexed(state));
}

std::function<void(const ConsoleState&, const std::string&)> snapshotFiles(std::filesystem::path directory)
{
    return [directory = std::move(directory)](const ConsoleState& state, const std::string& name) {
        writeSnapshot(state, directory, name);
    };
}

} // namespace vev
