#pragma once

// Blocks of text the screens print, built on printText: every line is one
// printText, so it ends its row like any other.

#include <span>
#include <string_view>

#include "screen/console.h"

namespace vev {

// The lines one under the other, from the cursor.
void printLines(Console& console, std::span<const std::string_view> lines);

// An empty frame of three rows, `indent` blanks in: a "+" edge of `inner`
// "=", a "|" row of `inner` blanks, and the edge again.
void printFrame(Console& console, int indent, int inner);

} // namespace vev
