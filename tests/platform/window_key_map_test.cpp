/*
 * Checks how SDL key presses and text input become the PC keys a program reads and the commands
 * the window carries out. The stateless calls mapKeyDown and mapTextInput are tested first, with
 * tables of inputs and the exact result expected. KeyboardTranslator is then fed whole sequences
 * of events, because whether a text event types something depends on the key press before it.
 * Character keys such as letters are expected from the text event, keypad and special keys from
 * the press itself, so the sequences mainly guard against a key typed twice or lost.
 */
#include "platform/window/key_map.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace vev {
namespace {

using namespace std::string_literals;

// A key without a character: NUL and the PC scan code.
Key scan(int code) { return Key::withScanCode(static_cast<uint8_t>(code)); }

// One character key for each character of `typed`.
std::vector<Key> keysOf(std::string_view typed)
{
    // Goes byte by byte, so callers keep to ASCII; "q\r" gives two keys, the second equal to what
    // Enter yields.
    std::vector<Key> result;
    for (const char c : typed) result.push_back(Key(c));
    return result;
}

// One row of the table below. The name serves twice: in failure messages and, with its signs
// spelled out, as part of the test's own name.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    Uint16 modifiers;
    Key expected;
};

// Holds no state of its own; it only binds the test body to the rows, which run as separate tests.
class KeysTheProgramReads : public testing::TestWithParam<KeyCase> {};

// A held key must give the program the same key again, so each row runs as a first press and as a
// repeat.
TEST_P(KeysTheProgramReads, GiveTheirPcKey)
{
    const KeyCase& c = GetParam();
    for (const bool repeat : {false, true}) {
        const KeyAction action = mapKeyDown(c.scancode, c.modifiers, repeat);
        // An empty key ends this row at once, as the comparisons after it would add nothing.
        ASSERT_TRUE(action.key) << c.name << (repeat ? " (repeat)" : "");
        EXPECT_EQ(action.key, c.expected) << c.name << (repeat ? " (repeat)" : "");
        EXPECT_EQ(action.command, WindowCommand::None) << c.name;
    }
}

