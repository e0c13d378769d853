#include "editor/editor_state.h"

#include "numbers/numbers.h"

namespace vev {

namespace {

// The unnamed view is never asked for a point (entryViewFor sends it to the
// front view), so its prompt and depth only fill the record.
constexpr View frontView{"FRONT VIEW", "X point value: ", &Scene::pointY, &Scene::pointZ, &Scene::pointX};
constexpr View sideView{"SIDE VIEW", "Y point value: ", &Scene::pointX, &Scene::pointZ, &Scene::pointY};
constexpr View topView{"TOP VIEW", "Z point value: ", &Scene::pointX, &Scene::pointY, &Scene::pointZ};
constexpr View unnamedView{"", "X point value: ", &Scene::pointX, &Scene::pointY, &Scene::pointZ};

constexpr double columnWidth = 3.125; // world units per pixel across
constexpr double rowHeight = 5.0;     // world units per pixel down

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

// A float divided by 3.125 (25/8) or by 5 rounds in double as in the
// extended format. A half is exact in both. Any other quotient is a fraction
// n / (50 x 2^k) (n / (10 x 2^k) for 5), 2^-k the float's lowest bit over
// 2^-4 (2^-1), at least 1 / (50 x 2^k) from a half; as the float has 24 bits,
// the quotient is below 2^(21-k) and double errs by less than 2^(-31-k).
std::optional<int16_t> screenX(float horizontal)
{
    return roundToIntChecked(horizontal / columnWidth);
}

std::optional<int16_t> screenY(float vertical)
{
    return roundToIntChecked(vertical / rowHeight);
}

float pointerHorizontal(int16_t pointerColumn)
{
    return static_cast<float>(pointerColumn * columnWidth); // exact before the rounding to float
}

int32_t pointerVertical(int16_t pointerRow)
{
    return 5 * int32_t{pointerRow};
}

} // namespace vev
