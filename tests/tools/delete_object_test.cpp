/*
 * Checks deleteObject by filling a scene with known values, running the dialogue on typed keys,
 * and comparing the whole scene afterwards. fillScene and expectOnlyDeleted form a pair: the
 * second recomputes what the first wrote, so a scene must be filled before it is checked and both
 * must use the same marker formula. Tests that look only at the screen leave the scene unfilled.
 * RunEnded marks the point where the dialogue wants a key and none is queued, which is how a wait
 * is observed.
 */
#include "tools/delete_object.h"

#include <gtest/gtest.h>

#include "scene/scene.h"
#include "screen_rows.h"
#include "test_console.h"

namespace vev {
namespace {

using test::TestConsole;
using test::expectRowText;

// A recognisable value in every element, so that a changed element shows.
float marker(int table, int object, int slot) { return static_cast<float>(table * 10000 + object * 100 + slot + 1); }

// Coordinates and colours get a value that tells table, object and slot: pointY of object 5, slot
// 3 becomes 2 * 10000 + 5 * 100 + 3 + 1 = 20504. No marker is 0, so a cleared element cannot pass
// for an untouched one. The loops include the row and slot one past the counts, to catch a
// deletion that runs too far.
void fillScene(Scene& scene)
{
    for (int object = 0; object <= scene.objectCount + 1; ++object) {
        for (int slot = 0; slot <= scene.lineCount + 1; ++slot) {
            scene.pointX.set(object, slot, marker(1, object, slot));
            scene.pointY.set(object, slot, marker(2, object, slot));
            scene.pointZ.set(object, slot, marker(3, object, slot));
            scene.lineColour.set(object, slot, marker(4, object, slot));
            scene.faceTextured.set(object, slot, 1.0f);
        }
        // At least 2 for each object, so a count reset to 0 or to the starting 1 would be noticed.
        scene.pointCount.set(object, static_cast<float>(object + 2));
        scene.textureDrawn.set(object, 1.0f);
    }
}

// Everything but slots 0 to lineCount of `deleted`'s coordinates keeps its
// marker; those slots are 0.0.
void expectOnlyDeleted(Scene& scene, int deleted)
{
    for (int object = 0; object <= scene.objectCount + 1; ++object) {
        for (int slot = 0; slot <= scene.lineCount + 1; ++slot) {
            // The slot at lineCount + 1 must survive even in the deleted object: with lineCount 8,
            // slots 0 to 8 become 0 and slot 9 keeps its marker.
            const bool cleared = object == deleted && slot <= scene.lineCount;
            SCOPED_TRACE(testing::Message() << "object " << object << " slot " << slot);
            EXPECT_EQ(scene.pointX(object, slot), cleared ? 0.0f : marker(1, object, slot));
            EXPECT_EQ(scene.pointY(object, slot), cleared ? 0.0f : marker(2, object, slot));
            EXPECT_EQ(scene.pointZ(object, slot), cleared ? 0.0f : marker(3, object, slot));
            EXPECT_EQ(scene.lineColour(object, slot), marker(4, object, slot));
            // The loops may go beyond what this table holds, and an element it lacks has no marker
            // to compare.
            if (scene.faceTextured.contains(object, slot)) {
                EXPECT_EQ(scene.faceTextured(object, slot), 1.0f);
            }
        }
        EXPECT_EQ(scene.pointCount(object), static_cast<float>(object + 2)) << "object " << object;
        if (scene.textureDrawn.contains(object)) {
            EXPECT_EQ(scene.textureDrawn(object), 1.0f) << "object " << object;
        }
    }
}

const char* const edge = "+==================================+";

TEST(DeleteObject, ZeroesSlotsZeroToLineCountOfTheObjectOnly)
{
    struct Case {
        int16_t objectCount, lineCount;
        int object;
    };
    // Covers the last, first and a middle object, then the small scenes: lineCount 0 still clears
    // slot 0, and objectCount 0 still leaves object 0 to delete.
    for (const Case c : {Case{5, 8, 5}, Case{5, 8, 0}, Case{5, 8, 3}, Case{2, 0, 1}, Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "counts " << c.objectCount << ", " << c.lineCount << ", object " << c.object);
        TestConsole t;
        t.backend.type(std::to_string(c.object) + "\n");
        Scene scene = createScene(c.objectCount, c.lineCount);
        fillScene(scene);
        // No case types -7, so the check on objectIndex proves that it was written.
        int16_t objectIndex = -7, pointIndex = -7;
        deleteObject(t.console, scene, objectIndex, pointIndex);
        expectOnlyDeleted(scene, c.object);
        EXPECT_EQ(objectIndex, c.object);
    }
}

TEST(DeleteObject, AcceptedNumberLeavesTheFramedDialogue)
{
    TestConsole t;
    t.console.printText("left over from the menu");
    t.backend.type("5\n");
    Scene scene = createScene(5, 8);
    int16_t objectIndex = 0, pointIndex = 0;
    deleteObject(t.console, scene, objectIndex, pointIndex);
    expectRowText(t.console.state(), 1, edge);
    // The number is typed into the frame from column 26 and leaves the closing bar in column 36
    // where it is.
    expectRowText(t.console.state(), 2, "| Object to Delete      :5         |");
    expectRowText(t.console.state(), 3, edge);
    // An accepted number prints nothing under the frame.
    for (int row = 4; row <= 25; ++row) expectRowText(t.console.state(), row, "");
}

TEST(DeleteObject, RefusedNumberShowsBothMessagesAndWaits)
{
    // objectCount 5: 6 has a row in the tables but names no object; negative
    // numbers are refused the same way.
    for (const char* typed : {"6\n", "7\n", "32767\n", "-1\n", "-32768\n"}) {
        SCOPED_TRACE(typed);
        TestConsole t;
        t.backend.type(typed);
        Scene scene = createScene(5, 8);
        fillScene(scene);
        int16_t objectIndex = 0, pointIndex = 0;
        // The typed text ends with Enter, so the exception shows that the dialogue asked for one
        // more key instead of returning.
        EXPECT_THROW(deleteObject(t.console, scene, objectIndex, pointIndex), RunEnded) << "no wait for a key";
        expectRowText(t.console.state(), 1, edge);
        // The message text covers columns 1 to 31. Even "-32768", typed in columns 26 to 31, is
        // fully overwritten and leaves no digits behind.
        expectRowText(t.console.state(), 2, "| ERROR : Object does not exist    |");
        expectRowText(t.console.state(), 3, edge);
        expectRowText(t.console.state(), 4, "");
        expectRowText(t.console.state(), 5, " Arrays must be Redimmed...");
        expectRowText(t.console.state(), 6, "");
        // No object has the number -100, so this demands that nothing in the scene changed.
        expectOnlyDeleted(scene, -100);
    }
}

TEST(DeleteObject, AfterAKeyTheEmptyDialogueAsksAgain)
{
    TestConsole t;
    // The 6 is refused and x ends the wait. The second prompt then finds no keys, which freezes
    // the screen with an empty number field and the message on row 5 gone.
    t.backend.type("6\nx");
    Scene scene = createScene(5, 8);
    int16_t objectIndex = 0, pointIndex = 0;
    EXPECT_THROW(deleteObject(t.console, scene, objectIndex, pointIndex), RunEnded);
    expectRowText(t.console.state(), 1, edge);
    expectRowText(t.console.state(), 2, "| Object to Delete      :          |");
    expectRowText(t.console.state(), 3, edge);
    for (int row = 4; row <= 25; ++row) expectRowText(t.console.state(), row, "");
    EXPECT_EQ(t.console.state().cursorRow, 2);
    EXPECT_EQ(t.console.state().cursorColumn, 26);
}

TEST(DeleteObject, KeepsAskingUntilANumberNamesAnObject)
{
    TestConsole t;
    // Two refusals, each followed by one key (x, then y), and then a valid 5. A refusal that took
    // more or fewer keys would shift the numbers that follow.
    t.backend.type("6\nx-1\ny5\n");
    Scene scene = createScene(5, 8);
    fillScene(scene);
    int16_t objectIndex = 0, pointIndex = 0;
    deleteObject(t.console, scene, objectIndex, pointIndex);
    expectOnlyDeleted(scene, 5);
    EXPECT_EQ(t.backend.pendingKeys(), 0u);
    expectRowText(t.console.state(), 2, "| Object to Delete      :5         |");
    expectRowText(t.console.state(), 5, "");
}

TEST(DeleteObject, KeepsTheMenusModeAndColours)
{
    TestConsole t;
    // Attributes are written background first, so 0 on 7 reads "70". All 25 rows must have it
    // across 80 columns, including those where the dialogue prints nothing.
    t.console.setColours(0, 7);
    t.backend.type("1\n");
    Scene scene = createScene(5, 8);
    int16_t objectIndex = 0, pointIndex = 0;
    deleteObject(t.console, scene, objectIndex, pointIndex);
    EXPECT_EQ(t.console.state().mode, Mode::TextMode);
    for (int row = 1; row <= 25; ++row)
        test::expectRowAttributes(t.console.state(), row, test::attributeRuns({{"70", 80}}));

    TestConsole g;
    g.console.setMode(Mode::GraphicsMode);
    g.backend.type("1\n");
    // The scene is used again although object 1 is already cleared, because only the screen
    // matters in this half.
    deleteObject(g.console, scene, objectIndex, pointIndex);
    EXPECT_EQ(g.console.state().mode, Mode::GraphicsMode);
    EXPECT_EQ(g.console.state().columns, 40);
    EXPECT_GT(test::countPixels(g.console.state(), 15), 0) << "the frame is drawn on the graphics screen";
}

} // namespace
} // namespace vev
