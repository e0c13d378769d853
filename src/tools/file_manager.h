/*
 * Entry to the file menu, which returns on choice 3.
 */
#pragma once

#include "screen/console.h"

namespace vev {

void fileManagerMenu(Console& console);

} // namespace vev
