// The page's messages, each defined once: every call the program makes of
// its page (the extern "C" functions of page_bridge.h) and every piece of
// news the page hears of its worker. The build runs this to write, from the
// one table below,
//   page_bridge.h  the calls, for the program's C++ (web_platform.cpp, page_run.cpp);
//   page_bridge.js the calls' JavaScript side, linked into the program: it
//                  copies each call's arguments out of the program's memory
//                  and hands them to the worker (worker.js) as JavaScript values;
//   messages.js    for the worker and the page: each news's name and how the
//                  worker sends it, and the calls that may wait on the page.
// Adding a message is one row here; the page then handles it by its name
// (page.js), and the program calls it.

#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A parameter's C type and what the worker gets for it.
enum class Kind {
    integer,  // int: a number
    number,   // double: a number
    flag,     // int: true or false
    text,     // const char*, NUL-terminated UTF-8: a string
    bytes,    // const uint8_t* of `length` bytes: a copy of its own, which the worker may transfer
    seen,     // const char* of `length` bytes: a view of the program's memory, read before the call returns
    keysOut,  // int32_t* of `length`: a view the worker fills
    bytesOut, // uint8_t* of `length`: a view the worker fills
};

struct Parameter {
    std::string_view name;
    Kind kind;
    std::string_view length = {}; // for pointers: their length in elements, in the other parameters
};

// What a call is to the worker.
enum class Way {
    asked,    // answered by the worker itself (vevPage.NAME in worker.js), not sent on
    batched,  // news, in the worker's next batch to the page
    atOnce,   // news, and the batch goes at once: the program ends or stops here, or a picture waits for no batch
    newest,   // news of which only the newest matters: once a batch, last
    gathered, // news whose items the worker gathers into one { bytes, sends } a batch
};

enum class Returns { nothing, integer, number };

struct Message {
    std::string_view name; // the news's type; the call is vevPage + Name
    Way way;
    std::string_view what; // the call's contract, for page_bridge.h
    std::vector<Parameter> parameters = {};
    Returns returns = Returns::nothing;
    bool waits = false;      // may wait on the page: where memory is not shared, it suspends the program
    bool fromWorker = false; // news the worker itself tells, not a call of the program: its fields
};

const std::vector<Message>& pageMessages()
{
    static const std::vector<Message> messages = {
        {"now", Way::asked, "Seconds on a steady clock.", {}, Returns::number},
        {"takeKeys", Way::asked,
         "Moves up to `capacity` keys the page has typed into `codes` (see\nkeyFromPage) and returns how many.",
         {{"codes", Kind::keysOut, "capacity"}, {"capacity", Kind::integer}}, Returns::integer, true},
        {"keysWaiting", Way::asked, "1 when the page has typed keys not yet taken.", {}, Returns::integer, true},
        {"wait", Way::asked,
         "Sleeps until `seconds` have passed (below 0: no limit) or, when\n`wakeOnKey`, a key is typed; returns at "
         "once if `wakeOnKey` and a key waits.",
         {{"seconds", Kind::number}, {"wakeOnKey", Kind::flag}}, Returns::nothing, true},
        {.name = "started", .way = Way::atOnce, .what = "The program is loaded and runs.", .fromWorker = true},
        {"palette", Way::batched, "The palette: `count` entries of red, green and blue bytes.",
         {{"rgb", Kind::bytes, "count * 3"}, {"count", Kind::integer}}},
        {"show", Way::atOnce, // at most 60 a second (PresentPolicy)
         "Rows `first` to `first + count - 1` of a width x height picture of palette\nindices, `pixels` pointing at the "
         "first of them.",
         {{"pixels", Kind::bytes, "width * count"},
          {"width", Kind::integer},
          {"height", Kind::integer},
          {"first", Kind::integer},
          {"count", Kind::integer}}},
        {"state", Way::batched, "1: the program waits for a key or a typed line; 0: it runs.",
         {{"waiting", Kind::flag}}},
        {"bell", Way::batched, "The bell: a square wave of `hertz` for `seconds`, at `volume` (0 to 1).",
         {{"hertz", Kind::number}, {"seconds", Kind::number}, {"volume", Kind::number}}},
        {"shot", Way::batched, "A key script's {shot NAME}: the picture, for the page to save.",
         {{"name", Kind::text},
          {"pixels", Kind::bytes, "width * height"},
          {"width", Kind::integer},
          {"height", Kind::integer}}},
        {"ended", Way::atOnce, "The program ended with `status`, the exit status the command line would give.",
         {{"status", Kind::integer}}},
        {"refused", Way::atOnce,
         "The address's parameters were refused: the page shows `message` instead.\n`badLink`: the link's recorded "
         "session itself is at fault.",
         {{"message", Kind::text}, {"badLink", Kind::flag}}},
        {.name = "failed",
         .way = Way::atOnce,
         .what = "The program could not run: `message` says why.",
         .parameters = {{"message", Kind::text}},
         .fromWorker = true},
        {.name = "keysTaken",
         .way = Way::newest,
         .what = "Where the page shares no memory with the worker: how many of the keys\nthe page posted the program "
                 "has taken so far.",
         .parameters = {{"taken", Kind::number}},
         .fromWorker = true},
        {.name = "polls",
         .way = Way::newest,
         .what = "Where the page shares no memory with the worker: the recording's counts,\nas vevPagePending "
                 "last published them.",
         .parameters = {{"sent", Kind::number}, {"pending", Kind::number}},
         .fromWorker = true},
        {"replaySize", Way::asked,
         "The recorded session of the link the page opened: its size in bytes, or -1\nfor none; and the bytes "
         "themselves, into `bytes` (`size` of them).",
         {}, Returns::integer},
        {"replayBytes", Way::asked, "", {{"bytes", Kind::bytesOut, "size"}, {"size", Kind::integer}}},
        {"replay", Way::newest,
         "How far the replay of that session is: `played` of `steps` keys and wait\npolls; `state` a "
         "PageReplayState (page_replay.h).",
         {{"played", Kind::number}, {"steps", Kind::number}, {"state", Kind::integer}}},
        {"replayControl", Way::asked,
         "The viewer's choice for that session's replay: 1 when it is paused, plus\ntwice the index of its speed "
         "in ReplayPace::speeds.",
         {}, Returns::integer},
        {"replayDiffers", Way::batched,
         "The replay of that session stopped at a check that did not hold: the one\nline that says where and what "
         "(the next vevPageReplay says Differs).",
         {{"message", Kind::text}}},
        {"recorded", Way::gathered,
         "The page's recording of the session: `length` bytes of script items to\nadd (see "
         "record/page_recorder.h). The page hears them as { bytes, sends }:\nthe items of `sends` calls.",
         {{"items", Kind::seen, "length"}, {"length", Kind::integer}}},
        {"pending", Way::asked,
         "The empty polls pending after the items of the first `sent` sends of the\nrecording, for the page to "
         "read at any time (see protocol.js).",
         {{"sent", Kind::number}, {"pending", Kind::number}}},
        {"readers", Way::asked,
         "Which of the program's readers of its screen the page wants: 1 the\nannouncer (vevPageSpoken), 2 the "
         "screen's text (vevPageText). Both, but for\na measurement of what they cost (bench/figures.py).",
         {}, Returns::integer},
        {"spoken", Way::batched, "What a listener hears: one line of UTF-8 text, for the page's live region.",
         {{"line", Kind::text}}},
        {"text", Way::batched,
         "The text grid as it is now: `rows` lines of UTF-8 text, trailing blanks\ntrimmed, joined by newlines, "
         "`columns` wide; for the page's text layer.",
         {{"text", Kind::text}, {"columns", Kind::integer}, {"rows", Kind::integer}}},
    };
    return messages;
}

