#pragma once

// The name a typo most likely meant, for the hint after a refusal ("did you
// mean --headless?"): a slip of a letter or two, never a guess at a word
// that is merely short.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vev {

// The name of `names` nearest to `typed` in edits (a letter inserted,
// dropped, changed, or two neighbours swapped), if it is near enough: one
// edit for a word of 4 or 5 letters, two for a longer one, and no hint for
// a shorter word ("f13" is as near "f1" as "f12"). The first of equally near
// names wins; `typed` itself, if listed, is no hint.
std::optional<std::string> nearestName(std::string_view typed, const std::vector<std::string_view>& names);

} // namespace vev
