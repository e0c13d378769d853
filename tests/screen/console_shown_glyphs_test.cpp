// A console that leaves alone the text cells still showing their glyph,
// against one that draws every glyph again: over random sessions of every
// operation that draws, the two stay alike pixel for pixel, cell for cell
// and line for line of their traces, one written to a file (whose lines the
// console gathers) and the other to a string.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "screen/trace_writer.h"
#include "temp_folder.h"
#include "test_console.h"
#include "texture/texture_setup.h"
#include "texture/textured_face.h"

namespace vev {
namespace {

// Rectangle figures across the screen with the rainbow texture: a face to
// draw lines over whatever text stands there.
Scene texturedScene()
{
    Scene scene = createScene(1, 10);
    const float corners[4][2] = {{-900, 900}, {-900, -900}, {900, 900}, {900, -900}};
    for (int slot = 1; slot <= 4; ++slot) {
        scene.pointX.set(1, slot, corners[slot - 1][0]);
        scene.pointY.set(1, slot, corners[slot - 1][1]);
        scene.pointZ.set(1, slot, 1.0f);
    }
    scene.pointCount.set(1, 10.0f);
    fillRainbowTexture(scene);
    return scene;
}

class Session {
public:
    Session(unsigned seed, const std::filesystem::path& traceFile)
        : random_(seed), traceFile_(traceFile), skippingTrace_(traceFile, std::ios::binary)
    {
        drawing_.console.drawEveryGlyph();
        skipping_.console.setTrace(&skippingTrace_);
        drawing_.console.setTrace(&drawingTrace_);
    }

