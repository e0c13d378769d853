/*
 * Prints blocks row by row through printText alone, starting at the cursor and keeping no state
 * between calls.
 */
#include "screen/text_blocks.h"

#include <string>

namespace vev {

void printLines(Console& console, std::span<const std::string_view> lines)
{
    for (std::string_view line : lines) console.printText(line);
}

void printFrame(Console& console, int indent, int inner)
{
    // Both counts must be 0 or more: a negative int would turn into a huge size_t.
    const std::string margin(static_cast<size_t>(indent), ' ');
    const std::string edge = margin + '+' + std::string(static_cast<size_t>(inner), '=') + '+';
    const std::string middle = margin + '|' + std::string(static_cast<size_t>(inner), ' ') + '|';
    console.printText(edge);
    console.printText(middle);
    console.printText(edge);
}

} // namespace vev
