// Hostile whole sessions: a few hundred random runs from a fixed seed, each a
// key script that mixes valid menu paths with odd numbers (huge, negative,
// exponents, blanks, 300-character lines), junk at prompts, far moves in the
// display and the point editor, and textures on large scenes. Every run must
// end by itself (the script used up, or the program's own end) with status 0
// or 1; in the sanitizer build, also without a report.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "backend/headless/headless_backend.h"
#include "script/key_script.h"
#include "shell/shell.h"

namespace vev {
namespace {

constexpr int sessions = 300;
constexpr uint32_t seed = 20261223;

// std::mt19937 is the same everywhere; the distributions are not, so the
// choices are made here.
class Dice {
public:
    explicit Dice(uint32_t s) : engine_(s) {}
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
    bool chance(uint32_t percent) { return below(100) < percent; }
    template <typename T> const T& pick(const std::vector<T>& from) { return from[below(static_cast<uint32_t>(from.size()))]; }

private:
    std::mt19937 engine_;
};

std::string repeated(const std::string& text, uint32_t times)
{
    std::string all;
    for (uint32_t i = 0; i < times; ++i) all += text;
    return all;
}

// Printable junk, with the script's own brace doubled.
std::string junk(Dice& dice, uint32_t length)
{
    std::string text;
    for (uint32_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(' ' + dice.below(95));
        text += c == '{' ? std::string("{{") : std::string(1, c);
    }
    return text;
}

// A number as a hostile user types it.
std::string oddNumber(Dice& dice)
{
    static const std::vector<std::string> odd = {
        "99999", "32767", "32768", "-32768", "-32769", "-1", "-7", "0", "1e4", "2.5E1", "-3.5e0", "1e-5",
        "   ", "", "+", ".", "-.", "1E", "2e+", "1,2", "\"7\"", "abc", "12abc", "0x10", "  3  ", "1e99999"};
    switch (dice.below(4)) {
    case 0: return std::to_string(static_cast<int>(dice.below(70000)) - 35000);
    case 1: return dice.chance(50) ? std::string(300, static_cast<char>('1' + dice.below(9))) : junk(dice, 300);
    default: return dice.pick(odd);
    }
}

// An object number: mostly one of the scene's, sometimes anything.
std::string objectNumber(Dice& dice)
{
    return dice.chance(80) ? std::to_string(dice.below(8)) : oddNumber(dice);
}

std::string answer(Dice& dice, const std::vector<std::string>& usual)
{
    return (dice.chance(85) ? dice.pick(usual) : junk(dice, 1 + dice.below(40))) + "{enter}";
}

std::string keys(Dice& dice, const std::string& from, uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        const char c = from[dice.below(static_cast<uint32_t>(from.size()))];
        text += c == '{' ? std::string("{{") : std::string(1, c);
    }
    return text;
}

std::string displayVisit(Dice& dice)
{
    std::string text = "8{enter} ";
    for (uint32_t burst = 1 + dice.below(4); burst > 0; --burst) {
        if (dice.chance(30)) // far moves: accelerate, then run in one direction
            text += repeated("x", 20 + dice.below(200)) + repeated(std::string(1, "4682+-"[dice.below(6)]), 50 + dice.below(400));
        else
            text += keys(dice, "4682+-xzaAQ7{", 1 + dice.below(30));
        if (dice.chance(50)) text += "{wait " + std::to_string(1 + dice.below(3000)) + "}";
    }
    return text + (dice.chance(50) ? "q" : "m");
}

std::string editorVisit(Dice& dice)
{
    std::string text = "9{enter} " + answer(dice, {"x", "y", "z", ""});
    for (uint32_t burst = 1 + dice.below(5); burst > 0; --burst) {
        switch (dice.below(4)) {
        case 0: // far moves of the pointer, past the screen and the 16-bit range
            text += repeated(std::string(1, "2468"[dice.below(4)]), 100 + dice.below(2000));
            break;
        case 1:
            text += "h" + oddNumber(dice) + "{enter}";
            break;
        default:
            text += keys(dice, "2468xyzvagpHPh", 1 + dice.below(20));
            if (text.back() == 'h') text += std::to_string(dice.below(1000)) + "{enter}";
            break;
        }
    }
    return text + "q";
}

std::string textureVisit(Dice& dice)
{
    std::string text = "12{enter}" + objectNumber(dice) + "{enter}" + answer(dice, {"1", "2", "1"});
    text += answer(dice, {"2", " 2", "1", ""});
    if (dice.chance(60)) text += "y{enter}{wait " + std::to_string(1 + dice.below(200)) + "}q";
    else text += "n{enter}";
    return text;
}

std::string menuVisit(Dice& dice)
{
    switch (dice.below(12)) {
    case 0: return "1{enter}" + objectNumber(dice) + "{enter}";
    case 1:
    case 2: return "4{enter}" + objectNumber(dice) + "{enter}" + answer(dice, {"y", "n"}) + " ";
    case 3: return "7{enter}" + objectNumber(dice) + "{enter} " + answer(dice, {"y", "n"});
    case 4: return displayVisit(dice);
    case 5: return editorVisit(dice);
    case 6: return "10{enter} " + answer(dice, {"1", "2", "3", "4", "9"}) + answer(dice, {"3", "3", "1"}) + "3{enter}";
    case 7: return textureVisit(dice);
    case 8: return dice.pick(std::vector<std::string>{"2", "3", "5", "6", "13", "0", "14", "-1"}) + "{enter}";
    case 9: return oddNumber(dice) + "{enter}";
    case 10: return junk(dice, 1 + dice.below(20)) + dice.pick(std::vector<std::string>{"{up}", "{f1}", "{esc}", "{tab}", "{bs}", "{del}"}) + "{enter}";
    default: return answer(dice, {"4", "8", "12"});
    }
}

// Start-up counts: mostly a usable scene, sometimes a large one for textures,
// sometimes whatever comes.
std::string startUp(Dice& dice, bool& large)
{
    large = dice.chance(15);
    if (large) return std::to_string(10 + dice.below(20)) + "{enter}" + std::to_string(300 + dice.below(600)) + "{enter}";
    if (dice.chance(20)) return oddNumber(dice) + "{enter}" + oddNumber(dice) + "{enter}" + "3{enter}10{enter}";
    return std::to_string(dice.below(7)) + "{enter}" + std::to_string(2 + dice.below(60)) + "{enter}";
}

// Cubes on many objects, textures on, and a long look in the display.
std::string texturedLargeScene(Dice& dice)
{
    std::string text;
    for (uint32_t object = 0; object < 6; ++object) text += "4{enter}" + std::to_string(object) + "{enter}y{enter}";
    text += "12{enter}" + std::to_string(dice.below(6)) + "{enter}1{enter}2{enter}n{enter}";
    return text + "8{enter} {wait " + std::to_string(2000 + dice.below(6000)) + "}4x6q";
}

std::string hostileScript(Dice& dice)
{
    bool large = false;
    std::string script = startUp(dice, large);
    if (large) script += texturedLargeScene(dice);
    for (uint32_t visit = 2 + dice.below(10); visit > 0; --visit) script += menuVisit(dice);
    if (dice.chance(80)) script += "11{enter}  ";
    return script;
}

TEST(HostileSessions, EveryRunEndsByItselfWithStatusZeroOrOne)
{
    Dice dice(seed);
    for (int session = 0; session < sessions; ++session) {
        const std::string script = hostileScript(dice);
        SCOPED_TRACE("session " + std::to_string(session) + ": " + script.substr(0, 400));
        HeadlessOptions options;
        options.script = parseKeyScript(script);
        options.clock = 12 * 3600.0 + session; // repeatable, and a different colouring each time
        HeadlessBackend backend(std::move(options));
        Console console(backend);
        const int status = runProgram(console);
        EXPECT_TRUE(status == 0 || status == 1) << "status " << status;
        EXPECT_EQ(console.state().mode, Mode::TextMode) << "the run ends in the mode it started in";
        if (HasFailure()) return;
    }
}

} // namespace
} // namespace vev
