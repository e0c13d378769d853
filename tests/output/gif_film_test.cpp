/*
 * Pictures with times in seconds go into a GifFilm, the film's scope ends, and the finished file
 * is then examined from outside, mostly by decoding it again. The expected canvases come from a
 * scaling routine written here, so the writer's own scaling is checked against a second
 * calculation. Decoded frames carry delays in hundredths of a second and the full canvas as it
 * stands after that frame, which lets a frame that codes only a small rectangle be compared with a
 * whole picture. Other tests bound the file size, cut the writing short with a size limit and look
 * at the file's permissions.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "output/gif_film.h"
#include "gif_reader.h"
#include "picture/picture.h"
#include "file_size_limit.h"
#include "temp_folder.h"
#include "test_console.h"

namespace vev {
namespace {

using test::Film;
using test::readFilm;

IndexedImage blankPicture(int width, int height, uint8_t colour = 0)
{
    return IndexedImage{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, colour)};
}

void fill(IndexedImage& image, int x, int y, int w, int h, uint8_t colour)
{
    // Pixels are stored row by row and nothing is clipped, so the rectangle must lie inside the
    // picture: a column past the width would colour the start of the next row.
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) image.index[static_cast<size_t>(row) * image.width + column] = colour;
}

// The picture as the film shows it: 640 x 480, pixel (x, y) from source pixel
// (floor((x + 0.5) * w / 640), floor((y + 0.5) * h / 480)).
std::vector<uint8_t> shownAt4By3(const IndexedImage& image)
{
    std::vector<uint8_t> out(640u * 480u);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Doubling both sides of the formula keeps the half pixel in whole numbers. With width
            // 320, x = 19 gives 39 * 320 / 1280 = 9 and x = 20 gives 41 * 320 / 1280 = 10, so each
            // source column is shown twice.
            const int sx = (2 * x + 1) * image.width / 1280;
            const int sy = (2 * y + 1) * image.height / 960;
            out[static_cast<size_t>(y) * 640 + x] = image.index[static_cast<size_t>(sy) * image.width + sx];
        }
    return out;
}

int openNew(const std::filesystem::path& file)
{
    // The umask is taken off 0666 when the file is created; FileModeFollowsTheUmask depends on
    // that.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    return fd;
}

// Where two canvases first differ, for a useful failure.
std::string firstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
{
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            return "pixel (" + std::to_string(i % 640) + ", " + std::to_string(i / 640) + "): " +
                   std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
    // An empty result means the canvases are equal, which is why callers compare it with "". A
    // canvas that is merely cut short matches in the loop and is caught here.
    return actual.size() == expected.size() ? "" : "sizes differ";
}

TEST(GifFilm, FramesKeepTheirTimesAndShowEachPictureAt4By3)
{
    test::TempFolder folder;
    const auto file = folder.path() / "film.gif";

    // The two picture sizes, 720 x 400 and 320 x 200, must both end up on the same 640 x 480
    // canvas.
    IndexedImage text = blankPicture(720, 400, 1);
    fill(text, 9, 16, 90, 16, 14);
    IndexedImage graphics = blankPicture(320, 200);
    fill(graphics, 100, 50, 1, 100, 40);
    IndexedImage graphicsLater = graphics;
    fill(graphicsLater, 200, 20, 30, 1, 255);
    IndexedImage graphicsSoon = graphicsLater;
    fill(graphicsSoon, 10, 190, 3, 3, 9);

    {
        GifFilm film(openNew(file), file.string());
        film.addPicture(text, 0.0);
        film.addPicture(graphics, 0.5);
        film.addPicture(graphics, 0.7);        // unchanged: no frame
        film.addPicture(graphicsLater, 1.0);
        film.addPicture(graphicsSoon, 1.01);   // within 1/50 s: replaces the picture of 1.0
        film.addPicture(text, 1.25);
        film.finish(4.0);
        EXPECT_EQ(film.framesWritten(), 4);
    }

    const Film film = readFilm(file);
    EXPECT_EQ(film.width, 640);
    EXPECT_EQ(film.height, 480);
    EXPECT_FALSE(film.loops) << "the film plays once";
    const auto& palette = vgaPalette();
    ASSERT_EQ(film.palette.size(), 3u * 256u);
    for (size_t i = 0; i < 256; ++i) {
        const Rgb colour{film.palette[3 * i], film.palette[3 * i + 1], film.palette[3 * i + 2]};
        EXPECT_EQ(colour, palette[i]) << "colour " << i;
    }

    struct Expected {
        int delay;
        const IndexedImage* picture;
    };
    // A frame lasts until the next one starts: 0 to 0.5 s, 0.5 to 1.0 s, 1.0 to 1.25 s and 1.25 to
    // 4.0 s. The picture added at 1.01 takes over the start time of the one it replaces, hence 25
    // and not 24.
    const Expected expected[] = {{50, &text}, {50, &graphics}, {25, &graphicsSoon}, {275, &text}};
    ASSERT_EQ(film.frames.size(), std::size(expected));
    for (size_t i = 0; i < film.frames.size(); ++i) {
        const auto& frame = film.frames[i];
        EXPECT_EQ(frame.delay, expected[i].delay) << "frame " << i;
        EXPECT_FALSE(frame.localColours) << "frame " << i;
        EXPECT_EQ(frame.disposal, 1) << "frame " << i << " is left in place (do not dispose)";
        EXPECT_EQ(firstDifference(frame.canvas, shownAt4By3(*expected[i].picture)), "") << "frame " << i;
    }
    // The third frame codes only what changed: the line at y 20 and the
    // square at x 10-12, y 190-192: columns 20 to 459 and rows 48 to 462 at 4:3.
    const auto& third = film.frames[2];
    // Source column 10 starts at x = 20 and column 229, the end of the line, stops at 459 (919 *
    // 320 / 1280 = 229). Source row 20 starts at y = 48 (97 * 200 / 960 = 20) and row 192 stops at
    // 462 (925 * 200 / 960 = 192).
    EXPECT_EQ(third.x, 20);
    EXPECT_EQ(third.y, 48);
    EXPECT_EQ(third.w, 459 - 20 + 1);
    EXPECT_EQ(third.h, 462 - 48 + 1);
}

TEST(GifFilm, UnchangedPixelsGoTransparentWhenThatCodesSmaller)
{
    test::TempFolder folder;
    const auto file = folder.path() / "film.gif";
    // Noise that stays, with two small marks far apart: the rectangle
    // spans the noise, which codes far smaller as one transparent colour.
    IndexedImage noise = blankPicture(320, 200);
    uint32_t state = 12345;
    for (auto& pixel : noise.index) {
        // The fixed start value makes the same noise on every run. Taking the top byte modulo 200
        // keeps it to 0-199, so the marks in 250 and 251 differ from whatever they cover.
        state = state * 1664525u + 1013904223u;
        pixel = static_cast<uint8_t>((state >> 24) % 200);
    }
    IndexedImage marked = noise;
    fill(marked, 10, 10, 2, 2, 250);
    fill(marked, 300, 180, 2, 2, 251);
    const auto stillFile = folder.path() / "still.gif";
    {
        // A film of the first picture alone; subtracting its size from the other film's leaves the
        // cost of the second frame.
        GifFilm film(openNew(stillFile), stillFile.string());
        film.addPicture(noise, 0.0);
        film.finish(2.0);
    }
    {
        GifFilm film(openNew(file), file.string());
        film.addPicture(noise, 0.0);
        film.addPicture(marked, 1.0);
        film.finish(2.0);
    }
    const Film film = readFilm(file);
    ASSERT_EQ(film.frames.size(), 2u);
    EXPECT_EQ(film.frames[0].transparent, -1) << "the first frame is the whole picture";
    EXPECT_GE(film.frames[1].transparent, 0);
    EXPECT_EQ(firstDifference(film.frames[1].canvas, shownAt4By3(marked)), "");
    // The rectangle around both marks covers columns 20 to 603 and rows 24 to 436, or 584 x 413 =
    // 241192 pixels, nearly all unchanged noise. Coding that noise again would go far past the
    // bound.
    EXPECT_LT(std::filesystem::file_size(file) - std::filesystem::file_size(stillFile), 5'000u)
        << "the marks' frame is small";
}

// A session like the display loop's: a text screen, then segments drawn one
// by one, erased and drawn again elsewhere. gifsicle -O3 may shrink it by
// at most 15 %.
TEST(GifFilm, StaysWithin15PercentOfGifsicleO3)
{
    test::TempFolder folder;
    const auto file = folder.path() / "film.gif";
    test::TestConsole t;
    Console& console = t.console;
    {
        GifFilm film(openNew(file), file.string());
        for (int row = 0; row < 20; ++row) console.printText("Line of text number " + std::to_string(row));
        film.addPicture(renderIndexed(console.state()), 0.0);
        console.setMode(Mode::GraphicsMode);
        double time = 1.0;
        for (int pass = 0; pass < 3; ++pass) {
            for (int step = 0; step < 120; ++step) {
                // Twelve segments to a row and ten rows to a pass. The largest x is 40 + 120 + 88
                // + 30 = 278 and the largest y is 30 + 108 + 9 = 147, so every segment stays on
                // the 320 x 200 screen.
                const auto x = static_cast<int16_t>(40 + pass * 60 + step % 12 * 8);
                const auto y = static_cast<int16_t>(30 + step / 12 * 12);
                console.drawLine(x, y, static_cast<int16_t>(x + 30), static_cast<int16_t>(y + 9),
                                 static_cast<int16_t>(pass == 2 ? 0 : 32 + step % 24));
                // Returning to the same place makes each step's text overwrite the last, so
                // consecutive pictures differ in little more than a segment and a number.
                console.setCursor(24, 1);
                console.printText("step " + std::to_string(step));
                film.addPicture(renderIndexed(console.state()), time);
                time += 0.02;
            }
        }
        film.finish(time + 1.0);
    }
    const auto ours = std::filesystem::file_size(file);
    const auto optimised = test::gifsicleO3Size(file);
    std::cout << "film " << ours << " bytes, gifsicle -O3 " << optimised << " bytes\n";
    // The allowance is taken on gifsicle's size: 100000 bytes from gifsicle would allow 115000
    // here.
    EXPECT_LE(static_cast<double>(ours), 1.15 * static_cast<double>(optimised))
        << ours << " bytes, gifsicle -O3 " << optimised;
}

TEST(GifFilm, FilmWithoutPicturesIsOneBlackFrame)
{
    test::TempFolder folder;
    // The temporary film is destroyed at the end of this statement, before the file is read.
    const auto file = folder.path() / "film.gif";
    { GifFilm(openNew(file), file.string()).finish(0.0); }
    const Film film = readFilm(file);
    ASSERT_EQ(film.frames.size(), 1u);
    EXPECT_EQ(firstDifference(film.frames[0].canvas, std::vector<uint8_t>(640u * 480u, 0)), "");
}

TEST(GifFilm, AFullDiskEndsTheFilmAfterItsLastWholeFrame)
{
    test::TempFolder folder;
    const auto file = folder.path() / "film.gif";
    constexpr rlim_t limit = 30'000;
    std::string message;
    int framesBefore = 0;
    {
        // Declared before the film, so the limit is still in force while the film is destroyed.
        const test::FileSizeLimit fullDisk(limit);
        GifFilm film(openNew(file), file.string());
        IndexedImage picture = blankPicture(320, 200);
        try {
            for (int i = 0; i < 200; ++i) {
                // A square of stripes a frame, so that each frame takes a few hundred bytes.
                for (int stripe = 0; stripe < 20; ++stripe)
                    fill(picture, (i * 37) % 280, (i * 11) % 160 + stripe * 2, 40, 2, static_cast<uint8_t>(i * 7 + stripe * 13));
                film.addPicture(picture, i * 0.1);
                // Reached only when addPicture returns, so after an error it still holds the count
                // from the last call that succeeded, the number of frames the file must contain.
                framesBefore = film.framesWritten();
            }
            film.finish(30.0);
        } catch (const FilmWriteError& error) {
            message = error.what();
            film.finish(30.0); // ends the file; reports nothing new
        }
    }
    // The message stays empty if no error was thrown, so this also fails when the film never
    // reaches the limit.
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_LE(std::filesystem::file_size(file), limit);
    const Film film = readFilm(file);
    EXPECT_EQ(static_cast<int>(film.frames.size()), framesBefore);
    // Guards against a pass in which the writing failed almost at once.
    EXPECT_GT(framesBefore, 3);
}

TEST(GifFilm, FileModeFollowsTheUmask)
{
    // The film is an ordinary file: giflib's own opening would make it 0600.
    test::TempFolder folder;
    const auto file = folder.path() / "film.gif";
    const mode_t previous = umask(022);
    { GifFilm(openNew(file), file.string()).finish(1.0); }
    // The umask belongs to the whole process. It is put back before the assertions, because a
    // failing ASSERT returns at once and would leave it changed for later tests.
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits; 0666 without 022 leaves 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

} // namespace
} // namespace vev
