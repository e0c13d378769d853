/*
 * Narrows a new picture to one span of changed rows for the page, and turns the numbers the page
 * sends for keys back into Keys.
 */
#include "platform/web/page_frames.h"

#include <algorithm>
#include <cstring>

namespace vev {

RowSpan changedRows(const IndexedImage& shown, const IndexedImage& next)
{
    // Must come first: the row offsets below use next.width for both images.
    if (shown.width != next.width || shown.height != next.height) return RowSpan{0, next.height};
    const auto rowDiffers = [&](int y) {
        const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(next.width);
        return std::memcmp(shown.index.data() + offset, next.index.data() + offset, static_cast<size_t>(next.width)) != 0;
    };
    int first = 0;
    while (first < next.height && !rowDiffers(first)) ++first;
    if (first == next.height) return RowSpan{};
    // Row `first` differs, so this scan stops there at the latest. Changes in rows 3 and 10 give
    // first 3, count 8, equal rows between included.
    int last = next.height - 1;
    while (last > first && !rowDiffers(last)) --last;
    return RowSpan{first, last - first + 1};
}

std::optional<Key> keyFromPage(int32_t code)
{
    constexpr int32_t specialBase = 256;
    constexpr int32_t specialKeys = static_cast<int32_t>(keys::Special::F12) + 1;
    // The cast is made only for codes from 256 to 256 + F12.
    if (code >= specialBase && code < specialBase + specialKeys)
        return keys::special(static_cast<keys::Special>(code - specialBase));
    const bool printable = code >= 0x20 && code <= 0x7E;
    const bool control = code == keys::enter || code == keys::backspace || code == keys::escape || code == keys::tab;
    if (printable || control) return Key(static_cast<char>(code));
    return std::nullopt;
}

} // namespace vev