std::string callName(const Message& message)
{
    std::string name = "vevPage" + std::string(message.name);
    name[7] = static_cast<char>(name[7] - 'a' + 'A');
    return name;
}

bool isCall(const Message& message) { return !message.fromWorker; }

std::string_view cType(Kind kind)
{
    switch (kind) {
    case Kind::integer:
    case Kind::flag: return "int";
    case Kind::number: return "double";
    case Kind::text:
    case Kind::seen: return "const char*";
    case Kind::bytes: return "const uint8_t*";
    case Kind::keysOut: return "int32_t*";
    case Kind::bytesOut: return "uint8_t*";
    }
    return "";
}

std::string_view cReturn(Returns returns)
{
    switch (returns) {
    case Returns::nothing: return "void";
    case Returns::integer: return "int";
    case Returns::number: return "double";
    }
    return "";
}

// `text`'s lines, each as a comment line.
void writeComment(std::ostream& out, std::string_view text)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        out << "// " << text.substr(0, end) << "\n";
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

void writeHeader(std::ostream& out)
{
    out << "#pragma once\n\n"
           "// Generated by page_messages.cpp at build time from its table of the page's\n"
           "// messages; do not edit.\n"
           "//\n"
           "// The program's calls of its page. The program runs in a Web Worker\n"
           "// (worker.js), where it may wait for keys; the calls' JavaScript side\n"
           "// (page_bridge.js) hands them to the worker, which answers some itself\n"
           "// and sends the others on to the page as news.\n\n"
           "#include <cstdint>\n\n"
           "extern \"C\" {\n";
    for (const Message& message : pageMessages()) {
        if (!isCall(message)) continue;
        out << "\n";
        writeComment(out, message.what);
        out << cReturn(message.returns) << " " << callName(message) << "(";
        for (size_t i = 0; i < message.parameters.size(); ++i)
            out << (i ? ", " : "") << cType(message.parameters[i].kind) << " " << message.parameters[i].name;
        out << ");\n";
    }
    out << "}\n";
}

