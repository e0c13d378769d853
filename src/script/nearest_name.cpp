#include "script/nearest_name.h"

#include <algorithm>

namespace vev {

namespace {

// Optimal string alignment distance: Levenshtein's edits and the swap of two
// neighbouring letters, the commonest slip of typing.
size_t editDistance(std::string_view a, std::string_view b)
{
    const size_t width = b.size() + 1;
    std::vector<size_t> rows(3 * width);
    size_t* before = rows.data();
    size_t* previous = before + width;
    size_t* current = previous + width;
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

std::optional<std::string> nearestName(std::string_view typed, const std::vector<std::string_view>& names)
{
    // A typed word far longer than any name is no typo of one; this also
    // bounds the work on a hostile argument.
    constexpr size_t longest = 64;
    if (typed.size() < 4 || typed.size() > longest) return std::nullopt;
    const size_t allowed = typed.size() <= 5 ? 1 : 2;
    std::optional<std::string> best;
    size_t bestDistance = allowed + 1;
    for (std::string_view name : names) {
        if (name == typed) return std::nullopt;
        const size_t distance = editDistance(typed, name);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = std::string(name);
        }
    }
    return best;
}

} // namespace vev
