#pragma once

// What the point editor knows between two steps, and the views it can show.
// The state is created afresh on every entry to the editor; plotPoint reads
// the view and the pointer from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scene/scene.h"
#include "screen/keys.h"

namespace vev {

struct EditorState {
    Key editorKey;            // the key polled in this step (none when none)
    std::string viewLetter;   // "x", "y", "z", or "" until a view is chosen
    bool infoOn = false;      // title, info lines and read-outs are printed
    int16_t pointerColumn = 100; // the pointer cross, in pixels
    int16_t pointerRow = 100;
    int16_t activePoint = 1;  // first slot of the marked segment of activeObject

    bool operator==(const EditorState&) const = default;
};

// One way of laying the scene flat: which coordinate runs across the screen,
// which runs down, and which one the user has to type when plotting.
struct View {
    std::string_view title;   // "" for the view that was never chosen
    std::string_view prompt;  // the point entry's question for the depth
    Table Scene::*horizontal;
    Table Scene::*vertical;
    Table Scene::*depth;      // the coordinate this view cannot show
};

// The view the picture is drawn in for a view letter; any other letter is the
// unnamed view (pointX across, pointY down, no title).
const View& viewFor(std::string_view viewLetter);

// The view whose rules the point entry follows: the unnamed view plots as the
// front view does, so it asks for X although pointX runs across its picture.
const View& entryViewFor(std::string_view viewLetter);

// Screen position of a world value: across, world 0..1000 spans 320 pixels;
// down, 200 pixels. Ties round to even. A value whose position does not fit
// in 16 bits lies far off the screen and gives no position: what ends there
// is not drawn, and the run goes on (as in the display).
std::optional<int16_t> screenX(float horizontal);
std::optional<int16_t> screenY(float vertical);

// The world values under the pointer, the inverse of the screen mapping.
float pointerHorizontal(int16_t pointerColumn);
// An integer product, kept wider than 16 bits: in 16 bits it would wrap for a
// pointer far off the screen, and a point plotted there would not land under
// the cross.
int32_t pointerVertical(int16_t pointerRow);

} // namespace vev
