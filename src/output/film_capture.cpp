#include "output/film_capture.h"

#include <algorithm>
#include <utility>

#include "screen/console.h"

namespace vev {

FilmCapture::FilmCapture(std::unique_ptr<GifFilm> film, const SessionClock& clock)
    : film_(std::move(film)), clock_(clock)
{
}

double FilmCapture::now() const { return clock_.now(); }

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
    // A screen that waits is always looked at, however soon after a frame; a
    // poll only once a frame's time since the last look is up (the time
    // first: the picture's version costs a comparison after each drawing).
    // A hair of slack, so that a headless session's polls land on the
    // frame's time.
    const double at = now();
    if (read == Read::Poll && at - lookedAt_ < frameSeconds - 1e-9) return;
    look(console, at);
}

// The picture film is taken when it changed since the last.
void FilmCapture::look(const Console& console, double at)
{
    lookedAt_ = at;
    if (console.pictureVersion() != takenVersion_) take(console, at);
}

// The picture stands still: a change not yet filmed is taken at the first
// look, and the others only keep the looks' pace.
void FilmCapture::pollsPassed(const Console& console, const PassedPolls& passed)
{
    if (finished_) return;
    const auto due = [&](int64_t poll) { return clock_.nowAfterPolls(poll) - lookedAt_ >= frameSeconds - 1e-9; };
    passed.eachLook(due, [&](int64_t k) { look(console, clock_.nowAfterPolls(passed.poll(k))); });
}

void FilmCapture::runEnding(const Console& console)
{
    if (finished_) return;
    if (console.pictureVersion() != takenVersion_) take(console, std::max(now(), takenAt_));
    // A film given up at a stop says so once it is closed: the run ends by
    // its signal, not by the film.
    if (film_->givenUp()) return;
    finish();
}

void FilmCapture::finish()
{
    if (finished_) return;
    finished_ = true;
    film_->finish(std::max(now(), takenAt_) + lastPictureSeconds);
}

} // namespace vev