    // The whole trace of each, once the session is over.
    std::string skippingTrace()
    {
        skipping_.console.setTrace(nullptr);
        skippingTrace_.close();
        std::ifstream in(traceFile_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string drawingTrace() const { return drawingTrace_.str(); }

    // One random operation on both consoles; returns what it was.
    std::string step()
    {
        switch (pick(0, 18)) {
        case 0: {
            const Mode mode = pick(0, 3) == 0 ? Mode::TextMode : Mode::GraphicsMode;
            both([&](Console& c) { c.setMode(mode); });
            return mode == Mode::TextMode ? "setMode text" : "setMode graphics";
        }
        case 1:
            both([](Console& c) { c.clearScreen(); });
            return "clearScreen";
        case 2:
            if (pick(0, 2) != 0) return "no new colours";
            [[fallthrough]];
        case 17: {
            // Foregrounds past 15 set the blink bit and, in GraphicsMode, the ink.
            const auto foreground = static_cast<int16_t>(pick(-1, 40));
            const auto background = static_cast<int16_t>(pick(0, 9));
            both([&](Console& c) { c.setColours(foreground, background); });
            return "setColours " + std::to_string(foreground) + " " + std::to_string(background);
        }
        case 3:
        case 4:
        case 5:
        case 16: {
            // Mostly the same texts at the same places, as status lines print
            // them; now and then another, or at the bottom, which scrolls.
            static const struct {
                int16_t row, column;
                const char* text;
            } statusLines[] = {{1, 1, "Active Object : "}, {1, 17, " 1 "}, {2, 1, "Accel Factor  : "}, {2, 17, " 4 "}};
            const auto& status = statusLines[pick(0, 3)];
            const bool other = pick(0, 3) == 0;
            const auto row = other ? static_cast<int16_t>(pick(0, 2) == 0 ? pick(23, 25) : pick(1, 3)) : status.row;
            const auto column = other ? static_cast<int16_t>(pick(1, 40)) : status.column;
            const std::string text = other ? someText() : status.text;
            both([&](Console& c) {
                c.setCursor(row, column);
                c.printText(text);
            });
            return "printText at " + std::to_string(row) + " " + std::to_string(column) + " " + quoteForTrace(text);
        }
        case 6: {
            const auto value = static_cast<int16_t>(pick(0, 1) == 0 ? pick(-9, 99) : pick(-32768, 32767));
            const auto column = static_cast<int16_t>(pick(1, 40));
            both([&](Console& c) {
                c.setCursor(2, column);
                c.printNumber(value);
            });
            return "printNumber " + std::to_string(value);
        }
        case 7: {
            const float value = static_cast<float>(pick(-100000, 100000)) / 64.0f;
            both([&](Console& c) { c.printNumber(value); });
            return "printNumber " + std::to_string(value);
        }
        case 8:
        case 9:
        case 10: {
            // Many across the status lines.
            const bool overText = pick(0, 1) == 0;
            int16_t x1 = overText ? static_cast<int16_t>(pick(0, 160)) : coordinate();
            int16_t y1 = overText ? static_cast<int16_t>(pick(0, 20)) : coordinate();
            int16_t x2 = overText ? static_cast<int16_t>(pick(0, 160)) : coordinate();
            int16_t y2 = overText ? static_cast<int16_t>(pick(0, 20)) : coordinate();
            if (pick(0, 2) == 0) x2 = x1; // vertical, like the crosshair's
            if (pick(0, 2) == 0) y2 = y1; // horizontal
            const auto colour = static_cast<int16_t>(pick(-1, 255));
            both([&](Console& c) { c.drawLine(x1, y1, x2, y2, colour); });
            return "drawLine " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                   std::to_string(y2);
        }
        case 11: {
            const auto x = static_cast<int16_t>(pick(-50, 370)), y = static_cast<int16_t>(pick(-50, 250));
            const float radius = static_cast<float>(pick(0, 400)) / 2.0f;
            const auto colour = static_cast<int16_t>(pick(0, 255));
            both([&](Console& c) { c.drawCircle(x, y, radius, colour); });
            return "drawCircle " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(radius);
        }
        case 12: {
            // Typed, rubbed out and typed again: the line editor's erasing.
            std::string typed = someText().substr(0, 12) + "\b\b" + someText().substr(0, 5) + "\n";
            both([&](test::TestConsole& t) {
                t.backend.type(typed);
                t.console.readLine("? ");
            });
            return "readLine";
        }
        case 13: {
            both([&](test::TestConsole& t) {
                t.backend.type("x\n12\n");
                t.console.readInteger("N: ");
            });
            return "readInteger";
        }
        case 18: {
            // Lines that scroll the rows up, text and pixels alike.
            const std::string text = someText();
            both([&](Console& c) {
                c.setCursor(24, 1);
                c.printText(text);
            });
            return "printText at 24 1 " + quoteForTrace(text);
        }
        case 14: {
            if (skipping_.console.state().mode != Mode::GraphicsMode) return "no face in TextMode";
            both([&](Console& c) {
                int16_t texturesOn = 1;
                Scene scene = texturedScene();
                renderTexturedFace(c, scene, 1, 1, texturesOn);
            });
            return "textured face";
        }
        default:
            if (pick(0, 1) == 0) {
                both([](Console& c) { c.endRun(); });
                return "endRun";
            }
            both([&](test::TestConsole& t) {
                t.backend.type("x");
                t.console.showStoppingError(StoppingError{"Overflow", "runDisplay"});
            });
            return "stopping error";
        }
    }

    // Where the two consoles differ, or empty.
    std::string difference() const
    {
        const ConsoleState& a = skipping_.console.state();
        const ConsoleState& b = drawing_.console.state();
        if (a.mode != b.mode || a.columns != b.columns) return "mode or columns";
        if (a.cursorRow != b.cursorRow || a.cursorColumn != b.cursorColumn) return "cursor";
        if (skipping_.console.pictureVersion() != drawing_.console.pictureVersion()) return "picture version";
        for (int row = 1; row <= gridRows; ++row)
            for (int column = 1; column <= maxColumns; ++column)
                if (!(a.cell(row, column) == b.cell(row, column)))
                    return "cell " + std::to_string(row) + " " + std::to_string(column);
        if (a.pixels != b.pixels) {
            for (int i = 0; i < screenWidth * screenHeight; ++i)
                if (a.pixels[static_cast<size_t>(i)] != b.pixels[static_cast<size_t>(i)])
                    return "pixel " + std::to_string(i % screenWidth) + " " + std::to_string(i / screenWidth);
        }
        return {};
    }

private:
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

    // Mostly on the screen, some far off it.
    int16_t coordinate() { return static_cast<int16_t>(pick(0, 5) == 0 ? pick(-32768, 32767) : pick(-20, 340)); }

    std::string someText()
    {
        static const std::vector<std::string> texts = {
            "Active Object : ", "Accel Factor  : ", " 1 ", " 4 ", "", "x", "Texturing Interrupted!",
            "a text as long as a whole row of forty!!", "a text longer than a row, so that it wraps at the end of it",
            std::string("\x01\xDB\xB0 \"q\"", 7)};
        return texts[static_cast<size_t>(pick(0, static_cast<int>(texts.size()) - 1))];
    }

    // The same operation on both; a run that ends (a read with no key left)
    // ends on both.
    template <typename Operation>
    void both(Operation operation)
    {
        for (test::TestConsole* t : {&skipping_, &drawing_}) {
            try {
                if constexpr (std::is_invocable_v<Operation, test::TestConsole&>)
                    operation(*t);
                else
                    operation(t->console);
            } catch (const RunEnded&) {
            } catch (const StoppingError&) {
            }
        }
    }

    std::mt19937 random_;
    std::filesystem::path traceFile_;
    std::ofstream skippingTrace_;
    std::ostringstream drawingTrace_;
    test::TestConsole skipping_;
    test::TestConsole drawing_;
};

TEST(ShownGlyphs, ASkippingConsoleDrawsWhatOneThatNeverSkipsDraws)
{
    test::TempFolder folder;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        Session session(seed, folder.path() / "trace");
        std::vector<std::string> done;
        for (int i = 0; i < 200; ++i) {
            done.push_back(session.step());
            const std::string difference = session.difference();
            if (!difference.empty()) {
                std::string steps;
                for (size_t k = done.size() > 5 ? done.size() - 5 : 0; k < done.size(); ++k) steps += "\n  " + done[k];
                FAIL() << "seed " << seed << ", step " << i << ": the " << difference << " differ after" << steps;
            }
        }
        ASSERT_EQ(session.skippingTrace(), session.drawingTrace()) << "seed " << seed;
    }
}

} // namespace
} // namespace vev
