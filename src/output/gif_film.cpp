#include "output/gif_film.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "picture/scaling.h"
#include "writer/output_writer.h"

namespace vev {

namespace {

constexpr int gifColours = 256;
constexpr int64_t longestDelay = 65535; // hundredths: the GIF field is 16 bits

// Film time in hundredths. A film runs far short of this; a time beyond it
// (or no number at all) is held there rather than overflow the count.
int64_t hundredthsOf(double seconds)
{
    constexpr double longestFilm = 1e9;
    if (!(seconds > 0)) return 0;
    return std::llround(std::min(seconds, longestFilm) * 100.0);
}

} // namespace

GifFilm::GifFilm(int fd, std::string fileName) : fd_(fd), fileName_(std::move(fileName))
{
    const size_t size = static_cast<size_t>(width) * height;
    canvas_.assign(size, 0);
    pending_.assign(size, 0);
    scratch_.assign(size, 0);

    int error = 0;
    gif_ = EGifOpen(this, &GifFilm::writeToBuffer, &error);
    if (!gif_) {
        ::close(fd_);
        throw FilmWriteError(fileName_ + ": " + GifErrorString(error));
    }
    EGifSetGifVersion(gif_, true); // GIF89a: frame delays and transparency
    std::array<GifColorType, gifColours> colours{};
    const auto& palette = vgaPalette();
    for (int i = 0; i < gifColours; ++i)
        colours[static_cast<size_t>(i)] = GifColorType{palette[static_cast<size_t>(i)].r, palette[static_cast<size_t>(i)].g,
                                                       palette[static_cast<size_t>(i)].b};
    ColorMapObject* map = GifMakeMapObject(gifColours, colours.data());
    std::vector<uint8_t> header;
    output_ = &header;
    const int status = map ? EGifPutScreenDesc(gif_, width, height, 8, 0, map) : GIF_ERROR;
    GifFreeMapObject(map);
    try {
        checkGif(status, "writing the film's header");
        commit(header);
    } catch (...) {
        closeGif();
        ::close(fd_);
        throw;
    }
}

GifFilm::~GifFilm()
{
    if (finished_) return;
    try {
        finish(static_cast<double>(pendingStart_) / 100.0 + 1.0);
    } catch (...) {
        // The file is closed as well as it could be; a destructor cannot say more.
    }
}

int GifFilm::writeToBuffer(GifFileType* gif, const unsigned char* bytes, int length)
{
    auto* film = static_cast<GifFilm*>(gif->UserData);
    film->output_->insert(film->output_->end(), bytes, bytes + length);
    return length;
}

void GifFilm::checkGif(int status, const char* step)
{
    if (status != GIF_OK) fail(std::string(step) + ": " + GifErrorString(gif_->Error));
}

// Appends whole frames to the file. A failed write leaves the file cut back
// to its last whole frame, so that finish() can still end it properly. A
// film given up at a stop (a pipe whose reader stopped reading) only writes
// no more; finish() tells.
void GifFilm::commit(const std::vector<uint8_t>& bytes)
{
    if (failed_) return;
    const OutputWrite write = writeOutput(fd_, bytes.data(), bytes.size());
    if (write.end == OutputWrite::End::givenUp) {
        failed_ = true;
        givenUp_ = true;
        return;
    }
    if (write.end == OutputWrite::End::failed) {
        if (ftruncate(fd_, committed_) == 0) (void)lseek(fd_, committed_, SEEK_SET);
        fail(std::strerror(write.error));
    }
    committed_ += static_cast<off_t>(bytes.size());
}

void GifFilm::fail(const std::string& why)
{
    failed_ = true;
    throw FilmWriteError(fileName_ + ": cannot write the film (" + why + "); it ends after its last whole frame");
}

void GifFilm::scaleInto(const IndexedImage& picture, std::vector<uint8_t>& out)
{
    if (picture.width != mappedWidth_ || picture.height != mappedHeight_) {
        columnMap_ = nearestMap(picture.width, width);
        rowMap_ = nearestMap(picture.height, height);
        mappedWidth_ = picture.width;
        mappedHeight_ = picture.height;
    }
    int previousRow = -1;
    for (int y = 0; y < height; ++y) {
        uint8_t* target = out.data() + static_cast<size_t>(y) * width;
        const int sourceRow = rowMap_[static_cast<size_t>(y)];
        if (sourceRow == previousRow) { // a stretched row repeats the row above
            std::memcpy(target, target - width, width);
            continue;
        }
        const uint8_t* source = picture.index.data() + static_cast<size_t>(sourceRow) * picture.width;
        for (int x = 0; x < width; ++x) target[x] = source[columnMap_[static_cast<size_t>(x)]];
        previousRow = sourceRow;
    }
}

void GifFilm::addPicture(const IndexedImage& picture, double seconds)
{
    if (failed_ || finished_) return;
    // The same source picture again costs a comparison, not a scaling.
    if (hasPending_ && picture.width == lastSourceWidth_ && picture.height == lastSourceHeight_ &&
        picture.index == lastSource_)
        return;
    lastSource_ = picture.index;
    lastSourceWidth_ = picture.width;
    lastSourceHeight_ = picture.height;

    const int64_t start = std::max<int64_t>(hundredthsOf(seconds), pendingStart_);
    scaleInto(picture, scratch_);
    if (hasPending_ && scratch_ == pending_) return;
    if (hasPending_ && start - pendingStart_ >= shortestFrame) {
        writePending(start - pendingStart_);
        pendingStart_ = start;
    } else if (!hasPending_) {
        pendingStart_ = start;
    }
    // Otherwise the new picture replaces the pending one within its 1/50 s.
    pending_.swap(scratch_);
    hasPending_ = true;
}

GifFilm::Rect GifFilm::changedRect() const
{
    if (framesWritten_ == 0) return Rect{0, 0, width, height};
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* now = pending_.data() + static_cast<size_t>(y) * width;
        const uint8_t* before = canvas_.data() + static_cast<size_t>(y) * width;
        if (std::memcmp(now, before, width) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        int x0 = 0;
        while (now[x0] == before[x0]) ++x0;
        int x1 = width - 1;
        while (now[x1] == before[x1]) --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    if (bottom < 0) return Rect{0, 0, 1, 1}; // nothing changed: one transparent pixel carries the delay
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

// A colour that no changed pixel of `rect` has, to stand for "unchanged";
// -1 when the changed pixels use all 256.
int GifFilm::unusedColour(const Rect& rect) const
{
    std::array<bool, gifColours> used{};
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        for (int x = rect.x; x < rect.x + rect.w; ++x)
            if (pending_[row + x] != canvas_[row + x]) used[pending_[row + x]] = true;
    }
    for (int i = 0; i < gifColours; ++i)
        if (!used[static_cast<size_t>(i)]) return i;
    return -1;
}

// One frame through giflib into `into`: its control block (delay, and the
// transparent colour when `transparent` >= 0), descriptor and pixels.
void GifFilm::encodeFrame(const Rect& rect, int64_t delay, int transparent, std::vector<uint8_t>& into)
{
    into.clear();
    output_ = &into;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // each frame draws over the ones before
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(std::clamp<int64_t>(delay, 0, longestDelay));
    control.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    checkGif(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), "writing a frame");
    checkGif(EGifPutImageDesc(gif_, rect.x, rect.y, rect.w, rect.h, false, nullptr), "writing a frame");
    std::vector<GifPixelType> line(static_cast<size_t>(rect.w));
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const size_t row = static_cast<size_t>(y) * width + rect.x;
        const uint8_t* now = pending_.data() + row;
        const uint8_t* before = canvas_.data() + row;
        for (int x = 0; x < rect.w; ++x)
            line[static_cast<size_t>(x)] = transparent >= 0 && now[x] == before[x] ? static_cast<GifPixelType>(transparent) : now[x];
        checkGif(EGifPutLine(gif_, line.data(), rect.w), "writing a frame");
    }
}

