// The film writer on any run of pictures: pictures of the console's sizes and
// odd ones, changed a rectangle at a time, at any times (backwards, the same,
// far apart, not numbers at all). The film must decode with giflib's reader
// into 640 x 480 frames, each inside the screen and as many as were written,
// and end on the last picture given, scaled as the window scales.
//
// Input: steps of 8 bytes: the size (0 GraphicsMode, 1 TextMode, else a
// small odd size), the time step, a colour and a rectangle.

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "output/gif_film.h"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

double timeStep(uint8_t kind, uint8_t amount)
{
    switch (kind % 8) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -amount;                 // backwards
    case 3: return amount * 1e15;           // beyond any film
    case 4: return 0;
    default: return amount / 256.0;         // the usual: within a second
    }
}

// The picture as the film shows it: nearest neighbour to 640 x 480.
std::vector<uint8_t> scaled(const vev::IndexedImage& picture)
{
    std::vector<uint8_t> out(static_cast<size_t>(vev::GifFilm::width) * vev::GifFilm::height);
    for (int y = 0; y < vev::GifFilm::height; ++y) {
        const int sy = static_cast<int>((int64_t{2} * y + 1) * picture.height / (int64_t{2} * vev::GifFilm::height));
        for (int x = 0; x < vev::GifFilm::width; ++x) {
            const int sx = static_cast<int>((int64_t{2} * x + 1) * picture.width / (int64_t{2} * vev::GifFilm::width));
            out[static_cast<size_t>(y) * vev::GifFilm::width + x] =
                picture.index[static_cast<size_t>(sy) * picture.width + sx];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t stepBytes = 8;
    if (size / stepBytes > 64) return -1; // a long film says no more than a short one
    const int fd = memfd_create("film", MFD_CLOEXEC);
    check(fd >= 0);
    const int reader = dup(fd);
    int framesWritten = 0;
    vev::IndexedImage picture;
    bool given = false;
    {
        vev::GifFilm film(fd, "film");
        double seconds = 0;
        for (size_t at = 0; at + stepBytes <= size; at += stepBytes) {
            const uint8_t* step = data + at;
            int width = 320, height = 200;
            if (step[0] % 4 == 1) width = 720, height = 400;
            else if (step[0] % 4 > 1) width = step[0] / 4 % 61 + 1, height = step[1] % 47 + 1;
            if (picture.width != width || picture.height != height) {
                picture.width = width;
                picture.height = height;
                picture.index.assign(static_cast<size_t>(width) * height, step[3]);
            }
            const int x0 = step[4] * width / 256, y0 = step[5] * height / 256;
            const int x1 = x0 + step[6] * (width - x0) / 256 + 1, y1 = y0 + step[7] * (height - y0) / 256 + 1;
            for (int y = y0; y < std::min(y1, height); ++y)
                for (int x = x0; x < std::min(x1, width); ++x)
                    picture.index[static_cast<size_t>(y) * width + x] = step[3];
            seconds += timeStep(step[1], step[2]);
            film.addPicture(picture, seconds);
            given = true;
        }
        film.finish(seconds + 1);
        framesWritten = film.framesWritten();
    }

    const vev::test::Film read = vev::test::readFilm("/proc/self/fd/" + std::to_string(reader));
    close(reader);
    check(read.width == vev::GifFilm::width && read.height == vev::GifFilm::height);
    check(static_cast<int>(read.frames.size()) == framesWritten && framesWritten >= 1);
    for (const vev::test::FilmFrame& frame : read.frames) {
        check(frame.x >= 0 && frame.y >= 0 && frame.w >= 1 && frame.h >= 1);
        check(frame.x + frame.w <= read.width && frame.y + frame.h <= read.height);
        check(frame.delay >= 0 && frame.delay <= 65535);
    }
    const std::vector<uint8_t> last =
        given ? scaled(picture) : std::vector<uint8_t>(static_cast<size_t>(read.width) * read.height, 0);
    check(read.frames.back().canvas == last);
    return 0;
}