// Rows that differ only in KMOD_NUM show that NumLock has no say: SDL_SCANCODE_KP_4 gives '4' with
// it and without it. Ctrl leaves Enter as '\r', while Alt with Enter is absent here because it
// belongs to the window.
INSTANTIATE_TEST_SUITE_P(
    KeyMap, KeysTheProgramReads,
    testing::Values(
        KeyCase{"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, Key('\r')}, KeyCase{"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, Key('\r')},
        KeyCase{"Ctrl+Enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, Key('\r')},
        KeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, Key('\b')},
        KeyCase{"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, Key('\x1b')}, KeyCase{"Tab", SDL_SCANCODE_TAB, KMOD_NONE, Key('\t')},
        // The keypad steers the program: its characters whatever NumLock says.
        KeyCase{"keypad 0, NumLock off", SDL_SCANCODE_KP_0, KMOD_NONE, Key('0')},
        KeyCase{"keypad 2, NumLock off", SDL_SCANCODE_KP_2, KMOD_NONE, Key('2')},
        KeyCase{"keypad 4, NumLock off", SDL_SCANCODE_KP_4, KMOD_NONE, Key('4')},
        KeyCase{"keypad 4, NumLock on", SDL_SCANCODE_KP_4, KMOD_NUM, Key('4')},
        KeyCase{"keypad 6, NumLock off", SDL_SCANCODE_KP_6, KMOD_NONE, Key('6')},
        KeyCase{"keypad 8, NumLock on", SDL_SCANCODE_KP_8, KMOD_NUM, Key('8')},
        KeyCase{"keypad 9, NumLock on", SDL_SCANCODE_KP_9, KMOD_NUM, Key('9')},
        KeyCase{"keypad +", SDL_SCANCODE_KP_PLUS, KMOD_NONE, Key('+')},
        KeyCase{"keypad -", SDL_SCANCODE_KP_MINUS, KMOD_NUM, Key('-')},
        KeyCase{"keypad .", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, Key('.')},
        // Keys without a character: NUL and the PC's scan code.
        KeyCase{"Up", SDL_SCANCODE_UP, KMOD_NONE, scan(0x48)}, KeyCase{"Down", SDL_SCANCODE_DOWN, KMOD_NONE, scan(0x50)},
        KeyCase{"Left", SDL_SCANCODE_LEFT, KMOD_NONE, scan(0x4B)},
        KeyCase{"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, scan(0x4D)},
        KeyCase{"Home", SDL_SCANCODE_HOME, KMOD_NONE, scan(0x47)}, KeyCase{"End", SDL_SCANCODE_END, KMOD_NONE, scan(0x4F)},
        KeyCase{"PgUp", SDL_SCANCODE_PAGEUP, KMOD_NONE, scan(0x49)},
        KeyCase{"PgDn", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, scan(0x51)},
        KeyCase{"Ins", SDL_SCANCODE_INSERT, KMOD_NONE, scan(0x52)}, KeyCase{"Del", SDL_SCANCODE_DELETE, KMOD_NONE, scan(0x53)},
        KeyCase{"F1", SDL_SCANCODE_F1, KMOD_NONE, scan(0x3B)}, KeyCase{"F5", SDL_SCANCODE_F5, KMOD_NONE, scan(0x3F)},
        KeyCase{"F10", SDL_SCANCODE_F10, KMOD_NONE, scan(0x44)}),
    [](const testing::TestParamInfo<KeyCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in these names and wants them
        // unique. Dropping the signs would turn "keypad +", "keypad -" and "keypad ." all into
        // "keypad"; spelled out they become keypadPlus, keypadMinus and keypadPoint.
        std::string name;
        for (const char* p = param.param.name; *p; ++p) {
            // The cast matters because isalnum is undefined for negative values other than EOF,
            // which a plain char can hold.
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
            if (*p == '+') name += "Plus";
            if (*p == '-') name += "Minus";
            if (*p == '.') name += "Point";
        }
        return name;
    });

// If the press gave a key too, a typed letter would arrive twice, once from the press and once
// from its text. Shift and NumLock belong here as well, since alone they type nothing.
TEST(KeyMap, KeysWithCharactersWaitForTheTextInput)
{
    // Their character depends on the layout; the text input event brings it.
    for (const SDL_Scancode scancode : {SDL_SCANCODE_A, SDL_SCANCODE_Q, SDL_SCANCODE_4, SDL_SCANCODE_SPACE,
                                        SDL_SCANCODE_MINUS, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_NUMLOCKCLEAR})
        EXPECT_EQ(mapKeyDown(scancode, KMOD_NONE, false), KeyAction{}) << SDL_GetScancodeName(scancode);
}

TEST(KeyMap, WindowKeysActOnThePressOnlyAndNeverReachTheProgram)
{
    // The command is the one expected on the first press; the loop below expects an empty action
    // for the repeat.
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        Uint16 modifiers;
        WindowCommand command;
    };
    const Case cases[] = {
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, WindowCommand::ToggleFullscreen},
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, WindowCommand::ToggleFullscreen},
        {"AltGr+Enter", SDL_SCANCODE_RETURN, KMOD_RALT, WindowCommand::ToggleFullscreen},
        {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT | KMOD_NUM, WindowCommand::ToggleFullscreen},
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, WindowCommand::Screenshot},
        {"Shift+F12", SDL_SCANCODE_F12, KMOD_LSHIFT, WindowCommand::Screenshot},
        {"Alt+M", SDL_SCANCODE_M, KMOD_LALT, WindowCommand::Mark},
        {"Alt+Shift+M", SDL_SCANCODE_M, KMOD_RALT | KMOD_LSHIFT, WindowCommand::Mark},
        {"Pause", SDL_SCANCODE_PAUSE, KMOD_NONE, WindowCommand::Pause},
        {"Alt+S", SDL_SCANCODE_S, KMOD_LALT, WindowCommand::SaveState},
    };
    for (const Case& c : cases) {
        // The empty key beside the command is what keeps the press from the program.
        EXPECT_EQ(mapKeyDown(c.scancode, c.modifiers, false), (KeyAction{Key{}, c.command})) << c.name;
        // Without this, holding F11 would flip fullscreen back and forth at the keyboard's repeat
        // rate.
        EXPECT_EQ(mapKeyDown(c.scancode, c.modifiers, true), KeyAction{}) << c.name << " held down";
    }
    // The replay's speed steps on with the key held down.
    for (const Case& c : {Case{"Alt+Up", SDL_SCANCODE_UP, KMOD_LALT, WindowCommand::Faster},
                          Case{"Alt+Down", SDL_SCANCODE_DOWN, KMOD_RALT, WindowCommand::Slower}})
        for (const bool repeat : {false, true})
            EXPECT_EQ(mapKeyDown(c.scancode, c.modifiers, repeat), (KeyAction{Key{}, c.command})) << c.name;
    // The same scancode with and without Alt must part ways here. The table above expects scan
    // code 0x48 for this press, so the two tests together also hold keys::special to that value.
    EXPECT_EQ(mapKeyDown(SDL_SCANCODE_UP, KMOD_NONE, false), KeyAction{keys::special(keys::Special::Up)})
        << "Up without Alt is the program's";
}

