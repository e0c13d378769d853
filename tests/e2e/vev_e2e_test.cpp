// End-to-end runs of the vev binary: command lines, key scripts, snapshot
// files, the trace and exit statuses, each run in a fresh folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "script/embed_snippet.h"
#include "script/session_link.h"
#include "screen_rows.h"
#include "screen_texts.h"
#include "temp_folder.h"
#include "vev_process.h"
#include "written_lines.h"

namespace {

namespace fs = std::filesystem;
using vev::test::fileLines;

using RunResult = vev::test::VevExit;
using vev::test::fileText;

using vev::test::attributeRuns;
using vev::test::padded;

class VevRun : public testing::Test {
protected:
    RunResult run(const std::vector<std::string>& arguments)
    {
        return vev::test::runVevProcess({VEV_BINARY, folder, arguments, 0, {}});
    }

    // The parts of a snapshot text file.
    struct Snapshot {
        std::string modeLine, cursorLine;
        std::vector<std::string> rows;       // rows[1] .. rows[25]; rows[0] unused
        std::vector<std::string> attributes; // likewise, empty in GraphicsMode
    };

    Snapshot snapshot(const fs::path& file)
    {
        const std::vector<std::string> lines = fileLines(file);
        Snapshot shot;
        EXPECT_GE(lines.size(), 27u) << file;
        if (lines.size() < 27) return shot;
        shot.modeLine = lines[0];
        shot.cursorLine = lines[1];
        shot.rows.assign(lines.begin() + 1, lines.begin() + 27);
        if (lines.size() >= 53) {
            EXPECT_EQ(lines[27], "attributes") << file;
            shot.attributes.assign(lines.begin() + 27, lines.begin() + 53);
        }
        return shot;
    }

    // Compares rows first..last of a snapshot with the expected texts and
    // names the first row and column that differ.
    static void expectRows(const std::vector<std::string>& rows, int first, const std::vector<std::string>& expected,
                           const std::string& what)
    {
        for (size_t i = 0; i < expected.size(); ++i) {
            const int row = first + static_cast<int>(i);
            ASSERT_LT(static_cast<size_t>(row), rows.size()) << what;
            const std::string& actual = rows[static_cast<size_t>(row)];
            if (actual == expected[i]) continue;
            size_t column = 0;
            while (column < actual.size() && column < expected[i].size() && actual[column] == expected[i][column])
                ++column;
            ADD_FAILURE() << what << ": row " << row << " differs from column " << column + 1 << "\n  expected: \""
                          << expected[i] << "\"\n  actual:   \"" << actual << "\"";
        }
    }

