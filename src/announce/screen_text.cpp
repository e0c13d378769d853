#include "announce/screen_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "fonts/font.h"
#include "screen/console_state.h"

namespace vev {

namespace {

const Font& fontOf(const ConsoleState& state)
{
    return state.mode == Mode::TextMode ? font8x16() : font8x8();
}

// The code point that starts at `text[at]`, and where the next one starts.
// The text is this program's own UTF-8, so a malformed byte is taken alone.
char32_t decodeAt(std::string_view text, size_t& at)
{
    // Unsigned, so that bytes from 0x80 up compare as large values and not as negative ones.
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text, or a lone continuation byte, advances by one
    // byte, so callers' loops always end.
    if (at + static_cast<size_t>(length) > text.size() || length == 1) {
        ++at;
        return lead;
    }
    // The shift leaves the lead byte's payload bits: E2 94 80 has length 3 and mask 0x0F, which
    // gives 2, then 0x94, then 0x2500.
    char32_t character = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) character = (character << 6) | (byte(at + static_cast<size_t>(i)) & 0x3F);
    at += static_cast<size_t>(length);
    return character;
}

bool isFrameCharacter(char32_t c)
{
    switch (c) {
    case '+': case '=': case '-': case '~': case '_': case '|': case '<': case '>': case '(': case ')': return true;
    default: return (c >= 0x2500 && c <= 0x259F) || c == 0x25A0; // lines, blocks, the square
    }
}

// A character that draws a frame only in a run of them (a rule, a corner
// on a rule), never standing alone in a box here; alone it is text: a
// minus, an answer of one "-".
bool isRuleCharacter(char32_t c) { return c == '-' || c == '+' || c == '=' || c == '~' || c == '_'; }

// A rule (`+====+`, `(~~~~)`), or a side standing alone (`|`, `(`, `<`).
bool isFrameWord(std::string_view word)
{
    size_t at = 0;
    const char32_t first = decodeAt(word, at);
    if (!isFrameCharacter(first)) return false;
    if (at == word.size()) return !isRuleCharacter(first);
    while (at < word.size())
        if (!isFrameCharacter(decodeAt(word, at))) return false;
    return true;
}

// The upright edges of a box, which may touch the text inside ("|....|":
// the progress box full of dots).
constexpr std::array<std::string_view, 3> sideBars = {"|", "\u2502", "\u2551"};

std::string_view withoutLeftBars(std::string_view word)
{
    for (size_t before = 0; before != word.size();) {
        before = word.size();
        for (std::string_view bar : sideBars)
            if (word.starts_with(bar)) word.remove_prefix(bar.size());
    }
    return word;
}

std::string_view withoutRightBars(std::string_view word)
{
    for (size_t before = 0; before != word.size();) {
        before = word.size();
        for (std::string_view bar : sideBars)
            if (word.ends_with(bar)) word.remove_suffix(bar.size());
    }
    return word;
}

std::string_view trimmedEnd(std::string_view text)
{
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

} // namespace

std::string screenRowText(const ConsoleState& state, int row, int firstColumn, int lastColumn)
{
    const Font& font = fontOf(state);
    std::string text;
    for (int column = std::max(firstColumn, 1); column <= std::min(lastColumn, state.columns); ++column)
        appendUtf8(text, font.character(static_cast<unsigned char>(state.cell(row, column).character)));
    return text;
}

std::vector<std::string> screenLines(const ConsoleState& state)
{
    std::vector<std::string> lines;
    for (int row = 1; row <= gridRows; ++row) lines.emplace_back(trimmedEnd(screenRowText(state, row)));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string heardText(std::string_view rowText)
{
    std::vector<std::string_view> words;
    for (size_t at = 0; at < rowText.size();) {
        const size_t start = rowText.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(rowText.find(' ', start), rowText.size());
        words.push_back(rowText.substr(start, end - start));
        at = end;
    }
    size_t first = 0;
    size_t last = words.size();
    while (first < last && isFrameWord(words[first])) ++first;
    while (last > first && isFrameWord(words[last - 1])) --last;
    if (first == last) return {};
    words[first] = withoutLeftBars(words[first]);
    words[last - 1] = withoutRightBars(words[last - 1]);
    std::string heard;
    for (size_t i = first; i < last; ++i) {
        if (!heard.empty()) heard += ' ';
        heard += words[i];
    }
    return heard;
}

} // namespace vev
