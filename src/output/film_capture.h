#pragma once

#include <memory>

#include "output/gif_film.h"
#include "picture/picture.h"
#include "screen/session_observer.h"

namespace vev {

// How the film keeps time. A window's film follows the real time; a headless
// run has none, so its film makes its own: each keyboard poll takes 1/speed
// of a second, each further key of a typed line 0.1 s, and a screen that
// waits for an answer stays at least 1 s.
struct FilmTiming {
    bool realTime = false;
    double pollsPerSecond = 500;
};

// Films a run: at every keyboard read the picture is finished, so that is
// where it is taken, at most every 1/50 s while the program polls and always
// when it waits; the last picture is taken when the run starts to end.
class FilmCapture final : public SessionObserver {
public:
    static constexpr double answerSeconds = 1.0;
    static constexpr double typingSeconds = 0.1;
    static constexpr double frameSeconds = 1.0 / 50;
    static constexpr double lastPictureSeconds = 1.0;

    FilmCapture(std::unique_ptr<GifFilm> film, FilmTiming timing);

    // Every read, for a headless film's time goes on at each; no keys.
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
    FilmTiming timing_;
    double simulated_ = 0;
    double realStart_ = 0;
    uint64_t takenVersion_ = ~uint64_t{0};
    double takenAt_ = -1;
    IndexedImage picture_;
    bool finished_ = false;
};

} // namespace vev
