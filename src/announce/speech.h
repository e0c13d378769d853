#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vev {

// The desktop's speech service (speech-dispatcher) saying the announcer's
// lines for --speak. Each line is queued as a message, which the service says
// whole and in order, even after the program has gone (its priority of text
// would drop lines that come while one is said).
class Speech {
public:
    // Connects as the client "vev", starting the service if it is installed
    // and not running. Null when there is no service to say anything, with
    // why in `why`.
    static std::unique_ptr<Speech> open(std::string& why);
    ~Speech();
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    // Queues `line` to be said. False when the service would not take it (it
    // went away): a run goes on without speech.
    bool say(std::string_view line);

private:
    struct Connection;
    explicit Speech(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace vev
