// The link decoder on any text, and the link writer on any script. Reading
// never gives part of a script: a link either reads back to a whole script
// within the limit, whose own link reads back to it again, or is refused with
// a reason. And any script's link reads back to exactly that script.
//
// The first byte chooses: even, the rest is a link (or a fragment, or the
// value of r=) to read; odd, the rest is a script to link and read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/session_link.h"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

void readLink(std::string_view link)
{
    const vev::LinkReading reading = vev::readSessionLink(link);
    if (reading.problem != vev::LinkProblem::None) {
        check(reading.script.empty());
        check(!vev::linkProblemText(reading.problem).empty());
        return;
    }
    check(reading.script.size() <= vev::longestLinkedScript);
    const vev::LinkReading again = vev::readSessionLink(vev::sessionLinkValue(reading.script));
    check(again.problem == vev::LinkProblem::None && again.script == reading.script);
}

void linkScript(std::string_view script)
{
    const std::string link = vev::sessionLink(script, vev::defaultLinkBase, std::string_view("500"));
    check(link.starts_with(std::string(vev::defaultLinkBase) + "#r=1."));
    check(link.ends_with("&speed=500"));
    // The fragment holds no character that a browser would change or cut at.
    for (const char c : link.substr(vev::defaultLinkBase.size()))
        check((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == '#' || c == '=' || c == '&');
    const vev::LinkReading reading = vev::readSessionLink(link);
    check(reading.problem == vev::LinkProblem::None && reading.script == script);
    // Cut anywhere inside its data, it is refused, not read in part.
    const size_t data = link.find('.', link.find("#r=1.") + 5) + 1;
    const size_t end = link.find('&');
    if (end > data + 1) {
        const size_t cut = data + (script.size() * 7919) % (end - data - 1) + 1;
        const vev::LinkReading cutShort = vev::readSessionLink(link.substr(0, cut));
        check(cutShort.problem != vev::LinkProblem::None || cutShort.script == script);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return -1;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) readLink(rest);
    else linkScript(rest);
    return 0;
}
