#pragma once

// The value a {check} item holds: what the console shows, in 64 bits, so that
// a replay can tell at once whether it still shows what the recorded run
// showed, and which part of it differs. Written as 16 hex digits, most
// significant first:
//
//   digit 1      the mode: 0 text with 80 columns, 1 text with 40 columns,
//                2 graphics
//   digits 2-8   the text: the top 28 bits of XXH64 (seed 0) of the text
//                grid, row by row from the top, each cell of the mode's
//                columns as two bytes, its character and its attribute
//   digits 9-16  the pixels: the top 32 bits of XXH64 (seed 0) of the
//                320 x 200 pixel bytes, row by row from the top, each the
//                colour's palette index (whatever the mode)
//
// docs/key-scripts.md gives the same layout for other tools.

#include <cstdint>
#include <string>

namespace vev {

struct ConsoleState;

uint64_t screenCheck(const ConsoleState& state);

// The parts of a check value.
inline int checkMode(uint64_t check) { return static_cast<int>(check >> 60); }
inline uint32_t checkText(uint64_t check) { return static_cast<uint32_t>(check >> 32) & 0x0FFF'FFFFu; }
inline uint32_t checkPixels(uint64_t check) { return static_cast<uint32_t>(check); }

// The mode digit as a message names it ("graphics", "text with 80 columns").
std::string checkModeName(int mode);

} // namespace vev
