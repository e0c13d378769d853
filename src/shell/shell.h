#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "scene/settings.h"
#include "screen/console.h"

namespace vev {

// What the shell owns for the run and lends to every operation.
struct ShellState {
    Scene scene;
    Settings settings;
    int16_t objectIndex = 0;
    int16_t pointIndex = 0;
};

// The start-up dialogue: the two counts, the scene with its progress box, the
// settings' start values.
void runStartup(Console& console, ShellState& shell);
// The main menu and its dispatch, until choice 11.
void runMainMenu(Console& console, ShellState& shell);
// The two closing screens.
void runExitScreens(Console& console);

// The whole run: start-up, menu, exit screens, and the stopping error's screen
// if one is raised. Returns the exit status: 0 after an ordinary end (also
// when the host ends the run), 1 after a stopping error.
int runProgram(Console& console);

} // namespace vev
