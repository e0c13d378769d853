#include "editor/editor_state.h"

#include "screen/numbers.h"

namespace vev {

namespace {

// The unnamed view is never asked for a point (entryViewFor sends it to the
// front view), so its prompt and depth only fill the record.
constexpr View frontView{"FRONT VIEW", "X point value: ", &Scene::pointY, &Scene::pointZ, &Scene::pointX};
constexpr View sideView{"SIDE VIEW", "Y point value: ", &Scene::pointX, &Scene::pointZ, &Scene::pointY};
constexpr View topView{"TOP VIEW", "Z point value: ", &Scene::pointX, &Scene::pointY, &Scene::pointZ};
constexpr View unnamedView{"", "X point value: ", &Scene::pointX, &Scene::pointY, &Scene::pointZ};

constexpr long double columnWidth = 3.125L; // world units per pixel across
constexpr long double rowHeight = 5.0L;     // world units per pixel down

} // namespace

const View& viewFor(std::string_view viewLetter)
{
    if (viewLetter == "x") return frontView;
    if (viewLetter == "y") return sideView;
    if (viewLetter == "z") return topView;
    return unnamedView;
}

const View& entryViewFor(std::string_view viewLetter)
{
    const View& view = viewFor(viewLetter);
    return view.title.empty() ? frontView : view;
}

std::optional<int16_t> screenX(float horizontal)
{
    return roundToIntChecked(static_cast<long double>(horizontal) / columnWidth);
}

std::optional<int16_t> screenY(float vertical)
{
    return roundToIntChecked(static_cast<long double>(vertical) / rowHeight);
}

float pointerHorizontal(int16_t pointerColumn)
{
    return static_cast<float>(pointerColumn * columnWidth);
}

int32_t pointerVertical(int16_t pointerRow)
{
    return 5 * int32_t{pointerRow};
}

} // namespace vev
