#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "output/film_capture.h"
#include "gif_reader.h"
#include "picture/picture.h"
#include "temp_folder.h"
#include "test_console.h"

namespace vev {
namespace {

std::unique_ptr<GifFilm> newFilm(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    return std::make_unique<GifFilm>(fd, file.string());
}

std::vector<int> delaysOf(const test::Film& film)
{
    std::vector<int> delays;
    for (const auto& frame : film.frames) delays.push_back(frame.delay);
    return delays;
}

// Headless film time: a prompt waiting for its answer stays 1 s, each further
// key of the line 0.1 s, each poll 1/speed s with a frame at most every
// 1/50 s, and the last picture (taken before the end clears the screen) 1 s.
TEST(FilmCapture, HeadlessFilmKeepsTimeByReadsAndPolls)
{
    test::TempFolder folder;
    const auto file = folder.path() / "film.gif";
    test::TestConsole t;
    Console& console = t.console;
    SessionClock clock({false, 500});
    clock.follow(console.state());
    FilmCapture capture(newFilm(file), clock);
    console.addObserver(capture);

    t.backend.type("ab\n");
    console.readLine("Name? ");             // frames at 0, 1.0 ("a"), 1.1 ("ab")
    console.setMode(Mode::GraphicsMode);
    for (int step = 0; step < 50; ++step) { // 50 polls of 2 ms: a frame every 10 polls
        console.drawLine(static_cast<int16_t>(step), 0, static_cast<int16_t>(step), 100, 14);
        console.pollKey();
    }
    const IndexedImage last = renderIndexed(console.state());
    console.endRun();                        // the last picture, then the screen clears
    EXPECT_EQ(console.state().mode, Mode::TextMode);

    const test::Film film = test::readFilm(file);
    // The first poll of the graphics screen comes at 1.2 s; polls go on to
    // 1.3 s, where the run ends and the last picture stays 1 s.
    const std::vector<int> expected{100, 10, 10, 2, 2, 2, 2, 2, 100};
    EXPECT_EQ(delaysOf(film), expected);
    ASSERT_FALSE(film.frames.empty());
    std::vector<uint8_t> lastShown(640u * 480u);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            lastShown[static_cast<size_t>(y) * 640 + x] = last.index[static_cast<size_t>((2 * y + 1) * 200 / 960) * 320 + (2 * x + 1) * 320 / 1280];
    EXPECT_TRUE(film.frames.back().canvas == lastShown) << "the film ends on the last picture of the run";
}

// A screen that waits for one key right after a frame still gets its frame.
TEST(FilmCapture, AWaitingScreenIsFilmedHoweverSoonAfterAFrame)
{
    test::TempFolder folder;
    const auto file = folder.path() / "film.gif";
    test::TestConsole t;
    Console& console = t.console;
    SessionClock clock({false, 500});
    clock.follow(console.state());
    FilmCapture capture(newFilm(file), clock);
    console.addObserver(capture);

    t.backend.type("   "); // the poll takes one
    console.setMode(Mode::GraphicsMode);
    console.pollKey();                          // a frame of the empty screen at 0
    console.drawLine(0, 0, 319, 199, 12);
    console.waitKey();                          // 2 ms later: the line is shown 1 s
    console.drawLine(0, 199, 319, 0, 10);
    console.waitKey();
    capture.finish();

    const test::Film film = test::readFilm(file);
    ASSERT_EQ(film.frames.size(), 2u);
    EXPECT_EQ(film.frames[0].delay, 100) << "the empty screen's frame gave way to the line's within 1/50 s";
    EXPECT_EQ(film.frames[1].delay, 200);
    EXPECT_EQ(film.frames[1].canvas[static_cast<size_t>(479) * 640], 10);
}

} // namespace
} // namespace vev
