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
    if (console.pictureVersion() != takenVersion_) {
        const double at = now();
        // A screen that waits is always filmed, however soon after a frame.
        // A hair of slack, so that a headless session's polls land on the
        // frame's time.
        if (read != Read::Poll || at - takenAt_ >= frameSeconds - 1e-9) take(console, at);
    }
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
