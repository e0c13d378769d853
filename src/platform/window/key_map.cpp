/*
 * Turns SDL key presses and text input into the program's keys or the window's commands. A press
 * is tried as a command first, then in the character table, then in the special table; a press
 * found in none gives an empty action, and its character comes through textInput instead.
 * KeyboardTranslator ties the two streams together: keyDown notes in keypadEcho_ a character whose
 * text may still follow, and textInput drops it, so that one press is not typed twice. Both must
 * be called in the order the events arrive.
 */
#include "platform/window/key_map.h"

#include <array>
#include <utility>

namespace vev {

namespace {

struct SpecialKey {
    SDL_Scancode scancode;
    keys::Special key;
};

// F11 and F12 have no entry, since commandOf takes them before the tables are searched.
constexpr std::array<SpecialKey, 20> specialKeys = {{
    {SDL_SCANCODE_UP, keys::Special::Up},         {SDL_SCANCODE_DOWN, keys::Special::Down},
    {SDL_SCANCODE_LEFT, keys::Special::Left},     {SDL_SCANCODE_RIGHT, keys::Special::Right},
    {SDL_SCANCODE_HOME, keys::Special::Home},     {SDL_SCANCODE_END, keys::Special::End},
    {SDL_SCANCODE_PAGEUP, keys::Special::PageUp}, {SDL_SCANCODE_PAGEDOWN, keys::Special::PageDown},
    {SDL_SCANCODE_INSERT, keys::Special::Insert}, {SDL_SCANCODE_DELETE, keys::Special::Delete},
    {SDL_SCANCODE_F1, keys::Special::F1},         {SDL_SCANCODE_F2, keys::Special::F2},
    {SDL_SCANCODE_F3, keys::Special::F3},         {SDL_SCANCODE_F4, keys::Special::F4},
    {SDL_SCANCODE_F5, keys::Special::F5},         {SDL_SCANCODE_F6, keys::Special::F6},
    {SDL_SCANCODE_F7, keys::Special::F7},         {SDL_SCANCODE_F8, keys::Special::F8},
    {SDL_SCANCODE_F9, keys::Special::F9},         {SDL_SCANCODE_F10, keys::Special::F10},
}};

struct CharacterKey {
    SDL_Scancode scancode;
    char character;
};

// Keys whose character the system's text input does not send (control
// characters) or must not decide (the keypad, which steers the program).
constexpr std::array<CharacterKey, 21> characterKeys = {{
    {SDL_SCANCODE_RETURN, keys::enter},     {SDL_SCANCODE_RETURN2, keys::enter},
    {SDL_SCANCODE_KP_ENTER, keys::enter},   {SDL_SCANCODE_BACKSPACE, keys::backspace},
    {SDL_SCANCODE_ESCAPE, keys::escape},    {SDL_SCANCODE_TAB, keys::tab},
    {SDL_SCANCODE_KP_0, '0'},               {SDL_SCANCODE_KP_1, '1'},
    {SDL_SCANCODE_KP_2, '2'},               {SDL_SCANCODE_KP_3, '3'},
    {SDL_SCANCODE_KP_4, '4'},               {SDL_SCANCODE_KP_5, '5'},
    {SDL_SCANCODE_KP_6, '6'},               {SDL_SCANCODE_KP_7, '7'},
    {SDL_SCANCODE_KP_8, '8'},               {SDL_SCANCODE_KP_9, '9'},
    {SDL_SCANCODE_KP_PLUS, '+'},            {SDL_SCANCODE_KP_MINUS, '-'},
    {SDL_SCANCODE_KP_MULTIPLY, '*'},        {SDL_SCANCODE_KP_DIVIDE, '/'},
    {SDL_SCANCODE_KP_PERIOD, '.'},
}};

bool isKeypad(SDL_Scancode scancode)
{
    // Relies on SDL numbering the keypad in one run from KP_DIVIDE to KP_PERIOD, with KP_ENTER and
    // the digits between.
    return scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD;
}

bool isEnter(SDL_Scancode scancode)
{
    return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_RETURN2 || scancode == SDL_SCANCODE_KP_ENTER;
}

WindowCommand commandOf(SDL_Scancode scancode, Uint16 modifiers)
{
    if (scancode == SDL_SCANCODE_F11) return WindowCommand::ToggleFullscreen;
    // Enter without Alt falls through to None and is typed from characterKeys. KMOD_ALT holds the
    // bits of both Alt keys, so either one will do.
    if (isEnter(scancode) && (modifiers & KMOD_ALT)) return WindowCommand::ToggleFullscreen;
    if (scancode == SDL_SCANCODE_F12) return WindowCommand::Screenshot;
    if (scancode == SDL_SCANCODE_M && (modifiers & KMOD_ALT)) return WindowCommand::Mark;
    if (scancode == SDL_SCANCODE_S && (modifiers & KMOD_ALT)) return WindowCommand::SaveState;
    if (scancode == SDL_SCANCODE_L && (modifiers & KMOD_ALT)) return WindowCommand::LoadState;
    if (scancode == SDL_SCANCODE_PAUSE) return WindowCommand::Pause;
    if (scancode == SDL_SCANCODE_UP && (modifiers & KMOD_ALT)) return WindowCommand::Faster;
    if (scancode == SDL_SCANCODE_DOWN && (modifiers & KMOD_ALT)) return WindowCommand::Slower;
    return WindowCommand::None;
}

} // namespace

KeyAction mapKeyDown(SDL_Scancode scancode, Uint16 modifiers, bool repeat)
{
    const WindowCommand command = commandOf(scancode, modifiers);
    const bool repeats = command == WindowCommand::Faster || command == WindowCommand::Slower;
    // A held command key acts once, except for the two speed steps; a held F11 would otherwise
    // toggle at each repeat. The repeat returns an empty action here, so a held Alt+Enter does not
    // go on to the table and type an enter.
    if (command != WindowCommand::None) return repeat && !repeats ? KeyAction{} : KeyAction{Key{}, command};

    for (const CharacterKey& entry : characterKeys)
        if (entry.scancode == scancode) return KeyAction{Key(entry.character)};
    for (const SpecialKey& entry : specialKeys)
        if (entry.scancode == scancode) return KeyAction{keys::special(entry.key)};
    return {};
}

std::vector<Key> mapTextInput(std::string_view utf8)
{
    std::vector<Key> result;
    for (const char c : utf8)
        if (c >= 0x20 && c <= 0x7E) result.push_back(Key(c));
    return result;
}

KeyAction KeyboardTranslator::keyDown(SDL_Scancode scancode, Uint16 modifiers, bool repeat)
{
    // Text still expected belongs to an earlier keypad press; any other key
    // press means it is not coming (NumLock was off).
    keypadEcho_.clear();
    KeyAction action = mapKeyDown(scancode, modifiers, repeat);
    if (isKeypad(scancode) && action.key) keypadEcho_.push_back(action.key.character());
    // Asks commandOf again because a repeated Alt+M has an empty action, yet its letter may still
    // arrive as text.
    if (commandOf(scancode, modifiers) != WindowCommand::None && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        // SDL numbers A to Z in a row: with Shift held, M is 12 past A, and 'A' + 12 is 'M'.
        const char letter = static_cast<char>((modifiers & KMOD_SHIFT ? 'A' : 'a') + (scancode - SDL_SCANCODE_A));
        keypadEcho_.push_back(letter);
    }
    return action;
}

std::vector<Key> KeyboardTranslator::textInput(std::string_view utf8)
{
    std::vector<Key> typed = mapTextInput(utf8);
    std::vector<Key> kept;
    for (const Key key : typed) {
        // Keypad 5 was already returned by keyDown, which queued '5', so the text "5" is dropped
        // here. A 5 from the main row is kept, as its own press emptied the queue.
        if (!keypadEcho_.empty() && keypadEcho_.front() == key.character()) {
            keypadEcho_.pop_front();
            continue;
        }
        // Other text means the expected character is not coming. With '5' queued, the text "a5"
        // keeps both keys, because the 'a' empties the queue before the '5' is compared.
        keypadEcho_.clear();
        kept.push_back(key);
    }
    return kept;
}

} // namespace vev
