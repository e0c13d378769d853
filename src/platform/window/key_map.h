#pragma once

// How the desktop keyboard becomes the PC keyboard the program expects. Pure
// translation, no window: the platform feeds it SDL's key and text events.

#include <SDL_keyboard.h>

#include <deque>
#include <string_view>
#include <vector>

#include "screen/keys.h"

namespace vev {

// Keys that act on the window itself and never reach the program.
enum class WindowCommand { None, ToggleFullscreen, Screenshot, Mark, Pause, Faster, Slower, SaveState, LoadState };

struct KeyAction {
    Key key;                                     // for the console's key queue (none: no key)
    WindowCommand command = WindowCommand::None;
    bool operator==(const KeyAction&) const = default;
};

// The key a press gives, for keys that do not come through text input:
// Enter, Backspace, Escape, Tab, the keypad (by position, whatever NumLock
// says), the cursor block and F1-F10. F11, Alt+Enter and F12 are window
// commands, acted on only when first pressed. Everything else gives nothing
// here; its character, if any, arrives as text input. Alt+M (a mark in the
// recording), Alt+S (a saved state), Pause, Alt+Up and Alt+Down (the replay's speed) are window
// commands too; Alt+Up and Alt+Down repeat when held, the others do not.
KeyAction mapKeyDown(SDL_Scancode scancode, Uint16 modifiers, bool repeat);

// The keys of a text input event: one per printable ASCII character, in order.
// The console's font and the program know nothing beyond ASCII, so anything
// else is dropped.
std::vector<Key> mapTextInput(std::string_view utf8);

// A keypad press reaches the program from its scan code; with NumLock on the
// system also sends the digit as text input right after it, which must not
// type it a second time. The translator remembers the characters a keypad
// press may echo and swallows the matching text that follows; so too the
// letter of a window command on Alt and a letter, which is no key of the
// program's.
class KeyboardTranslator {
public:
    KeyAction keyDown(SDL_Scancode scancode, Uint16 modifiers, bool repeat);
    std::vector<Key> textInput(std::string_view utf8);

private:
    std::deque<char> keypadEcho_; // characters still expected as text input
};

} // namespace vev
