#include "texture/texture_setup.h"

#include <string>

#include "numbers/numbers.h"
#include "texture/face_geometry.h"

namespace vev {

namespace {

// Marks the first two slots of every face from slot 1 up to the object's
// slot bound. An object number outside the table names no object and changes
// nothing; marks past the table's last slot would be dropped, so the loop
// stops there (which also keeps a huge slot bound from wrapping the counter).
void markFaces(Scene& scene, int16_t object, float flag)
{
    if (!namesObject(scene, object)) return;
    const float slotBound = scene.pointCount(object);
    int slot = 1;
    do {
        scene.faceTextured.set(object, slot, flag);
        scene.faceTextured.set(object, slot + 1, flag);
        slot += 4;
    } while (static_cast<float>(slot) < slotBound + 1.0f && slot <= scene.lineCount);
}

} // namespace

void textureSetup(Console& console, Scene& scene, Settings& settings)
{
    console.clearScreen();
    console.printText("+=====================================+");
    console.printText("|                                     |");
    console.printText("+=====================================+");
    console.setCursor(2, 3);
    const int16_t object = console.readInteger("Object to change status: ");
    console.setCursor(2, 3);
    const int16_t onOff = console.readInteger("1-ON 2-OFF Select One:   ");
    markFaces(scene, object, onOff == 2 ? 0.0f : 1.0f);

    console.setCursor(5, 1);
    console.printText(" 1 - Texture editor        ");
    std::string choice;
    if (scene.faceTextured(object, 1) == 1.0f) choice = console.readLine(" 2 - Generate Rainbow Tex  ");
    if (choice == "1") textureEditorScreen(console);
    if (choice == "2") {
        fillRainbowTexture(scene);
        const std::string view = console.readLine("View Texture (y/n): ");
        if (view != "n") viewTexture(console, scene);
    }
    settings.texturesOn = 1;
}

void textureEditorScreen(Console& console)
{
    console.clearScreen();
    console.setMode(Mode::GraphicsMode);
    for (int16_t x = 1; x <= 320; ++x) console.drawLine(x, 0, x, 30, x);
    while (console.pollKey() != 'q') {
    }
}

void fillRainbowTexture(Scene& scene)
{
    for (int p = 0; p < textureSize; ++p)
        for (int q = 0; q < textureSize; ++q) scene.textureMap.set(p, q, static_cast<float>(p + q));
}

void viewTexture(Console& console, const Scene& scene)
{
    console.setMode(Mode::GraphicsMode);
    console.clearScreen();
    for (int16_t y = 0; y < textureSize; ++y)
        for (int16_t x = 0; x < textureSize; ++x)
            console.drawLine(x, y, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1),
                             roundToInt(scene.textureMap(x, y), "viewTexture"));
    console.waitKey();
    console.clearScreen();
}

} // namespace vev
