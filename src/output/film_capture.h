#pragma once

#include <memory>

#include "output/gif_film.h"
#include "picture/picture.h"
#include "screen/session_observer.h"
#include "session/session_clock.h"

namespace vev {

// Films a run: at every keyboard read the picture is finished, so that is
// where it is taken, at most every 1/50 s of the session's time while the
// program polls and always when it waits (a headless session's screen that
// waits stays SessionClock::answerSeconds); the last picture is taken when
// the run starts to end.
class FilmCapture final : public SessionObserver {
public:
    static constexpr double frameSeconds = 1.0 / 50;
    static constexpr double lastPictureSeconds = 1.0;

    FilmCapture(std::unique_ptr<GifFilm> film, const SessionClock& clock);

    // Every read, for any may be the first one a frame later; no keys.
    Listening listening() const override { return {1, false}; }
    void keyboardRead(const Console& console, Read read) override;
    void runEnding(const Console& console) override;

    // Ends the film on its last picture; does nothing the second time. Throws
    // FilmWriteError when the file could not be written whole.
    void finish();
    // Once finished: the frames of the film, how long they are shown in
    // hundredths, and whether it was cut short by a write that failed.
    int frames() const { return film_->framesWritten(); }
    int64_t hundredths() const { return film_->hundredthsWritten(); }
    bool failed() const { return film_->failed(); }
    // The film's time now, in seconds from its start.
    double now() const;

private:
    void take(const Console& console, double at);

    std::unique_ptr<GifFilm> film_;
    const SessionClock& clock_;
    uint64_t takenVersion_ = ~uint64_t{0};
    double takenAt_ = -1;
    IndexedImage picture_;
    bool finished_ = false;
};

} // namespace vev
