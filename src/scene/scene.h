#pragma once

// The scene store: every table of the scene, created once at start-up and
// lent by reference to every operation. Each table is a dense array of 32-bit
// floats with inclusive upper bounds, as the original dimensioned them.
//
// Accesses outside a table are the program's own (a typed object number, a
// slot bound grown past the table): they never reach other memory. A read
// outside gives 0.0, a write outside is dropped.

#include <cstdint>
#include <functional>
#include <vector>

namespace vev {

// A one- or two-dimensional table indexed from 0 to its upper bounds.
class Table {
public:
    Table() = default;
    // Throws StoppingError: "Subscript out of range" for a bound below 0 or
    // more than 65,536 bytes, "Out of memory" when it cannot be allocated.
    Table(int upper1, int upper2);

    // The element's value; 0.0 outside the table.
    float operator()(int i, int j = 0) const { return contains(i, j) ? values_[index(i, j)] : 0.0f; }
    // Stores the value; a store outside the table is dropped. No reference to
    // an element is ever handed out, so nothing can keep one past a store.
    void set(int i, int j, float value) {
        ++stores_;
        if (contains(i, j)) values_[index(i, j)] = value;
    }
    void set(int i, float value) { set(i, 0, value); }

    bool contains(int i, int j = 0) const { return i >= 0 && i < rows_ && j >= 0 && j < columns_; }
    int upper1() const { return rows_ - 1; }
    int upper2() const { return columns_ - 1; }
    // Stores so far, dropped ones too: a loop that stored nothing left the
    // table as it was.
    uint64_t stores() const { return stores_; }

private:
    size_t index(int i, int j) const { return static_cast<size_t>(i) * columns_ + static_cast<size_t>(j); }

    int rows_ = 0;
    int columns_ = 0;
    std::vector<float> values_;
    uint64_t stores_ = 0;
};

struct Scene {
    int16_t objectCount = 0;
    int16_t lineCount = 0;

    Table pointX;       // [object 0..objectCount+1][slot 0..lineCount+1]
    Table pointY;
    Table pointZ;
    Table lineColour;
    Table pointCount;   // [object 0..objectCount+1]
    Table textureMap;   // [0..50][0..50]
    Table faceTextured; // [object 0..objectCount][slot 0..lineCount]
    Table textureDrawn; // [object 0..objectCount]

    // Stores into any of its tables so far.
    uint64_t stores() const
    {
        return pointX.stores() + pointY.stores() + pointZ.stores() + lineColour.stores() + pointCount.stores() +
               textureMap.stores() + faceTextured.stores() + textureDrawn.stores();
    }
};

// The point tables hold rows 0 to objectCount + 1, but only 0 to objectCount
// name objects. A negative number names none, so the tools refuse it as they
// refuse one past the last object.
inline bool namesObject(const Scene& scene, int object) { return object >= 0 && object <= scene.objectCount; }

// Creates the scene's tables in four stages, calling `stageDone(1..4)` after
// each. Throws StoppingError at the first table that cannot be created.
Scene createScene(int16_t objectCount, int16_t lineCount, const std::function<void(int)>& stageDone = {});

} // namespace vev
