#pragma once

// The page's address parameters: the only outside input the page reads, so
// they go nowhere but through the key script's parser and number checks.

#include <optional>
#include <string>
#include <string_view>

#include "script/key_script.h"

namespace vev {

// The longest value each parameter can mean (keys= has none: a script may be
// as long as an address), and the most characters of a refused name or value
// that a refusal quotes. The page cuts longer ones short before they reach
// the program (page_facts.cpp tells it these), which refuses them all the
// same.
inline constexpr size_t longestClockValue = std::string_view("HH:MM:SS.CC").size();
inline constexpr size_t longestSpeedValue = 32;
inline constexpr size_t longestMuteValue = 1;
inline constexpr size_t longestIdleValue = 32;
inline constexpr size_t longestQuoted = 40;

struct PageOptions {
    KeyScript script;             // keys=, or a shared link's recorded session: typed first
    bool replay = false;          // the script is a shared link's: its {shot}s save nothing, a key stops it
    std::optional<double> clock;  // clock=: fixed time of day, seconds since midnight
    double speed = 0;             // speed=: keyboard polls per second at most; 0: no limit
    bool mute = false;            // mute=1: no bell
    bool everyPoll = false;       // everypoll=1: a still loop's passes are run, not skipped (--every-poll)
    double idleLimit = 2;         // idle=: a link's replay keeps no pause longer, in seconds; 0: every pause
    bool operator==(const PageOptions&) const = default;
};

// Either the options, or the one-line refusal the page shows instead of the
// program.
struct PageQuery {
    std::optional<PageOptions> options;
    std::string refusal;
    bool badLink = false; // the refusal is of the link's recorded session: it is not a key script
};

// Reads the query of the page's address, with or without its leading '?':
// "keys=SCRIPT&clock=HH:MM:SS.CC&speed=N&mute=1&idle=S", in any order, each at most
// once. Values are percent-decoded; a '+' stays a plus (the key script needs
// it for the keypad's +), so a blank is written %20. Unknown names, bad
// escapes and bad values are refused, as the command line refuses them.
// `replay` is the recorded session of a shared link (the page has already
// checked and inflated it): a key script to replay, which keys= may not
// accompany.
PageQuery readPageQuery(std::string_view query, const std::optional<std::string>& replay = std::nullopt);

} // namespace vev
