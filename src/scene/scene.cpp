#include "scene/scene.h"

#include <cstdint>
#include <new>

#include "base/stopping_error.h"

namespace vev {

namespace {

constexpr int64_t tableByteLimit = 65536; // the original's limit for one table
constexpr int64_t elementBytes = 4;

} // namespace

Table::Table(int upper1, int upper2)
{
    if (upper1 < 0 || upper2 < 0) throw StoppingError{"Subscript out of range", "createScene"};
    // In 64 bits: two bounds near 32767 make a product that a 32-bit long cannot hold.
    const int64_t elements = (int64_t{upper1} + 1) * (int64_t{upper2} + 1);
    if (elements * elementBytes > tableByteLimit) throw StoppingError{"Subscript out of range", "createScene"};
    try {
        values_.assign(static_cast<size_t>(elements), 0.0f);
    } catch (const std::bad_alloc&) {
        throw StoppingError{"Out of memory", "createScene"};
    }
    rows_ = upper1 + 1;
    columns_ = upper2 + 1;
}

// The bounds are computed in full int: a count near 32767 then gives a table
// that is too large rather than a wrapped bound.
Scene createScene(int16_t objectCount, int16_t lineCount, const std::function<void(int)>& stageDone)
{
    auto report = [&](int stage) {
        if (stageDone) stageDone(stage);
    };
    const int objects = objectCount + 1; // upper bound of the point tables' objects
    const int slots = lineCount + 1;     // upper bound of the point tables' slots

    Scene scene;
    scene.objectCount = objectCount;
    scene.lineCount = lineCount;
    scene.pointX = Table(objects, slots);
    report(1);
    scene.pointY = Table(objects, slots);
    report(2);
    scene.pointZ = Table(objects, slots);
    report(3);
    scene.lineColour = Table(objects, slots);
    scene.pointCount = Table(objects, 0);
    for (int object = 0; object <= objectCount; ++object) scene.pointCount.set(object, 1.0f);
    scene.textureMap = Table(50, 50);
    scene.faceTextured = Table(objectCount, lineCount);
    scene.textureDrawn = Table(objectCount, 0);
    report(4);
    return scene;
}

} // namespace vev
