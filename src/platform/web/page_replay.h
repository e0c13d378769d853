#pragma once

// How far a shared link's session is replayed, as vevPageReplay says it, and
// the page's names for the states (page_facts.cpp writes them for the page).
// Differs: a check of the session did not hold, and the replay stopped there;
// Paused: the viewer paused it, and the picture holds.

#include <array>
#include <string_view>

namespace vev {

enum class PageReplayState { Replaying = 0, Done = 1, Stopped = 2, Differs = 3, Paused = 4 };
inline constexpr std::array<std::string_view, 5> pageReplayStateNames = {"replaying", "done", "stopped", "differs",
                                                                         "paused"};

} // namespace vev
