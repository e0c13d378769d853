#pragma once

// A moment of a key script to go to (--seek POINT): a mark ({mark NAME}), a
// count of keyboard reads, or a time of the session. Going there is cutting
// the script: what a straight replay plays up to that moment, and nothing
// after it, so that the moment reached is byte for byte the one a {shot} at
// that place shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/key_script.h"

namespace vev {

// The snapshot a headless --seek writes.
inline constexpr std::string_view seekShotName = "seek";

struct SeekPoint {
    enum class Kind : uint8_t { Reads, Mark, Time } kind = Kind::Reads;
    int64_t reads = 0;    // Kind::Reads: keyboard reads played before the moment
    std::string mark;     // Kind::Mark: the mark's name
    double seconds = 0;   // Kind::Time: seconds from the session's start
};

// POINT as the command line writes it: "mark:NAME", a plain count ("1200"),
// or a time as seconds ("90s", "2.5s") or minutes and seconds ("1:30",
// "1:02:03"). Nothing when it is none of these.
std::optional<SeekPoint> parseSeekPoint(std::string_view text);

struct SeekCut {
    KeyScript script;                    // the script up to the moment
    int64_t reads = 0;                   // the keyboard reads it plays
    std::optional<std::string> complaint; // why there is no such moment
};

// The script up to `point`, then `shotName`'s {shot} when given, so that the
// shot shows what a {shot} written at that place shows: at a mark, the
// items up to the mark; at a count of N reads, the items up to the N-th key
// or poll (a wait cut at its exact poll) and the {clock}s right after it,
// which take effect with it; at a time, the items before the {at} of the
// first key that came later (or the whole script, up to the session's end).
// Every item before the point is kept where it
// stands; with `shotName` the script's own {shot}s become marks of the same
// names, which play as they do but write nothing (leaving one out could bring
// a clock after it forward). A point past the script's end, a mark it lacks, or a time in a script that
// keeps none give a complaint instead.
SeekCut cutAtSeekPoint(const KeyScript& script, const SeekPoint& point, std::optional<std::string_view> shotName);

} // namespace vev
