#pragma once

// A film of the console as an animated GIF, streamed to a file as the
// pictures come: the pictures at 4:3, sharp, in the 256 VGA colours of one
// global colour table, each frame only the rectangle that changed, its
// unchanged pixels transparent when that codes smaller. Only the last
// picture written, the picture not yet written and a scratch picture are
// held in memory, whatever the length of the film.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

#include "picture/picture.h"

struct GifFileType;

namespace vev {

// A film file could not be written (the disk is full). The file still ends
// properly after the last whole frame.
struct FilmWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class GifFilm {
public:
    static constexpr int width = 640;
    static constexpr int height = 480;
    // Pictures closer together than this (in hundredths) become one frame:
    // a frame lasts at least 1/50 s.
    static constexpr int64_t shortestFrame = 2;

    // Takes over `fd`, a new empty file open for writing, and writes the
    // film's header at once. `fileName` names the file in messages.
    GifFilm(int fd, std::string fileName);
    // Finishes the film if finish() was not called; never throws.
    ~GifFilm();
    GifFilm(const GifFilm&) = delete;
    GifFilm& operator=(const GifFilm&) = delete;

    // The picture shown from `seconds` of film time on (never earlier than a
    // picture before it). A picture equal to the one before it adds nothing.
    // Throws FilmWriteError when the file cannot be written.
    void addPicture(const IndexedImage& picture, double seconds);

    // Ends the film at `seconds`: the last picture is shown until then, and
    // the GIF's trailer closes the file. Throws FilmWriteError (after closing
    // the file as well as it can) when the file cannot be written.
    void finish(double seconds);

    // Frames written to the file so far, and how long they are shown in
    // hundredths; whether a write failed (or was given up), so that the film
    // ends after its last whole frame.
    int framesWritten() const { return framesWritten_; }
    int64_t hundredthsWritten() const { return hundredthsWritten_; }
    bool failed() const { return failed_; }
    // A stop came while the file took nothing (writer/output_writer.h): it
    // writes no more, and finish() throws to say so.
    bool givenUp() const { return givenUp_; }

private:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    static int writeToBuffer(GifFileType* gif, const unsigned char* bytes, int length);

    void scaleInto(const IndexedImage& picture, std::vector<uint8_t>& out);
    void writePending(int64_t delay);
    Rect changedRect() const;
    void encodeFrame(const Rect& rect, int64_t delay, int transparent, std::vector<uint8_t>& into);
    int unusedColour(const Rect& rect) const;
    void commit(const std::vector<uint8_t>& bytes);
    void fail(const std::string& why);
    void checkGif(int status, const char* step);
    void closeGif();

    int fd_;
    std::string fileName_;
    GifFileType* gif_ = nullptr;
    std::vector<uint8_t>* output_ = nullptr; // where giflib's bytes go now
    std::vector<uint8_t> opaqueBytes_, transparentBytes_;
    off_t committed_ = 0;  // bytes of whole frames in the file
    bool failed_ = false;
    bool givenUp_ = false; // a stop came while the file took nothing
    bool finished_ = false;

    std::vector<uint8_t> canvas_;   // what a viewer shows after the frames written
    std::vector<uint8_t> pending_;  // the newest picture, not yet written
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> lastSource_;
    int lastSourceWidth_ = 0, lastSourceHeight_ = 0;
    std::vector<int> columnMap_, rowMap_;
    int mappedWidth_ = 0, mappedHeight_ = 0;
    bool hasPending_ = false;
    int64_t pendingStart_ = 0; // hundredths
    int framesWritten_ = 0;
    int64_t hundredthsWritten_ = 0;
};

} // namespace vev
