#pragma once

// What the page must be sent of a new picture: only the rows that changed, so
// that a blinking cursor costs two rows of pixels and not a whole screen.

#include <cstdint>
#include <optional>

#include "picture/picture.h"
#include "screen/keys.h"

namespace vev {

struct RowSpan {
    int first = 0; // first changed row
    int count = 0; // rows from `first` to the last changed one; 0: nothing changed
    bool operator==(const RowSpan&) const = default;
};

// The rows of `next` that differ from `shown`; every row when the sizes differ
// (a change of mode).
RowSpan changedRows(const IndexedImage& shown, const IndexedImage& next);

// The page sends each key as one number: a character code below 256, or 256 +
// a keys::Special for keys that produce no character. Anything else (a
// character the console does not know, a number out of range) gives nothing.
std::optional<Key> keyFromPage(int32_t code);

} // namespace vev
