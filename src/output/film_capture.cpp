#include "output/film_capture.h"

#include <time.h>

#include <algorithm>
#include <utility>

#include "screen/console.h"

namespace vev {

namespace {

// The coarse monotonic clock: the window's display loop polls about a million
// times a second, and a frame needs only 1/100 s.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

FilmCapture::FilmCapture(std::unique_ptr<GifFilm> film, FilmTiming timing)
    : film_(std::move(film)), timing_(timing), realStart_(monotonicSeconds())
{
}

double FilmCapture::now() const
{
    return timing_.realTime ? monotonicSeconds() - realStart_ : simulated_;
}

void FilmCapture::take(const Console& console, double at)
{
    renderIndexed(console.state(), PictureOptions{}, picture_);
    film_->addPicture(picture_, at);
    takenVersion_ = console.pictureVersion();
    takenAt_ = at;
}

void FilmCapture::keyboardRead(const Console& console, Read read)
{
    if (finished_) return;
    if (console.pictureVersion() != takenVersion_) {
        const double at = now();
        // A screen that waits is always filmed, however soon after a frame.
        if (read != Read::Poll || at - takenAt_ >= frameSeconds) take(console, at);
    }
    if (timing_.realTime) return;
    switch (read) {
    case Read::Poll: simulated_ += 1.0 / timing_.pollsPerSecond; break;
    case Read::Answer: simulated_ += answerSeconds; break;
    case Read::Typing: simulated_ += typingSeconds; break;
    }
}

void FilmCapture::runEnding(const Console& console)
{
    if (finished_) return;
    if (console.pictureVersion() != takenVersion_) take(console, std::max(now(), takenAt_));
    finish();
}

void FilmCapture::finish()
{
    if (finished_) return;
    finished_ = true;
    film_->finish(std::max(now(), takenAt_) + lastPictureSeconds);
}

} // namespace vev
