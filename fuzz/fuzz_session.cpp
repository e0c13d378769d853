// Whole headless sessions typed by fuzzed key scripts: start-up, the menu and
// every tool, as far as the keys reach. Every run must end by itself with
// status 0 or 1, leaving the console back in the mode it started in, or stop
// at a {check} of the script that the screen does not match, saying why.
//
// The keyboard reads are bounded, so a long {wait} or a display loop left
// running still ends; snapshots are left out (they would only write files).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "backend/headless/headless_backend.h"
#include "script/key_script.h"
#include "screen/console.h"
#include "session/script_player.h"
#include "shell/shell.h"

namespace {

constexpr long maxKeyboardReads = 20'000;

void check(bool condition)
{
    if (!condition) std::abort();
}

// Every trace line is still formatted, then dropped.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

class BoundedBackend : public vev::Backend {
public:
    explicit BoundedBackend(vev::HeadlessOptions options) : inner_(std::move(options)) {}
    void keyboardRead(vev::Console& console, bool blocking) override
    {
        if (++reads_ > maxKeyboardReads) throw vev::RunEnded{0};
        inner_.keyboardRead(console, blocking);
    }
    double timeOfDay() override { return inner_.timeOfDay(); }

private:
    vev::HeadlessBackend inner_;
    long reads_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vev::KeyScript parsed;
    try {
        parsed = vev::parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const vev::KeyScriptError&) {
        return -1; // not a script: not worth keeping in the corpus
    }
    vev::KeyScript script;
    for (size_t i = 0; i < parsed.size(); ++i)
        if (parsed.kind(i) != vev::ScriptStep::Kind::Shot) script.push_back(parsed[i]);

    vev::HeadlessOptions options;
    options.script = std::move(script);
    options.clock = 12 * 3600.0; // runs repeat exactly
    BoundedBackend backend(std::move(options));
    Discard discard;
    std::ostream trace(&discard);
    vev::Console console(backend);
    console.setTrace(&trace);

    int status = 0;
    try {
        status = vev::runProgram(console);
    } catch (const vev::CheckFailed& failed) {
        check(std::string_view(failed.what()).size() > 0);
        return 0;
    }
    check(status == 0 || status == 1);
    check(console.state().mode == vev::Mode::TextMode);
    check(console.state().cursorRow >= 1 && console.state().cursorRow <= vev::gridRows);
    check(console.state().cursorColumn >= 1 && console.state().cursorColumn <= console.state().columns + 1);
    return 0;
}