// A parameter as the worker gets it, in the JavaScript of page_bridge.js.
std::string jsValue(const Parameter& parameter)
{
    const std::string name(parameter.name);
    const std::string length(parameter.length);
    switch (parameter.kind) {
    case Kind::integer:
    case Kind::number: return name;
    case Kind::flag: return "!!" + name;
    case Kind::text: return "UTF8ToString(" + name + ")";
    case Kind::bytes: return "HEAPU8.slice(" + name + ", " + name + " + " + length + ")";
    case Kind::seen:
    case Kind::bytesOut: return "HEAPU8.subarray(" + name + ", " + name + " + " + length + ")";
    case Kind::keysOut: return "HEAP32.subarray(" + name + " >> 2, (" + name + " >> 2) + " + length + ")";
    }
    return name;
}

void writeBridgeCall(std::ostream& out, const Message& message)
{
    out << "  " << callName(message) << ": function (";
    for (size_t i = 0; i < message.parameters.size(); ++i) out << (i ? ", " : "") << message.parameters[i].name;
    out << ") {\n    ";
    if (message.way == Way::asked) {
        // Returned as the worker answers it: a value, or where the call waits
        // on the page, perhaps a promise of one.
        out << "return Module['vevPage']." << message.name << "(";
        for (size_t i = 0; i < message.parameters.size(); ++i)
            out << (i ? ", " : "") << jsValue(message.parameters[i]);
        out << ");\n  },\n";
        return;
    }
    std::vector<std::string> copies;
    out << "const news = { type: '" << message.name << "'";
    for (const Parameter& parameter : message.parameters) {
        out << ", " << parameter.name << ": " << jsValue(parameter);
        if (parameter.kind == Kind::bytes) copies.push_back("news." + std::string(parameter.name) + ".buffer");
    }
    out << " };\n    Module['vevPage'].tell(news, [";
    for (size_t i = 0; i < copies.size(); ++i) out << (i ? ", " : "") << copies[i];
    out << "]);\n  },\n";
}

void writeBridge(std::ostream& out)
{
    out << "// Generated by page_messages.cpp at build time from its table of the page's\n"
           "// messages; do not edit.\n"
           "//\n"
           "// The JavaScript side of the program's calls of its page (page_bridge.h):\n"
           "// copies between the program's memory and JavaScript values. A call the\n"
           "// worker answers goes to Module.vevPage.NAME; news goes to\n"
           "// Module.vevPage.tell, with the buffers it may transfer. worker.js sets up\n"
           "// Module.vevPage.\n"
           "mergeInto(LibraryManager.library, {\n";
    for (const Message& message : pageMessages())
        if (isCall(message)) writeBridgeCall(out, message);
    out << "});\n";
}

std::string_view wayName(Way way)
{
    switch (way) {
    case Way::asked: return "asked";
    case Way::batched: return "batched";
    case Way::atOnce: return "atOnce";
    case Way::newest: return "newest";
    case Way::gathered: return "gathered";
    }
    return "";
}

void writeModule(std::ostream& out)
{
    out << "// Generated by page_messages.cpp at build time from its table of the page's\n"
           "// messages; do not edit.\n\n"
           "// The news the page hears of its worker, by type: how the worker sends it\n"
           "// ('batched', 'atOnce', 'newest' or 'gathered': see page_messages.cpp).\n"
           "export const news = Object.freeze({";
    bool first = true;
    for (const Message& message : pageMessages()) {
        if (message.way == Way::asked) continue;
        out << (first ? " " : ", ") << message.name << ": '" << wayName(message.way) << "'";
        first = false;
    }
    out << " });\n\n"
           "// The calls the worker answers itself (vevPage.NAME), and of them those that\n"
           "// may wait on the page, by the names of their JavaScript side.\n"
           "export const asked = Object.freeze([";
    first = true;
    for (const Message& message : pageMessages()) {
        if (message.way != Way::asked) continue;
        out << (first ? "" : ", ") << "'" << message.name << "'";
        first = false;
    }
    out << "]);\n"
           "export const waits = Object.freeze([";
    first = true;
    for (const Message& message : pageMessages()) {
        if (!message.waits) continue;
        out << (first ? "" : ", ") << "'_" << callName(message) << "'";
        first = false;
    }
    out << "]);\n";
}

bool write(const std::string& path, void (*writer)(std::ostream&))
{
    std::ofstream out(path);
    writer(out);
    out.close();
    if (out) return true;
    std::cerr << "page_messages: cannot write " << path << "\n";
    return false;
}

} // namespace

// page_messages [--header FILE] [--bridge FILE] [--module FILE]: writes
// page_bridge.h, page_bridge.js and messages.js as the FILEs given.
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args.size() % 2 != 0) {
        std::cerr << "usage: page_messages [--header FILE] [--bridge FILE] [--module FILE]\n";
        return 2;
    }
    for (size_t i = 0; i < args.size(); i += 2) {
        void (*writer)(std::ostream&) = args[i] == "--header" ? writeHeader
                                        : args[i] == "--bridge" ? writeBridge
                                        : args[i] == "--module" ? writeModule
                                                                : nullptr;
        if (!writer) {
            std::cerr << "page_messages: unknown option " << args[i] << "\n";
            return 2;
        }
        if (!write(args[i + 1], writer)) return 1;
    }
    return 0;
}
