// End-to-end runs of --record and --capture: a recorded session replays with
// the same trace and pictures; a film decodes with giflib's reader, shows the
// snapshots at their points and stays near what gifsicle -O3 makes of it;
// refused files and full disks end as they must.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "png_reader.h"
#include "script/key_script.h"
#include "temp_folder.h"
#include "script_checks.h"
#include "vev_process.h"
#include "written_lines.h"

namespace {

namespace fs = std::filesystem;

using RunResult = vev::test::VevExit;
using vev::test::fileText;

// A signal to send once `file` holds `text`.
struct SignalWhen {
    int signal = 0;
    fs::path file;
    std::string text;
};

// Runs vev headless in `folder` with these arguments. `fileSizeLimit` bytes,
// when given, stand in for a disk that fills up.
RunResult runVev(const fs::path& folder, const std::vector<std::string>& arguments, rlim_t fileSizeLimit = 0,
                 const SignalWhen& signal = {})
{
    std::function<void(pid_t)> whileRunning;
    if (signal.signal != 0) {
        whileRunning = [&signal](pid_t vev) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (fileText(signal.file).find(signal.text) == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline)
                usleep(10'000);
            kill(vev, signal.signal);
        };
    }
    return vev::test::runVevProcess({VEV_BINARY, folder, arguments, fileSizeLimit, whileRunning});
}

// A session whose trace depends on the clock: a cube coloured at random
// (menu 1 seeds from the time of day), the display loop with moves, the end.
const std::string clockSession = "3\n10\n4\n1\nn\n1\n1\n8\n {wait 40}4{wait 25}8{wait 25}+{wait 30}q{shot after}11\n  ";

struct RecordFixture : testing::Test {
    vev::test::TempFolder scratch;
    const fs::path& folder = scratch.path();
};

TEST_F(RecordFixture, ARecordedSessionReplaysWithTheSameTraceAndPictures)
{
    // A fixed clock, so that the run below with another clock is sure to differ.
    const RunResult recorded = runVev(folder, {"--headless", "--keys", clockSession, "--clock", "20:28:41.37", "--record",
                                               "session.keys", "--trace", "recorded.trace", "--snapshots", "recorded"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string script = fileText(folder / "session.keys");
    EXPECT_EQ(script.rfind("{# vev 1.0 recorded this session headless on ", 0), 0u) << script;
    EXPECT_NE(vev::test::withoutChecks(script).find("}3\n10\n4\n1\nn\n1\n1\n"), std::string::npos)
        << "each answer on its own line:\n" << script;
    EXPECT_NE(script.find("{clock "), std::string::npos) << script;

    // Whatever the clock says now: the recording carries the clock it read.
    const RunResult replayed = runVev(folder, {"--headless", "--keys-file", "session.keys", "--clock", "01:02:03.04",
                                               "--trace", "replayed.trace", "--snapshots", "replayed"});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const auto recordedTrace = vev::test::fileLines(folder / "recorded.trace");
    const auto replayedTrace = vev::test::fileLines(folder / "replayed.trace");
    ASSERT_GT(recordedTrace.size(), 500u);
    for (size_t i = 0; i < std::min(recordedTrace.size(), replayedTrace.size()); ++i)
        ASSERT_EQ(replayedTrace[i], recordedTrace[i]) << "trace line " << i + 1;
    EXPECT_EQ(replayedTrace.size(), recordedTrace.size());
    for (const char* file : {"final.png", "final.txt"})
        EXPECT_EQ(fileText(folder / "replayed" / file), fileText(folder / "recorded" / file)) << file;

    // A run with another clock colours the cube otherwise: the clock matters.
    const RunResult other = runVev(folder, {"--headless", "--keys", clockSession, "--clock", "01:02:03.04", "--trace",
                                            "other.trace"});
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(vev::test::fileLines(folder / "other.trace"), recordedTrace);
}

// Refused before the run, and before anything else is made.
TEST_F(RecordFixture, AFileThatCannotBeCreatedIsRefusedBeforeAnythingIsMade)
{
    fs::create_directory(folder / "taken");
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"--record", "missing/session.keys"}, "--record missing/session.keys"},
        {{"--capture", "missing/film.gif"}, "--capture missing/film.gif"},
        {{"--capture", "taken"}, "--capture taken"},
        {{"--record", "taken"}, "--record taken"},
        {{"--record", "ok.keys", "--capture", "missing/film.gif"}, "--capture missing/film.gif"},
        {{"--announce", "missing/heard.txt"}, "--announce missing/heard.txt"},
        {{"--record", "ok.keys", "--announce", "taken"}, "--announce taken"},
        {{"--speed", "50"}, "--speed"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--headless", "--keys", "3\n8\n{shot menu}", "--snapshots", "shots", "--trace",
                                           "run.trace"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult result = runVev(folder, arguments);
        SCOPED_TRACE(c.named);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.rfind("vev: " + c.named + ": ", 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(fs::exists(folder / "shots"));
        EXPECT_FALSE(fs::exists(folder / "run.trace"));
        EXPECT_FALSE(fs::exists(folder / "ok.keys"));
    }
}

// A disk that fills up during the run ends it with status 3 and one clear
// line; the recording keeps whole lines, the film ends properly.
TEST_F(RecordFixture, AFullDiskEndsTheRunWithWhatWasWrittenStillReadable)
{
    std::string longSession = "3\n10\n";
    for (int i = 0; i < 200; ++i) longSession += "6\n"; // menu 6 asks nothing more
    longSession += "11\n  ";

    const RunResult recording = runVev(
        folder, {"--headless", "--keys", longSession, "--record", "session.keys", "--trace", "run.trace"}, 200);
    EXPECT_EQ(recording.status, 3);
    EXPECT_NE(recording.err.find("vev: --record session.keys: cannot write the file"), std::string::npos)
        << recording.err;
    const std::string script = fileText(folder / "session.keys");
    ASSERT_FALSE(script.empty());
    EXPECT_LE(script.size(), 200u);
    EXPECT_EQ(script.back(), '\n') << "the script ends with its last whole line";
    EXPECT_EQ(runVev(folder, {"--headless", "--keys-file", "session.keys"}).status, 0);
    // The trace of the same run, cut by the same disk, keeps whole lines too.
    EXPECT_NE(recording.err.find("vev: --trace run.trace: cannot write the file"), std::string::npos)
        << recording.err;
    const std::string trace = fileText(folder / "run.trace");
    ASSERT_GT(trace.size(), 100u);
    EXPECT_LE(trace.size(), 200u);
    EXPECT_EQ(trace.back(), '\n') << "the trace ends with its last whole line: ..." << trace.substr(trace.size() - 30);

    const RunResult filming = runVev(folder, {"--headless", "--keys", longSession, "--capture", "film.gif"}, 30'000);
    EXPECT_EQ(filming.status, 3);
    EXPECT_NE(filming.err.find("vev: --capture film.gif: cannot write the film"), std::string::npos) << filming.err;
    EXPECT_LE(fs::file_size(folder / "film.gif"), 30'000u);
    const vev::test::Film film = vev::test::readFilm(folder / "film.gif");
    EXPECT_GT(film.frames.size(), 1u);
}

// A signal ends a headless run as its own end does: the film and the
// recording are finished there too.
TEST_F(RecordFixture, ASignalEndsTheRunWithBothFilesFinished)
{
    // Every poll run: the still display loop would go through its wait at
    // once, and the run end before the signal.
    const RunResult result = runVev(folder,
                                    {"--headless", "--every-poll", "--keys", "3\n10\n4\n1\nn\n8\n {wait 1000000000}",
                                     "--record", "session.keys", "--capture", "film.gif"},
                                    0, SignalWhen{SIGTERM, folder / "session.keys", "} "}); // the space after 8's check
    EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
    EXPECT_EQ(result.err, "vev: ended by SIGTERM; the recording and the film are complete\n" +
                              vev::test::recordedLine(folder / "session.keys", "session.keys") +
                              vev::test::filmedLine(folder / "film.gif", "film.gif"));
    const vev::test::Film film = vev::test::readFilm(folder / "film.gif");
    ASSERT_FALSE(film.frames.empty());
    EXPECT_EQ(film.frames.back().canvas[static_cast<size_t>(240) * 640 + 320], 100)
        << "the last frame is the display loop's: its crosshair (colour 100) crosses the middle row";
    // The keys, and the polls up to the signal as waits (none if the signal
    // came right after the last key).
    const std::string script = vev::test::withoutChecks(fileText(folder / "session.keys"));
    const size_t keys = script.find("}3\n10\n4\n1\nn\n8\n ");
    ASSERT_NE(keys, std::string::npos) << script;
    // (Checks between waits of a picture that changed apart.)
    const std::string rest = script.substr(keys + 15);
    bool onlyWaits = true;
    for (size_t i = 0; i < rest.size(); i = rest.find('}', i) + 1)
        onlyWaits = onlyWaits && rest.compare(i, 6, "{wait ") == 0 && rest.find('}', i) != std::string::npos;
    EXPECT_TRUE(onlyWaits) << script;
}

// At its end a run says where each output went and what it holds, one line
// each (counted here from the files); an output that could not be written
// says why instead; --quiet says nothing of them.
TEST_F(RecordFixture, ARunSaysWhereEachOutputWentUnlessQuiet)
{
    const std::vector<std::string> outputs = {"--trace",   "run.trace", "--snapshots", "shots",     "--record",
                                              "run.keys",  "--capture", "run.gif",     "--announce", "heard.txt"};
    std::vector<std::string> arguments = {"--headless", "--keys", clockSession};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    const RunResult told = runVev(folder, arguments);
    EXPECT_EQ(told.status, 0) << told.err;
    using namespace vev::test;
    EXPECT_EQ(told.err, tracedLine(folder / "run.trace", "run.trace") + snapshotsLine(folder / "shots", "shots/") +
                            recordedLine(folder / "run.keys", "run.keys") + filmedLine(folder / "run.gif", "run.gif") +
                            announcedLine(folder / "heard.txt", "heard.txt"));
    EXPECT_EQ(told.err.substr(0, told.err.find('\n')).rfind("vev: traced run.trace (", 0), 0u) << told.err;
    EXPECT_NE(told.err.find("vev: wrote 1 snapshot into shots/\n"), std::string::npos) << "{shot after}";

    arguments.push_back("--quiet");
    const RunResult quiet = runVev(folder, arguments);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    // The announcer's lines into a device that takes none: its complaint
    // ends the run, and the others still say where they went.
    arguments.pop_back();
    arguments.back() = "/dev/full"; // in the place of heard.txt
    std::replace(arguments.begin(), arguments.end(), std::string("shots"), std::string("none")); // a folder that stays empty
    const RunResult failed = runVev(folder, arguments);
    EXPECT_EQ(failed.status, 3) << failed.err;
    const std::string complaint = failed.err.substr(0, failed.err.find('\n') + 1);
    EXPECT_EQ(complaint.rfind("vev: --announce /dev/full: cannot write the file: ", 0), 0u) << failed.err;
    EXPECT_EQ(failed.err, complaint + tracedLine(folder / "run.trace", "run.trace") +
                              "vev: wrote no snapshots into none/\n" + recordedLine(folder / "run.keys", "run.keys") +
                              filmedLine(folder / "run.gif", "run.gif"));
}

// The picture at 4:3 as the film shows it.
std::vector<uint8_t> shownAt4By3(const vev::test::DecodedPng& png)
{
    std::vector<uint8_t> out(640u * 480u);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t sx = static_cast<size_t>((2 * x + 1) * static_cast<int>(png.width) / 1280);
            const size_t sy = static_cast<size_t>((2 * y + 1) * static_cast<int>(png.height) / 960);
            out[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] = png.rowPointers[sy][sx];
        }
    return out;
}

// The README's film: the textured-display script, with shots at screens that
// wait for an answer and in the display loop.
const std::string textureFilmScript =
    "3{enter}10{enter}{shot menu}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}{shot view}{enter} "
    "8{enter}{shot instructions} {wait 2600}{shot display-texture}q11{enter}{shot turtle}  ";

TEST_F(RecordFixture, AHeadlessFilmShowsTheSnapshotsAndStaysNearGifsicle)
{
    const RunResult result =
        runVev(folder, {"--headless", "--keys", textureFilmScript, "--capture", "demo.gif", "--snapshots", "shots"});
    ASSERT_EQ(result.status, 0) << result.err;
    const vev::test::Film film = vev::test::readFilm(folder / "demo.gif");
    EXPECT_EQ(film.width, 640);
    EXPECT_EQ(film.height, 480);
    EXPECT_FALSE(film.loops) << "the film plays once";
    EXPECT_EQ(film.palette.size(), 3u * 256u);

    // Its own time: 16 screens that wait for an answer (nine typed lines, seven
    // single keys) of 1 s, 14 further keys of typed lines of 0.1 s, 2,601
    // polls of the display of 1/500 s, and the last picture's 1 s.
    int hundredths = 0;
    for (const auto& frame : film.frames) {
        hundredths += frame.delay;
        EXPECT_FALSE(frame.localColours);
    }
    EXPECT_NEAR(hundredths, 1600 + 140 + 520 + 100, 2);
    EXPECT_LE(film.frames.size(), static_cast<size_t>(hundredths / 2)) << "at most a frame every 1/50 s";

    // Each screen that waits is a frame of its own, the shot's picture scaled.
    for (const char* shot : {"menu", "view", "instructions", "display-texture", "turtle"}) {
        const auto expected = shownAt4By3(vev::test::readPng(folder / "shots" / (std::string(shot) + ".png")));
        bool found = false;
        for (const auto& frame : film.frames) found = found || frame.canvas == expected;
        EXPECT_TRUE(found) << "no frame shows the snapshot " << shot;
    }

    const auto size = fs::file_size(folder / "demo.gif");
    const auto optimised = vev::test::gifsicleO3Size(folder / "demo.gif");
    std::cout << "film: " << film.frames.size() << " frames, " << hundredths / 100.0 << " s, " << size
              << " bytes (gifsicle -O3: " << optimised << " bytes, " << static_cast<double>(size) / optimised
              << "x), made in " << result.cpuSeconds << " s of CPU (" << result.seconds << " s)\n";
    EXPECT_LT(size, 2'000'000u);
    EXPECT_LE(static_cast<double>(size), 1.15 * static_cast<double>(optimised));
    // How fast it is made against its playing time is bench/figures.py's figure.
}

// --speed sets the pace of a headless film: the display's 2,600 polls take
// 26 s at 100 polls a second instead of 5.2 s.
TEST_F(RecordFixture, SpeedSetsTheHeadlessFilmsPace)
{
    const auto filmSeconds = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> arguments{"--headless", "--keys", textureFilmScript, "--capture", "demo.gif"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        EXPECT_EQ(runVev(folder, arguments).status, 0);
        int hundredths = 0;
        for (const auto& frame : vev::test::readFilm(folder / "demo.gif").frames) hundredths += frame.delay;
        return hundredths / 100.0;
    };
    const double standard = filmSeconds({});
    const double slow = filmSeconds({"--speed", "100"});
    EXPECT_NEAR(slow - standard, 2600 * (0.01 - 0.002), 0.5);
}

} // namespace

namespace {

std::string onlyLine(const std::string& text)
{
    return text.size() > 0 && text.find('\n') == text.size() - 1 ? text.substr(0, text.size() - 1) : "not one line: " + text;
}

} // namespace

// A recording carries checks and verifies; one key changed in the middle
// stops its replay at the first check after it, with the item's line named,
// headless and under --verify, from the file and from its link.
TEST_F(RecordFixture, ARecordingVerifiesAndAChangedKeyStopsItsReplayAtTheNextCheck)
{
    const RunResult recorded =
        runVev(folder, {"--headless", "--keys", clockSession, "--clock", "20:28:41.37", "--record", "good.keys"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string good = fileText(folder / "good.keys");
    const RunResult verified = runVev(folder, {"--verify", "good.keys"});
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_EQ(onlyLine(verified.out), "vev: --verify good.keys: all 17 checks hold");

    // The display loop's move 8 made 6: the first check after it differs in
    // its pixels. Its place, counted here by hand, is what the message names.
    const size_t move = good.find("}8{wait 25}") + 1;
    ASSERT_NE(move, std::string::npos + 1) << good;
    std::string bad = good;
    bad[move] = '6';
    std::ofstream(folder / "bad.keys", std::ios::binary) << bad;
    const size_t at = bad.find("{check ", move);
    ASSERT_NE(at, std::string::npos) << bad;
    const size_t line = static_cast<size_t>(std::count(bad.begin(), bad.begin() + static_cast<long>(at), '\n')) + 1;
    const size_t column = at - bad.rfind('\n', at);
    const std::string place = "line " + std::to_string(line) + ", column " + std::to_string(column) + " (character " +
                              std::to_string(at + 1) + "): " + bad.substr(at, 24) + " does not hold after ";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--headless", "--keys-file", "bad.keys", "--trace", "bad.trace"},
          std::vector<std::string>{"--verify", "bad.keys"}}) {
        const RunResult replayed = runVev(folder, arguments);
        EXPECT_EQ(replayed.status, 4) << arguments[0];
        // The difference, then (headless) where the trace went: whole up to the difference.
        const std::string difference = replayed.err.substr(0, replayed.err.find('\n') + 1);
        EXPECT_EQ(difference.rfind("vev: " + arguments[arguments.size() == 2 ? 0 : 1] + " bad.keys: " + place, 0), 0u)
            << replayed.err;
        EXPECT_TRUE(difference.ends_with(": the pixels differ\n")) << replayed.err;
        EXPECT_EQ(replayed.err,
                  difference + (arguments.size() == 2 ? "" : vev::test::tracedLine(folder / "bad.trace", "bad.trace")));
        EXPECT_TRUE(replayed.out.empty()) << replayed.out;
    }

    for (const char* file : {"good.keys", "bad.keys"}) {
        const RunResult link = runVev(folder, {"--link", file});
        ASSERT_EQ(link.status, 0) << link.err;
        const RunResult fromLink = runVev(folder, {"--verify", onlyLine(link.out)});
        EXPECT_EQ(fromLink.status, file == std::string("good.keys") ? 0 : 4) << fromLink.err;
        EXPECT_EQ(fromLink.status == 0 ? onlyLine(fromLink.out) : fromLink.err.substr(0, 34 + place.size()),
                  fromLink.status == 0 ? "vev: --verify the link's session: all 17 checks hold"
                                       : "vev: --verify the link's session: " + place);
    }
}

// Old recordings have no checks: they replay as before, and say so at once
// when verified, without the replay. A check that cannot be read is refused
// before the run.
TEST_F(RecordFixture, ARecordingWithoutChecksSaysSoAndABadCheckIsRefused)
{
    // A trillion polls: a replay would take many minutes.
    std::string endless = vev::test::withoutChecks(clockSession);
    for (int wait = 0; wait < 1000; ++wait) endless += "{wait 1000000000}";
    std::ofstream(folder / "old.keys", std::ios::binary) << endless;
    const RunResult old = runVev(folder, {"--verify", "old.keys"});
    EXPECT_EQ(old.status, 0) << old.err;
    EXPECT_EQ(onlyLine(old.out), "vev: --verify old.keys: it carries no checks, so nothing says it replays as recorded");
    EXPECT_LT(old.cpuSeconds, 10.0) << "said at once, not after a replay";

    std::ofstream(folder / "short.keys", std::ios::binary) << "3\n{check 123}10\n";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--verify", "short.keys"},
                                                      std::vector<std::string>{"--headless", "--keys-file", "short.keys"}}) {
        const RunResult refused = runVev(folder, arguments);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(onlyLine(refused.err), "vev: " + arguments[arguments.size() - 2] +
                                             " short.keys: line 2, column 1 (character 3): the value of \"{check 123}\" "
                                             "must be 16 hex digits");
    }
    EXPECT_EQ(runVev(folder, {"--verify", "#r=9.00000000.AA"}).err,
              "vev: --verify: the link's session was recorded by a newer version of vev; this one reads links of "
              "version 1 (#r=1.…)\n");
}

