#include "texture/textured_face.h"

#include "numbers/numbers.h"
#include "texture/face_geometry.h"

namespace vev {

namespace {

struct Segment {
    ScreenPoint from, to;
};

void drawSegment(Console& console, const Segment& segment, int16_t colour)
{
    console.drawLine(segment.from.x, segment.from.y, segment.to.x, segment.to.y, colour);
}

// The previous segment again, `dy` pixels lower, unless that leaves 16 bits.
void drawThickening(Console& console, const Segment& segment, int dy, int16_t colour)
{
    const auto from = shifted(segment.from, 0, dy);
    const auto to = shifted(segment.to, 0, dy);
    if (from && to) drawSegment(console, {*from, *to}, colour);
}

// If either end of the row is missing, all its steps are empty, yet the caller still polls the
// keyboard for them.
std::optional<ScreenPoint> projectedStep(const std::optional<TexturePoint>& start,
                                         const std::optional<TexturePoint>& end, int step)
{
    if (!start || !end) return std::nullopt;
    const auto point = stepPoint(*start, *end, step);
    return point ? projectTexturePoint(*point) : std::nullopt;
}

// Asks what to do after "b". Returns with the draw abandoned.
void interrupt(Console& console, int16_t& texturesOn)
{
    console.setCursor(2, 1);
    console.printText("Texturing Interrupted!");
    const std::string answer = console.readLine("Texturing Off (y/n): ");
    // Any answer other than "y" or "n" leaves both the screen and texturesOn as they are.
    if (answer == "y") {
        texturesOn = 0;
        console.clearScreen();
    } else if (answer == "n") {
        console.clearScreen();
    }
}

} // namespace

// Not inlined into the display loop's step: on the page a call of its own is
// what gets the browser's optimised code (CMakeLists.txt).
[[gnu::noinline]] void renderTexturedFace(Console& console, Scene& scene, int16_t object, int16_t slot, int16_t& texturesOn)
{
    for (int row = 0; row < textureSize; ++row) {
        const auto start = rowStart(scene, object, slot, row);
        const auto end = rowEnd(scene, object, slot, row);
        // Step point j + 1 of a row is the end of segment j and the start of
        // segment j + 1 (the same expression), so each is projected once.
        std::optional<ScreenPoint> from = projectedStep(start, end, 0);
        std::optional<Segment> previous;
        for (int column = 0; column < textureSize; ++column) {
            if (console.pollKey() == 'b') {
                interrupt(console, texturesOn);
                scene.textureDrawn.set(object, 1.0f);
                return;
            }
            const std::optional<ScreenPoint> to = projectedStep(start, end, column + 1);
            std::optional<Segment> current;
            if (from && to) {
                current = Segment{*from, *to};
                drawSegment(console, *current, roundToInt(scene.textureMap(row, column), "renderTexturedFace"));
            }
            if (column >= 2 && previous) {
                const int16_t colour = roundToInt(scene.textureMap(row, column - 2), "renderTexturedFace");
                drawThickening(console, *previous, -1, colour);
                drawThickening(console, *previous, +1, colour);
            }
            previous = current;
            from = to;
        }
    }
    scene.textureDrawn.set(object, 1.0f);
}

} // namespace vev