    vev::test::TempFolder scratch;
    const fs::path folder = scratch.path();
};

const std::vector<std::string>& menuLines = vev::test::mainMenuLines;
const std::vector<std::string>& turtleLines = vev::test::turtleBoxLines;

const std::vector<std::string> creditLines = {"Vev v1.0", "First Revision", "Open Source", "Zevu Studios 2003"};

// Width and height from a PNG's header, or 0 x 0 if it is no PNG.
std::pair<unsigned, unsigned> pngSize(const fs::path& file)
{
    const std::string bytes = fileText(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto word = [&](size_t at) {
        unsigned value = 0;
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

TEST_F(VevRun, MenuTurtleAndCredits)
{
    const RunResult result = run({"--headless", "--keys", "3{enter}8{enter}{shot menu}11{enter}{shot turtle} {shot credits} ",
                                  "--snapshots", "out"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "vev: wrote 3 snapshots into out/\n");

    // The menu: 17 lines from row 7, the prompt on row 24, all grey on black.
    const Snapshot menu = snapshot(folder / "out" / "menu.txt");
    EXPECT_EQ(menu.modeLine, "mode text 80x25");
    EXPECT_EQ(menu.cursorLine, "cursor 24 22");
    std::vector<std::string> menuScreen(25, padded(""));
    for (size_t i = 0; i < menuLines.size(); ++i) menuScreen[6 + i] = padded(menuLines[i]);
    menuScreen[23] = padded("Faites Voitre Choix: ");
    expectRows(menu.rows, 1, menuScreen, "menu.txt");
    expectRows(menu.attributes, 1, std::vector<std::string>(25, attributeRuns({{"07", 80}})), "menu.txt attributes");
    EXPECT_EQ(pngSize(folder / "out" / "menu.png"), std::make_pair(720u, 400u));

    // The answer 11 ended the line on row 24, which scrolled the menu up one
    // row; the turtle box lies over it at rows 10-14, columns 5-44, black on grey.
    const Snapshot turtle = snapshot(folder / "out" / "turtle.txt");
    EXPECT_EQ(turtle.modeLine, "mode text 80x25");
    EXPECT_EQ(turtle.cursorLine, "cursor 15 1");
    std::vector<std::string> turtleScreen(25, padded(""));
    std::vector<std::string> turtleAttributes(25, attributeRuns({{"07", 80}}));
    for (size_t i = 0; i < menuLines.size(); ++i) turtleScreen[5 + i] = padded(menuLines[i]);
    turtleScreen[22] = padded("Faites Voitre Choix: 11");
    for (size_t i = 0; i < turtleLines.size(); ++i) {
        turtleScreen[9 + i] = turtleScreen[9 + i].substr(0, 4) + turtleLines[i] + std::string(36, ' ');
        turtleAttributes[9 + i] = attributeRuns({{"07", 4}, {"70", 40}, {"07", 36}});
    }
    expectRows(turtle.rows, 1, turtleScreen, "turtle.txt");
    expectRows(turtle.attributes, 1, turtleAttributes, "turtle.txt attributes");

    // The credits on rows 1-4 of a screen cleared in black on grey.
    const Snapshot credits = snapshot(folder / "out" / "credits.txt");
    EXPECT_EQ(credits.cursorLine, "cursor 5 1");
    std::vector<std::string> creditScreen(25, padded(""));
    for (size_t i = 0; i < creditLines.size(); ++i) creditScreen[i] = padded(creditLines[i]);
    expectRows(credits.rows, 1, creditScreen, "credits.txt");
    expectRows(credits.attributes, 1, std::vector<std::string>(25, attributeRuns({{"70", 80}})), "credits.txt attributes");

    // The last key ended the program itself, so the script was never found
    // used up and no final snapshot was due.
    EXPECT_FALSE(fs::exists(folder / "out" / "final.txt"));
}

TEST_F(VevRun, ASceneThatCannotBeCreatedStopsWithExitStatusOneAfterAKey)
{
    const RunResult result =
        run({"--headless", "--keys=-1{enter}5{enter}{shot stop} ", "--snapshots", ".", "--trace", "trace.txt"});
    EXPECT_EQ(result.status, 1) << result.err;

    // The trace ends with the dots of stage 3 and the stop.
    const std::vector<std::string> trace = fileLines(folder / "trace.txt");
    ASSERT_GE(trace.size(), 3u);
    expectRows(std::vector<std::string>(trace.end() - 3, trace.end()), 0,
               {"setCursor 6 33", "printText \"...........\"", "stop \"Subscript out of range\""}, "trace.txt");

    const Snapshot stop = snapshot(folder / "stop.txt");
    // The dots of stages 1 to 3 fill columns 15-43 of the box's middle row;
    // stage 4, which failed, wrote none.
    expectRows(stop.rows, 1,
               {padded("the Rizudav Eroriv v1.0"), padded("Number of Objects: -1"), padded("Number of Lines: 5"),
                padded("Creating arrays-"), padded("             +====================================+"),
                padded("             |" + std::string(29, '.') + std::string(7, ' ') + "|"),
                padded("             +====================================+")},
               "stop.txt");
    ASSERT_GE(stop.rows.size(), 11u);
    EXPECT_EQ(stop.rows[8].rfind("Subscript out of range", 0), 0u) << "row 8: " << stop.rows[8];
    expectRows(stop.rows, 9, {padded(""), padded("Hit any key to return to system")}, "stop.txt");
    // The run was still waiting for its last key when the shot was taken.
    EXPECT_FALSE(fs::exists(folder / "final.txt"));
}

TEST_F(VevRun, AUsedUpScriptEndsTheRunWithTheFinalSnapshot)
{
    const RunResult result = run({"--headless", "--keys", "3{enter}8{enter}", "--snapshots", "shots"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Snapshot final = snapshot(folder / "shots" / "final.txt");
    EXPECT_EQ(final.cursorLine, "cursor 24 22");
    expectRows(final.rows, 7, {padded(menuLines.front())}, "final.txt");
    expectRows(final.rows, 24, {padded("Faites Voitre Choix: ")}, "final.txt");
    EXPECT_EQ(pngSize(folder / "shots" / "final.png"), std::make_pair(720u, 400u));

    // Without --snapshots no final snapshot is written.
    const RunResult quiet = run({"--headless", "--keys", "3{enter}8{enter}"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_FALSE(fs::exists(folder / "final.txt"));
}

TEST_F(VevRun, AKeyFileWorksLikeTheSameScriptOnTheCommandLine)
{
    // Each newline of the file is Enter, its last one too.
    std::ofstream(folder / "keys.txt") << "3\n8\n{shot menu}";
    const RunResult result = run({"--headless", "--keys-file", "keys.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Snapshot menu = snapshot(folder / "menu.txt");
    expectRows(menu.rows, 24, {padded("Faites Voitre Choix: ")}, "menu.txt");
}

TEST_F(VevRun, TheTraceHasOneLinePerOperationOfTheProgram)
{
    // "x" makes the first prompt ask again: still one line, with the answer taken.
    const RunResult result = run({"--headless", "--keys", "x{enter}0{enter}1{enter}11{enter}  ", "--trace", "trace.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> expected = {
        "clearScreen",
        "printText \"the Rizudav Eroriv v1.0\"",
        "readInteger \"Number of Objects: \" -> 0",
        "readInteger \"Number of Lines: \" -> 1",
        "printText \"Creating arrays-\"",
        "printText \"             +====================================+\"",
        "printText \"             |                                    |\"",
        "printText \"             +====================================+\"",
        "setCursor 6 15",
        "printText \".........\"",
        "setCursor 6 22",
        "printText \"...........\"",
        "setCursor 6 33",
        "printText \"...........\"",
        "setCursor 6 44",
        "printText \".......\"",
        "setCursor 8 1",
        "printText \"Arrays Setup Successfully!\"",
        "clearScreen",
        "setCursor 7 1",
    };
    for (const std::string& line : menuLines) expected.push_back("printText \"" + line + "\"");
    expected.push_back("readInteger \"Faites Voitre Choix: \" -> 11");
    expected.push_back("setMode text");
    expected.push_back("setColours 0 7");
    for (size_t i = 0; i < turtleLines.size(); ++i) {
        expected.push_back("setCursor " + std::to_string(10 + i) + " 5");
        expected.push_back("printText \"" + turtleLines[i] + "\"");
    }
    expected.push_back("waitKey");
    expected.push_back("clearScreen");
    for (const std::string& line : creditLines) expected.push_back("printText \"" + line + "\"");
    expected.push_back("waitKey");
    expectRows(fileLines(folder / "trace.txt"), 0, expected, "trace.txt");
    EXPECT_EQ(fileLines(folder / "trace.txt").size(), expected.size());
}

TEST_F(VevRun, HelpAndVersionExitWithZero)
{
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--headless", "--keys", "--keys-file", "--snapshots", "--trace", "--clock", "--scale",
                               "--fullscreen", "--mute", "--speed", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " is missing from:\n" << help.out;
    // A synopsis in 80 columns: each option on one line of its own, where
    // its description fits whole; what excludes what is said once, below.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_FALSE(line.starts_with(std::string(24, ' '))) << "a description runs on: " << line;
    }
    EXPECT_EQ(help.out.find("Excludes"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("Needs"), std::string::npos) << help.out;

    const RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vev 1.0\n");
}

TEST_F(VevRun, ASnapshotFolderIsCreatedWhenOnlyItIsMissing)
{
    for (const std::string name : {"new", "other/"}) {
        SCOPED_TRACE(name);
        const RunResult result = run({"--headless", "--keys", "{shot start}", "--snapshots", name});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::exists(folder / name / "start.txt"));
        EXPECT_TRUE(fs::exists(folder / name / "final.txt"));
        // The probe file that checked the folder is gone.
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(folder / name)) files += entry.is_regular_file();
        EXPECT_EQ(files, 4u);
    }
}

struct Refused {
    std::vector<std::string> arguments;
    std::string inMessage; // a part of the one-line complaint
};

TEST_F(VevRun, ABadCommandLineIsRefusedWithExitStatusTwoBeforeTheRun)
{
    std::ofstream(folder / "bad-keys.txt") << "3\n8{bad}\n";
    std::ofstream(folder / "a-file") << "not a folder\n";
    const std::vector<Refused> cases = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "stray"}, "stray"},
        {{"--headless", "--keys"}, "--keys"},
        {{"--headless", "--keys", "{foo}"}, "--keys: character 1:"},
        {{"--headless", "--keys", "12{wait 0}"}, "--keys: character 3:"},
        {{"--headless", "--keys", "1{shot a.b}"}, "--keys: character 2:"},
        {{"--headless", "--keys", "abc{enter"}, "--keys: character 4:"},
        {{"--headless", "--keys-file", "missing.txt"},
         "--keys-file missing.txt: cannot read the file: No such file or directory\n"},
        // "-" names a file, as everywhere on the command line; the message says how standard input is named.
        {{"--headless", "--keys-file", "-"}, "--keys-file -: cannot read the file: No such file or directory (standard "
                                             "input is read as /dev/stdin)\n"},
        {{"--verify", "-"}, "--verify -: cannot read the file: No such file or directory (standard input is read as "
                            "/dev/stdin)\n"},
        {{"--verify", "missing.keys"}, "vev: --verify missing.keys: cannot read the file: No such file or directory\n"},
        {{"--headless", "--keys-file", "bad-keys.txt"}, "--keys-file bad-keys.txt: line 2, column 2 (character 4)"},
        {{"--headless", "--keys", "1", "--keys-file", "bad-keys.txt"}, "--keys"},
        {{"--headless", "--clock", "24:00:00.00"}, "--clock"},
        {{"--headless", "--clock", "12:00:61.00"}, "--clock"},
        {{"--headless", "--clock", "12:00"}, "--clock"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "two"}, "--scale"},
        {{"--speed", "0"}, "--speed"},
        {{"--speed", "-5"}, "--speed"},
        {{"--headless", "--speed", "1e-300", "--capture", "x.gif"}, "--speed: expected a number of at least 0.01"},
        {{"--headless", "--scale", "2"}, "--scale"},
        {{"--headless", "--fullscreen"}, "--fullscreen"},
        {{"--headless", "--mute"}, "--mute"},
        {{"--headless", "--snapshots", "no/such/folder"}, "--snapshots no/such/folder"},
        {{"--headless", "--snapshots", "no/such/"}, "--snapshots no/such/"},
        {{"--headless", "--snapshots", ""}, "--snapshots"},
        {{"--headless", "--snapshots", "a-file"}, "--snapshots a-file"},
        {{"--headless", "--keys", "{shot x}", "--snapshots", "a-file/x"}, "--snapshots a-file/x"},
        {{"--headless", "--trace", "no/such/trace.txt"}, "--trace no/such/trace.txt"},
        // A film is a GIF whatever its name says.
        {{"--headless", "--keys", "1", "--capture", "film.png"}, "--capture film.png: a film is written as a GIF"},
        {{"--headless", "--keys", "1", "--capture", "film"}, "--capture film:"},
        // Slips get the name most likely meant.
        {{"--headles"}, "--headles; did you mean --headless? (see vev --help)"},
        {{"--headless", "--snapshot", "shots"}, "did you mean --snapshots?"},
        {{"--headless", "--kyes=1"}, "did you mean --keys?"},
        {{"--headless", "--keys", "3{Enter}"}, "key names are lower case: {enter}"},
    };
    for (const Refused& c : cases) {
        std::string commandLine;
        for (const std::string& argument : c.arguments) commandLine += " " + argument;
        SCOPED_TRACE("vev" + commandLine);
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.inMessage), std::string::npos) << "stderr: " << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Nothing ran: no snapshot, no trace, no folder was made.
    EXPECT_FALSE(fs::exists(folder / "final.txt"));
    EXPECT_FALSE(fs::exists(folder / "no"));
}

// A long recorded session: 4 million items, 18 MB. The script must cost
// memory in proportion to its text, a few times its size at most. (The
// sanitizers' own memory says nothing about the program's.)
TEST_F(VevRun, AFourMillionItemScriptStaysUnder100Megabytes)
{
#ifdef VEV_SANITIZED
    GTEST_SKIP() << "resident memory is the sanitizers' here";
#endif
    {
        // The run ends after its first keys; the rest is parsed and held all the same.
        std::ofstream keys(folder / "long.txt", std::ios::binary);
        keys << "3\n8\n11\n  ";
        for (int i = 0; i < 1'000'000; ++i) keys << "4{wait 2}6{wait 2}";
    }
    ASSERT_EQ(fs::file_size(folder / "long.txt"), 9u + 18'000'000u);
    const RunResult result = run({"--headless", "--keys-file", "long.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_LT(result.maxResidentKb, 100 * 1024) << "kB resident at most";
}

// Headless with no script, the run ends at once: said on one line, and
// still a run (status 0, the first screen's snapshot with --snapshots).
TEST_F(VevRun, AHeadlessRunWithNoKeyScriptSaysSo)
{
    const RunResult bare = run({"--headless", "--snapshots", "shots"});
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(bare.err, "vev: no key script (--keys, --keys-file or --keys-link): the headless run ends at the first key it "
                        "waits for\nvev: wrote 1 snapshot into shots/\n");
    EXPECT_TRUE(fs::exists(folder / "shots" / "final.txt"));
    // An empty script given is a script.
    const RunResult empty = run({"--headless", "--keys", ""});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "");
}

TEST_F(VevRun, WithoutADisplayTheWindowIsRefusedWithAHint)
{
    const RunResult result = run({"--keys", "3{enter}{shot s}", "--trace", "trace.txt", "--snapshots", "new"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--headless"), std::string::npos) << "stderr: " << result.err;
    // The run never started: it made no trace file, no snapshot folder, no probe.
    EXPECT_TRUE(fs::is_empty(folder)) << fs::directory_iterator(folder)->path();
}

// vev --link: one line on standard output, the whole recording in its
// fragment, and nothing run.
TEST_F(VevRun, ALinkCarriesTheWholeRecording)
{
    ASSERT_EQ(run({"--headless", "--keys", "3{enter}10{enter}4{enter}1{enter}n{enter}1{enter}1{enter}8{enter} {wait 30}4{wait 20}q",
                   "--clock", "12:34:56.78", "--record", "session.keys"})
                  .status,
              0);
    const std::string recording = fileText(folder / "session.keys");
    struct Case {
        std::vector<std::string> arguments;
        std::string start, end;
    };
    const std::vector<Case> cases = {
        {{"--link", "session.keys"}, "http://127.0.0.1:8000/#r=1.", ""},
        {{"--link", "session.keys", "--base", "https://example.org/vev/"}, "https://example.org/vev/#r=1.", ""},
        {{"--link", "session.keys", "--speed", "500"}, "http://127.0.0.1:8000/#r=1.", "&speed=500"},
        {{"--link", "session.keys", "--speed", "0.25"}, "http://127.0.0.1:8000/#r=1.", "&speed=0.25"},
        {{"--link", "session.keys", "--speed", "1e3"}, "http://127.0.0.1:8000/#r=1.", "&speed=1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const RunResult result = run(c.arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        ASSERT_TRUE(result.out.ends_with(c.end + "\n")) << result.out;
        EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "one line";
        EXPECT_TRUE(result.out.starts_with(c.start)) << result.out;
        const vev::LinkReading read = vev::readSessionLink(result.out.substr(0, result.out.size() - 1));
        EXPECT_EQ(read.problem, vev::LinkProblem::None);
        EXPECT_EQ(read.script, recording);
    }
    // --embed: the same link, in the HTML that shows it in another page.
    const RunResult link = run({"--link", "session.keys", "--speed", "500"});
    const RunResult embedded = run({"--link", "session.keys", "--speed", "500", "--embed"});
    ASSERT_EQ(embedded.status, 0) << embedded.err;
    EXPECT_EQ(embedded.out, vev::embedSnippet(link.out.substr(0, link.out.size() - 1)) + "\n");
    EXPECT_FALSE(fs::exists(folder / "final.txt"));
}

// A link comes back natively: --keys-link plays what --keys-file of its
// recording plays, to the same trace and pictures; a broken link is refused.
TEST_F(VevRun, AKeysLinkPlaysAsItsRecordingDoes)
{
    ASSERT_EQ(run({"--headless", "--keys", "3{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait 30}{shot moved}4",
                   "--clock", "12:34:56.78", "--record", "session.keys"})
                  .status,
              0);
    const RunResult linked = run({"--link", "session.keys"});
    ASSERT_EQ(linked.status, 0) << linked.err;
    const std::string link = linked.out.substr(0, linked.out.size() - 1);
    for (const auto& [name, how] : {std::pair{"file", std::vector<std::string>{"--keys-file", "session.keys"}},
                                    std::pair{"link", std::vector<std::string>{"--keys-link", link}}}) {
        std::vector<std::string> arguments = {"--headless", "--trace", std::string(name) + ".trace", "--snapshots",
                                              name};
        arguments.insert(arguments.end(), how.begin(), how.end());
        const RunResult result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string trace = std::string(name) + ".trace";
        EXPECT_EQ(result.err, vev::test::tracedLine(folder / trace, trace) +
                                  vev::test::snapshotsLine(folder / name, std::string(name) + "/"));
    }
    EXPECT_EQ(fileText(folder / "link.trace"), fileText(folder / "file.trace"));
    for (const char* shot : {"moved.png", "moved.txt", "final.png", "final.txt"})
        EXPECT_EQ(fileText(folder / "link" / shot), fileText(folder / "file" / shot)) << shot;

    const std::vector<Refused> cases = {
        {{"--headless", "--keys-link", link.substr(0, link.size() - 3)}, "vev: --keys-link: the link's session cannot be read"},
        {{"--headless", "--keys-link", "http://127.0.0.1:8000/"}, "vev: --keys-link: the link holds no recorded session"},
        {{"--headless", "--keys-link", vev::sessionLink("3\n{bad}", vev::defaultLinkBase)},
         "vev: --keys-link: line 2, column 1 (character 3): unknown name"},
        {{"--keys-link", link, "--keys-file", "session.keys"}, "--keys-link"},
    };
    for (const Refused& c : cases) {
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.inMessage), std::string::npos) << "stderr: " << result.err;
    }
}

TEST_F(VevRun, ALinkOfAMissingOrBadFileIsRefusedWithOneLine)
{
    std::ofstream(folder / "bad.keys") << "3\n10\n{wait}\n";
    std::ofstream(folder / "good.keys") << "3\n10\n";
    {
        // Random text does not compress: its link would be longer than a browser opens.
        std::ofstream noise(folder / "noise.keys", std::ios::binary);
        std::mt19937 random(7);
        noise << "{# ";
        for (size_t i = 0; i < 2 * vev::longestLink; ++i) noise << static_cast<char>('a' + random() % 26);
        noise << "}";
    }
    const std::vector<Refused> cases = {
        {{"--link", "missing.keys"}, "vev: --link missing.keys: cannot read the file: No such file or directory\n"},
        {{"--link", "."}, "vev: --link .: cannot read the file: Is a directory\n"},
        {{"--link", "bad.keys"}, "vev: --link bad.keys: line 3, column 1 (character 6): "},
        {{"--link", "noise.keys"}, "vev: --link noise.keys: its link would be "},
        {{"--link", "good.keys", "--base", "127.0.0.1:8000"}, "vev: --base: expected the page's address"},
        {{"--link", "good.keys", "--base", "http://host/#x"}, "vev: --base: the address has a fragment"},
        {{"--link", "good.keys", "--speed", "1e40"}, "vev: --speed: too large for the page"},
        {{"--link", "good.keys", "--headless"}, "--headless"},
        {{"--link", "good.keys", "--record", "more.keys"}, "--record"},
        {{"--base", "http://host/"}, "--base requires --link"},
        {{"--headless", "--embed"}, "--embed requires --link"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.inMessage), std::string::npos) << "stderr: " << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out.size() << " bytes on standard output";
    }
    EXPECT_FALSE(fs::exists(folder / "more.keys"));
}

// The README's example link is the link of the example recording, and the
// figure beside it is its length.
TEST_F(VevRun, TheReadmesExampleLinkIsTheExampleRecordings)
{
    const fs::path source = VEV_SOURCE_DIR;
    const std::string readme = fileText(source / "README.md");
    const std::string opening = "(http://127.0.0.1:8000/#r=";
    const size_t start = readme.find(opening);
    ASSERT_NE(start, std::string::npos) << "the README shows no example link";
    const size_t end = readme.find(')', start);
    ASSERT_NE(end, std::string::npos);
    const std::string shown = readme.substr(start + 1, end - start - 1);

    const RunResult result =
        run({"--link", (source / "docs" / "examples" / "cube-session.keys").string(), "--speed", "500"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(shown + "\n", result.out);
    EXPECT_LT(shown.size(), 2000u);
    EXPECT_NE(readme.find(std::to_string(shown.size()) + " characters"), std::string::npos)
        << "the README should give the link's length, " << shown.size() << " characters";
}

} // namespace
