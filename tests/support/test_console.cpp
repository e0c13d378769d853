#include "test_console.h"

#include <cstdio>

namespace vev::test {

void ScriptedBackend::type(std::string_view typed)
{
    for (char c : typed) pending_.push_back(Key(c == '\n' ? keys::enter : c));
}

void ScriptedBackend::keyboardRead(Console& console, bool blocking)
{
    ++reads;
    if (!pending_.empty()) {
        console.typeKey(pending_.front());
        pending_.pop_front();
        return;
    }
    if (blocking) throw RunEnded{0};
}

std::string rowText(const Console& console, int row)
{
    std::string text;
    for (int column = 1; column <= console.columns(); ++column) text += console.cell(row, column).character;
    return text;
}

std::string rowTrimmed(const Console& console, int row)
{
    std::string text = rowText(console, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string rowAttributes(const Console& console, int row)
{
    std::string text;
    for (int column = 1; column <= console.columns(); ++column) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", console.cell(row, column).attribute);
        text += hex;
    }
    return text;
}

int countPixels(const Console& console, uint8_t colour)
{
    int count = 0;
    for (int i = 0; i < screenWidth * screenHeight; ++i) count += console.pixels()[i] == colour;
    return count;
}

} // namespace vev::test
