// The key-script parser on any bytes: it either gives a script no longer
// than its text or refuses with a short, printable message whose position
// lies inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script/key_script.h"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

bool printable(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vev::KeyScript script = vev::parseKeyScript(text);
        check(script.size() <= text.size());
        for (size_t i = 0; i < script.size(); ++i) {
            const vev::ScriptStep step = script[i];
            if (step.kind == vev::ScriptStep::Kind::Wait) check(step.polls >= 1 && step.polls <= 1'000'000'000);
            if (step.kind == vev::ScriptStep::Kind::Shot) check(!step.name.empty() && printable(step.name));
        }
    } catch (const vev::KeyScriptError& error) {
        check(error.position >= 1 && error.position <= text.size());
        // The message goes to a terminal: it must not carry the text's raw bytes.
        const std::string_view message = error.what();
        check(printable(message));
        check(message.size() <= 200);
    }
    return 0;
}
