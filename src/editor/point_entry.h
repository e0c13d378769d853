#pragma once

#include <cstdint>

#include "editor/editor_state.h"
#include "scene/scene.h"
#include "screen/console.h"

namespace vev {

// Appends one point to `activeObject` under the pointer cross: the two
// coordinates the view shows come from the pointer, the third is typed at the
// prompt on row 1 (the editor's only wait). The point goes into the slot
// after the object's last point and, as a copy, into the one after that, so
// the chain of points always ends in a copy of its last point; both slots are
// marked in faceTextured and pointCount grows by one. A full object (pointCount
// above lineCount) gets a message on row 25 and no change.
void plotPoint(Console& console, Scene& scene, const EditorState& state, int16_t activeObject);

} // namespace vev
