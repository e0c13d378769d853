/*
 * Builds the frame's HTML in one pass over the link: each character is looked at once, so the & of
 * a reference just written is not replaced again.
 */
#include "script/embed_snippet.h"

namespace vev {

std::string embedSnippet(std::string_view link)
{
    std::string value;
    for (const char c : link) {
        switch (c) {
        case '&': value += "&amp;"; break;
        case '"': value += "&quot;"; break;
        case '<': value += "&lt;"; break;
        case '>': value += "&gt;"; break;
        default: value += c;
        }
    }
    return "<iframe src=\"" + value +
           "\" width=\"800\" height=\"640\" title=\"Vev\" allow=\"fullscreen\" allowfullscreen "
           "style=\"border: 0\"></iframe>";
}

} // namespace vev
