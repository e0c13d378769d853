#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/web/page_query.h"
#include "session/platform.h"
#include "session/script_player.h"

namespace vev {

// The page's clock and keys are looked at once every so many polls: a call
// out to JavaScript costs more than a whole poll of the display loop, and
// 256 polls take a small fraction of a millisecond.
inline constexpr int pollsPerLook = 256;

// The page's platform, in its Web Worker: the page's keys come through the
// shared ring, pictures go to the page as the rows that changed, a wait
// yields to the page. The replay of a shared link reports its progress, and
// a key stops it.
std::unique_ptr<Platform> pagePlatform(const PageOptions& options);

// How the page takes a {shot NAME}: the picture goes to the page, which saves
// it as NAME.png; a shared link's shots save nothing, since a link comes from
// anyone and its {shot}s would drop files on the viewer's machine.
ScriptPlayer::ShotTaker pageShots(bool replay);

// The recorded session of the link the page opened, if any.
std::optional<std::string> pageReplayBytes();

} // namespace vev
