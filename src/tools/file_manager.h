#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "scene/settings.h"
#include "screen/console.h"

namespace vev {

void fileManagerMenu(Console& console);

} // namespace vev