TEST(KeyMap, TextInputTypesPrintableAsciiOnly)
{
    struct Case {
        std::string text;
        std::vector<Key> expected;
    };
    // The expected keys are counted per character typed, not per byte: the two bytes of the
    // accented letter and the three of the euro sign must all vanish, while the x and y around the
    // latter survive in order.
    const Case cases[] = {
        {"a", keysOf("a")},
        {"Q", keysOf("Q")},
        {" ", keysOf(" ")},
        {"~", keysOf("~")},
        {"ab", keysOf("ab")},
        {"\xC3\xA9", {}},            // e acute: beyond ASCII
        {"x\xE2\x82\xAC" "y", keysOf("xy")}, // a euro sign between two letters
    };
    for (const Case& c : cases) EXPECT_EQ(mapTextInput(c.text), c.expected) << c.text;
}

// One event of a sequence fed to the translator.
struct Event {
    // Has no default, unlike the other fields, so build events with down() or text(), which always
    // set it.
    enum { Down, Text } kind;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    Uint16 modifiers = KMOD_NONE;
    bool repeat = false;
    std::string text;
};
Event down(SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE, bool repeat = false)
{
    // The values are matched by position, so a change in the order of Event's fields must be
    // followed here and in text().
    return {Event::Down, scancode, modifiers, repeat, {}};
}
Event text(std::string typed) { return {Event::Text, SDL_SCANCODE_UNKNOWN, KMOD_NONE, false, std::move(typed)}; }

// Returns the keys the program would receive, in order, from both kinds of event. Window commands
// are not collected, so a command shows here only as a missing key.
std::vector<Key> typedBy(const std::vector<Event>& events)
{
    // One translator sees the whole sequence, since it must remember a press until its text comes;
    // a new one for each call keeps the cases apart.
    KeyboardTranslator translator;
    std::vector<Key> typed;
    for (const Event& event : events) {
        if (event.kind == Event::Down) {
            const KeyAction action = translator.keyDown(event.scancode, event.modifiers, event.repeat);
            // Letters and window commands give no key on the press, and an empty key must not
            // count as typed.
            if (action.key) typed.push_back(action.key);
        } else {
            for (const Key key : translator.textInput(event.text)) typed.push_back(key);
        }
    }
    return typed;
}

TEST(KeyboardTranslator, EachKeypadPressTypesOneKey)
{
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Key> expected;
    };
    // With NumLock on, the press of keypad 4 types '4' and the text "4" after it adds nothing.
    // Swallowing goes by character: keypad 2 followed by "22" gives one key from the press and one
    // from the text, not three. It must not outlast its press either: after keypad 4 with NumLock
    // off, the main row's 4 still types, giving "44". Alt+M swallows its letter in the same way,
    // on repeats too, though no key came from the press.
    const Case cases[] = {
        {"NumLock on: the keypad's echo is swallowed", {down(SDL_SCANCODE_KP_4, KMOD_NUM), text("4")}, keysOf("4")},
        {"NumLock off: no echo comes", {down(SDL_SCANCODE_KP_4)}, keysOf("4")},
        {"+ and - echo whatever NumLock says",
         {down(SDL_SCANCODE_KP_PLUS), text("+"), down(SDL_SCANCODE_KP_MINUS), text("-")},
         keysOf("+-")},
        {"held down: each repeat once",
         {down(SDL_SCANCODE_KP_8, KMOD_NUM), text("8"), down(SDL_SCANCODE_KP_8, KMOD_NUM, true), text("8")},
         keysOf("88")},
        {"NumLock off, then the main row's 4: its text is typed",
         {down(SDL_SCANCODE_KP_4), down(SDL_SCANCODE_4), text("4")},
         keysOf("44")},
        {"text that is not the keypad's echo is typed", {down(SDL_SCANCODE_KP_6), text("x")}, keysOf("6x")},
        {"an echo is swallowed once only", {down(SDL_SCANCODE_KP_2, KMOD_NUM), text("22")}, keysOf("22")},
        {"letters and Enter", {down(SDL_SCANCODE_Q), text("q"), down(SDL_SCANCODE_RETURN)}, keysOf("q\r")},
        {"Alt+M types no m", {down(SDL_SCANCODE_M, KMOD_LALT), text("m"), down(SDL_SCANCODE_M), text("m")}, keysOf("m")},
        {"Alt+Shift+M types no M", {down(SDL_SCANCODE_M, KMOD_LALT | KMOD_LSHIFT), text("M")}, {}},
        {"Alt+M held down", {down(SDL_SCANCODE_M, KMOD_LALT), text("m"), down(SDL_SCANCODE_M, KMOD_LALT, true), text("m")}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(typedBy(c.events), c.expected) << c.name;
}

} // namespace
} // namespace vev