// Writes the pending picture as a frame of `delay` hundredths: the changed
// rectangle, coded both opaque and with its unchanged pixels transparent,
// whichever is smaller.
void GifFilm::writePending(int64_t delay)
{
    const Rect rect = changedRect();
    encodeFrame(rect, delay, -1, opaqueBytes_);
    const std::vector<uint8_t>* chosen = &opaqueBytes_;
    const int transparent = framesWritten_ > 0 ? unusedColour(rect) : -1;
    if (transparent >= 0) {
        encodeFrame(rect, delay, transparent, transparentBytes_);
        if (transparentBytes_.size() < opaqueBytes_.size()) chosen = &transparentBytes_;
    }
    commit(*chosen);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const size_t row = static_cast<size_t>(y) * width + rect.x;
        std::memcpy(canvas_.data() + row, pending_.data() + row, static_cast<size_t>(rect.w));
    }
    ++framesWritten_;
    hundredthsWritten_ += std::clamp<int64_t>(delay, 0, longestDelay);
}

void GifFilm::closeGif()
{
    if (!gif_) return;
    std::vector<uint8_t> trailer;
    output_ = &trailer;
    int error = 0;
    const int status = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (status != GIF_OK) {
        failed_ = true;
        return;
    }
    // The trailer goes in even after a failed write: the file was cut back to
    // its last whole frame, which usually leaves room for one byte. Not into
    // a pipe given up: it takes nothing.
    if (givenUp_) return;
    if (writeOutput(fd_, trailer.data(), trailer.size()).end != OutputWrite::End::whole) failed_ = true;
}

void GifFilm::finish(double seconds)
{
    if (finished_) return;
    finished_ = true;
    std::string failure;
    if (!failed_) {
        try {
            if (!hasPending_) hasPending_ = true; // a film with no picture shows the black screen
            const int64_t end = std::max<int64_t>(hundredthsOf(seconds), pendingStart_ + shortestFrame);
            writePending(end - pendingStart_);
        } catch (const FilmWriteError& error) {
            failure = error.what();
        }
    }
    const bool failedBefore = failed_;
    closeGif();
    const bool closed = ::close(fd_) == 0;
    if (givenUp_) throw FilmWriteError(fileName_ + ": " + givenUpText());
    if (!failure.empty()) throw FilmWriteError(failure);
    if (failedBefore) return; // addPicture already threw for it
    if (failed_ || !closed) throw FilmWriteError(fileName_ + ": the film could not be closed properly");
}

} // namespace vev
