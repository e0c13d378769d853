#include "tools/random_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scene/scene.h"
#include "screen_rows.h"
#include "test_console.h"

namespace vev {
namespace {

using test::TestConsole;

// The generator written out in plain integers, apart from the code under
// test: the seed's double bits, top word XOR next word into state bits 8-23,
// then one step of the 24-bit congruence; the colour is the state's top byte.
std::vector<int> referenceColours(double clock, int count, uint32_t& state)
{
    const double seed = static_cast<float>(clock); // the time of day is a 32-bit float
    uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    const uint32_t seedWord = static_cast<uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFF);
    std::vector<int> colours;
    for (int i = 0; i < count; ++i) {
        state = (seedWord << 8) | (state & 0xFF);
        state = static_cast<uint32_t>((uint64_t{state} * 16598013 + 12820163) % (1u << 24));
        colours.push_back(static_cast<int>(state >> 16));
    }
    return colours;
}

std::vector<int> colourRow(const Scene& scene, int object, int firstSlot, int lastSlot)
{
    std::vector<int> colours;
    for (int slot = firstSlot; slot <= lastSlot; ++slot) colours.push_back(static_cast<int>(scene.lineColour(object, slot)));
    return colours;
}

void fillColours(Scene& scene, float value)
{
    for (int object = 0; object <= scene.objectCount + 1; ++object)
        for (int slot = 0; slot <= scene.lineCount + 1; ++slot) scene.lineColour.set(object, slot, value);
}

// Worked out once from the generator's definition, from the start state
// 0x050000: slots 1 to 9 of a scene with 10 lines.
struct FixedClockCase {
    const char* name;
    double clock;
    std::vector<int> colours;
};

const FixedClockCase fixedClockCases[] = {
    {"noon", 43200.0, {140, 119, 63, 164, 116, 71, 139, 190, 106}},         // seed word 0x58E5
    {"midnight", 0.0, {195, 174, 118, 219, 171, 126, 194, 245, 160}},        // seed word 0x0000
    {"12:34:56.75", 45296.75, {30, 9, 209, 54, 6, 217, 29, 80, 251}},       // seed word 0x5EFE
};

TEST(RandomColours, FixedClockGivesTheGeneratorsColours)
{
    for (const auto& c : fixedClockCases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        t.backend.clock = c.clock;
        t.backend.type("1\n");
        Scene scene = createScene(3, 10);
        int16_t objectIndex = 0, pointIndex = 0;
        randomColours(t.console, scene, objectIndex, pointIndex);
        EXPECT_EQ(colourRow(scene, 1, 1, 9), c.colours);
        EXPECT_EQ(scene.lineColour(1, 0), 0.0f);
        EXPECT_EQ(scene.lineColour(1, 10), 0.0f);
        EXPECT_EQ(scene.lineColour(1, 11), 0.0f);
    }
}

TEST(RandomColours, SecondCallGoesOnFromTheKeptLowByte)
{
    // Same clock, same console: the low byte left by the first call makes the
    // second object's colours differ from the first's.
    TestConsole t;
    t.backend.type("1\n2\n");
    Scene scene = createScene(3, 10);
    int16_t objectIndex = 0, pointIndex = 0;
    randomColours(t.console, scene, objectIndex, pointIndex);
    randomColours(t.console, scene, objectIndex, pointIndex);
    EXPECT_EQ(colourRow(scene, 1, 1, 9), (std::vector<int>{140, 119, 63, 164, 116, 71, 139, 190, 106}));
    EXPECT_EQ(colourRow(scene, 2, 1, 9), (std::vector<int>{104, 41, 230, 108, 218, 24, 94, 3, 88}));
}

TEST(RandomColours, ClockSweepMatchesTheReference)
{
    // Clocks on quarter seconds across the whole day, each a fresh run.
    for (int k = 0; k * 431.75 < 86400.0; ++k) {
        const double clock = k * 431.75;
        SCOPED_TRACE(clock);
        TestConsole t;
        t.backend.clock = clock;
        t.backend.type("0\n");
        Scene scene = createScene(0, 12);
        int16_t objectIndex = 0, pointIndex = 0;
        randomColours(t.console, scene, objectIndex, pointIndex);
        uint32_t state = 0x050000;
        ASSERT_EQ(colourRow(scene, 0, 1, 11), referenceColours(clock, 11, state));
        EXPECT_EQ(t.console.state().random.state(), state);
    }
}

TEST(RandomColours, ColoursTheSlotsBelowLineCountAndAtLeastSlotOne)
{
    constexpr float untouched = 999.0f; // no colour the tool can write
    struct Case {
        int16_t lineCount;
        int firstColoured, lastColoured;
    };
    for (const Case c : {Case{5, 1, 4}, Case{1, 1, 1}, Case{0, 1, 1}, Case{2, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "lineCount " << c.lineCount);
        TestConsole t;
        t.backend.type("2\n");
        Scene scene = createScene(3, c.lineCount);
        fillColours(scene, untouched);
        int16_t objectIndex = 0, pointIndex = 0;
        randomColours(t.console, scene, objectIndex, pointIndex);
        for (int object = 0; object <= scene.objectCount + 1; ++object) {
            for (int slot = 0; slot <= scene.lineCount + 1; ++slot) {
                const float colour = scene.lineColour(object, slot);
                if (object == 2 && slot >= c.firstColoured && slot <= c.lastColoured) {
                    EXPECT_GE(colour, 0.0f) << "slot " << slot;
                    EXPECT_LE(colour, 255.0f) << "slot " << slot;
                    EXPECT_EQ(colour, std::floor(colour)) << "slot " << slot;
                } else {
                    EXPECT_EQ(colour, untouched) << "object " << object << " slot " << slot;
                }
            }
        }
        EXPECT_EQ(scene.pointCount(2), 1.0f);
    }
}

TEST(RandomColours, RefusesNumbersThatNameNoObjectSilently)
{
    // objectCount 3: object 4 still has a row in the tables, but is refused
    // like anything above it; negative numbers are refused the same way.
    for (const char* typed : {"4\n", "5\n", "32767\n", "-1\n", "-32768\n"}) {
        SCOPED_TRACE(typed);
        TestConsole t;
        t.backend.type(typed);
        Scene scene = createScene(3, 6);
        fillColours(scene, 7.0f);
        int16_t objectIndex = 0, pointIndex = 0;
        randomColours(t.console, scene, objectIndex, pointIndex);
        for (int object = -1; object <= 5; ++object)
            for (int slot = 0; slot <= 7; ++slot)
                EXPECT_EQ(scene.lineColour(object, slot), object >= 0 && object <= 4 ? 7.0f : 0.0f)
                    << "object " << object << " slot " << slot;
        EXPECT_EQ(t.console.state().random.state(), 0x050000u) << "the generator was used";
        EXPECT_EQ(t.console.state().cursorRow, 2) << "nothing printed after the prompt line";
        EXPECT_EQ(test::rowTrimmed(t.console.state(), 2), "");
    }
}

TEST(RandomColours, AcceptsObjectCountAndZero)
{
    for (int16_t object : {int16_t{0}, int16_t{3}}) {
        SCOPED_TRACE(object);
        TestConsole t;
        t.backend.type(std::to_string(object) + "\n");
        Scene scene = createScene(3, 10);
        int16_t objectIndex = 0, pointIndex = 0;
        randomColours(t.console, scene, objectIndex, pointIndex);
        EXPECT_EQ(colourRow(scene, object, 1, 9), fixedClockCases[0].colours);
    }
}

TEST(RandomColours, PromptStandsWhereTheCursorIsAndNothingIsCleared)
{
    TestConsole t;
    t.console.printText("menu text");
    t.console.setCursor(10, 5);
    t.backend.type("1\n");
    Scene scene = createScene(3, 10);
    int16_t objectIndex = 0, pointIndex = 0;
    randomColours(t.console, scene, objectIndex, pointIndex);
    test::expectRowText(t.console.state(), 1, "menu text");
    test::expectRowText(t.console.state(), 10, "    Object to Affect: 1");
    EXPECT_EQ(t.console.state().cursorRow, 11);
    EXPECT_EQ(t.console.state().cursorColumn, 1);
}

} // namespace
} // namespace vev