namespace {

// What a replay shows on a terminal: every line after a carriage return,
// blanks after it where a longer line stood before; the last of them blanks
// alone, which clear the line.
struct ShownProgress {
    std::vector<std::string> lines;
    bool cleared = false;
};

ShownProgress shownProgress(const std::string& err)
{
    ShownProgress shown;
    std::vector<std::string> pieces;
    for (size_t at = 0; at < err.size();) {
        const size_t next = err.find('\r', at + 1);
        pieces.push_back(err.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? err.size() : next;
    }
    // "\r" + blanks + "\r" at the end: the last two pieces.
    if (pieces.size() >= 2 && pieces.back() == "\r" &&
        pieces[pieces.size() - 2].find_first_not_of(' ', 1) == std::string::npos) {
        shown.cleared = true;
        pieces.resize(pieces.size() - 2);
    }
    for (std::string& piece : pieces) {
        if (!piece.starts_with('\r')) return {}; // something else was said meanwhile
        piece.erase(0, 1);
        piece.erase(piece.find_last_not_of(' ') + 1);
        shown.lines.push_back(piece);
    }
    return shown;
}

} // namespace

// A replay of a few seconds says how far it is where standard error is a
// terminal: after a second, one line rewritten in place, cleared at the end
// so that what the run says then stands alone. Nothing of it on a file, nor
// with --quiet.
TEST_F(RecordFixture, ALongReplayShowsHowFarItIsOnATerminalOnly)
{
    // Ten million polls in the display loop: a few seconds of replay.
    ASSERT_EQ(runVev(folder, {"--headless", "--keys", "3\n10\n4\n1\nn\n8\n {wait 10000000}4{wait 100}q11\n  ",
                              "--record", "long.keys", "--quiet"})
                  .status,
              0);
    const vev::KeyScript script = vev::parseKeyScript(fileText(folder / "long.keys"));
    const std::string verdict = "vev: --verify long.keys: all " + std::to_string(script.checks()) + " checks hold\n";
    const vev::test::VevConditions terminal{0, {}, true};
    // Every poll run, as a scene that keeps moving would be: a still one's
    // wait goes by at once.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--every-poll", "--verify", "long.keys"},
          std::vector<std::string>{"--every-poll", "--headless", "--keys-file", "long.keys"}}) {
        const std::string origin = arguments[arguments.size() - 2] + " long.keys";
        SCOPED_TRACE(origin);
        const RunResult replay = vev::test::runVevProcess({VEV_BINARY, folder, arguments, 0, {}}, terminal);
        EXPECT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(replay.out, arguments[1] == "--verify" ? verdict : "");
        const ShownProgress shown = shownProgress(replay.err);
        ASSERT_FALSE(shown.lines.empty()) << replay.err;
        EXPECT_TRUE(shown.cleared) << replay.err;
        const std::string start = "vev: " + origin + ": ";
        long long before = 0;
        for (const std::string& line : shown.lines) {
            // "vev: ORIGIN: P% (PLAYED of STEPS keys and polls)"
            long long percent = 0, played = 0, steps = 0;
            int used = 0;
            ASSERT_TRUE(line.starts_with(start)) << line;
            const std::string rest = line.substr(start.size());
            ASSERT_EQ(std::sscanf(rest.c_str(), "%lld%% (%lld of %lld keys and polls)%n", &percent, &played, &steps,
                                  &used),
                      3)
                << line;
            EXPECT_EQ(static_cast<size_t>(used), rest.size()) << line;
            EXPECT_GT(steps, 10'000'000);
            EXPECT_EQ(percent, played * 100 / steps) << line;
            EXPECT_GT(played, before) << line;
            before = played;
        }
    }
    for (const bool quiet : {false, true}) {
        std::vector<std::string> arguments{"--verify", "long.keys"};
        if (quiet) arguments.emplace_back("--quiet");
        const vev::test::VevConditions errTo = quiet ? terminal : vev::test::VevConditions{};
        const RunResult replay = vev::test::runVevProcess({VEV_BINARY, folder, arguments, 0, {}}, errTo);
        EXPECT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(replay.out, verdict);
        EXPECT_EQ(replay.err, "") << (quiet ? "--quiet on a terminal" : "standard error a file");
    }
}
