#pragma once

#include <cstdint>

#include "editor/editor_state.h"
#include "scene/scene.h"
#include "scene/settings.h"
#include "screen/console.h"

namespace vev {

// Menu choice 9: the banner, the key help and the view question in TextMode,
// then the scene drawn flat in GraphicsMode one segment per step until q.
// Returns in TextMode with colours 7 on 0. Sets activeObject to 1 on entry;
// objectIndex and pointIndex keep their last values.
void pointEditor(Console& console, Scene& scene, Settings& settings, int16_t& objectIndex, int16_t& pointIndex);

// One step of the editor's drawing loop: polls one key without waiting, draws
// the segment at (objectIndex, pointIndex) and applies the key. Moves on to
// the next segment, object or pass. Returns true when the key was q (the
// rest of the step is then skipped). Waits only for the value of the h key.
bool runEditorStep(Console& console, Scene& scene, Settings& settings, EditorState& state, int16_t& objectIndex,
                   int16_t& pointIndex);

} // namespace vev
