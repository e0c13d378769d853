// End-to-end runs of --announce: what a listener hears of the start-up and of
// a long display loop, and that hearing it changes nothing else of the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "vev_process.h"

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

vev::test::VevExit runVev(const fs::path& folder, const std::vector<std::string>& arguments, rlim_t fileSizeLimit = 0)
{
    return vev::test::runVevProcess({VEV_BINARY, folder, arguments, fileSizeLimit, {}});
}

const Lines mainMenu{"Basic Option Menu", "1 - All Random Color", "2 - Continuous Draw System",
                     "3 - Staggered Draw System", "4 - Create Cube", "5 - Clipping on", "6 - Clipping off",
                     "7 - Delete Object", "8 - Display", "9 - Start Vozuz", "10 - File Manager", "11 - Quit",
                     "12 - Texture Setup (tex ON)", "13 - Textures OFF", "Faites Voitre Choix:"};

struct AnnounceFixture : testing::Test {
    vev::test::TempFolder scratch;
    const fs::path& folder = scratch.path();
};

// The example of the docs, line for line.
TEST_F(AnnounceFixture, TheStartUpIsHeardAsItsPromptsAnswersProgressAndMenu)
{
    const auto result = runVev(folder, {"--headless", "--keys", "3{enter}10{enter}", "--announce", "heard.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    Lines expected{"the Rizudav Eroriv v1.0", "Number of Objects:", "3", "Number of Lines:", "10", "Creating arrays-",
                   "....................................", "Arrays Setup Successfully!"};
    expected.insert(expected.end(), mainMenu.begin(), mainMenu.end());
    EXPECT_EQ(vev::test::fileLines(folder / "heard.txt"), expected);
}

// The file manager's boxes are heard as their words, as the docs show them.
TEST_F(AnnounceFixture, TheFileManagerIsHeardWithoutItsFrames)
{
    const auto result = runVev(folder, {"--headless", "--keys", "3{enter}10{enter}10{enter} ", "--announce", "heard.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Lines heard = vev::test::fileLines(folder / "heard.txt");
    const auto menuEnd = std::find(heard.begin(), heard.end(), mainMenu.back());
    ASSERT_NE(menuEnd, heard.end());
    EXPECT_EQ(Lines(menuEnd + 1, heard.end()),
              (Lines{"10", "Vev - FileManager...", "An Integral part of Vev", "Virav - Menu", "1 - Save Object",
                     "2 - Load Object", "3 - Quit to Main Menu", "The choice is yours... :", "C'est Ton Choix... :"}));
}

// A million polls of the display loop, with one key that changes its status
// half way, add the status lines and that change, not one line per step.
TEST_F(AnnounceFixture, AMillionPollsOfTheDisplayLoopAddOnlyAFewLines)
{
    const auto result = runVev(folder, {"--headless", "--keys", "3\n10\n8\n {wait 500000}x{wait 500000}m",
                                        "--announce", "heard.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Lines heard = vev::test::fileLines(folder / "heard.txt");
    const auto instructionsEnd = std::find(heard.begin(), heard.end(), "M - Return to Main Menu");
    ASSERT_NE(instructionsEnd, heard.end());
    const Lines loop(instructionsEnd + 1, heard.end() - static_cast<long>(mainMenu.size()));
    EXPECT_EQ(loop, (Lines{"Active Object : 1", "Accel Factor : 4", "Accel Factor : 5"}));
    EXPECT_EQ(Lines(heard.end() - static_cast<long>(mainMenu.size()), heard.end()), mainMenu);
}

// The announcer only reads: the trace, the recording's keys and the final
// picture are the same with it and without it.
TEST_F(AnnounceFixture, HearingTheRunChangesNothingElseOfIt)
{
    const std::string keys = "3\n10\n4\n1\nn\n1\n1\n8\n {wait 40}4{wait 25}x{wait 30}q{shot after}9\nx\n";
    for (const char* run : {"plain", "heard"}) {
        std::vector<std::string> arguments{"--headless", "--keys", keys, "--clock", "12:00:00.00", "--trace",
                                           std::string(run) + ".trace", "--snapshots", run, "--record",
                                           std::string(run) + ".keys"};
        if (std::string(run) == "heard") arguments.insert(arguments.end(), {"--announce", "heard.txt"});
        const auto result = runVev(folder, arguments);
        ASSERT_EQ(result.status, 0) << run << ": " << result.err;
    }
    EXPECT_EQ(vev::test::fileText(folder / "heard.trace"), vev::test::fileText(folder / "plain.trace"));
    for (const char* file : {"final.png", "final.txt", "after.png"})
        EXPECT_EQ(vev::test::fileText(folder / "heard" / file), vev::test::fileText(folder / "plain" / file)) << file;
    // The recordings differ only in their first line, which says when they were made.
    const auto withoutHeading = [](std::string text) { return text.substr(text.find('\n')); };
    EXPECT_EQ(withoutHeading(vev::test::fileText(folder / "heard.keys")),
              withoutHeading(vev::test::fileText(folder / "plain.keys")));
    EXPECT_GT(vev::test::fileLines(folder / "heard.txt").size(), 20u);
}

// A disk that fills up ends the run with status 3 and one line naming the
// file, which keeps the whole lines heard before.
TEST_F(AnnounceFixture, AFullDiskEndsTheRunWithTheWholeLinesWritten)
{
    const auto result = runVev(folder, {"--headless", "--keys", "3\n10\n", "--announce", "heard.txt"}, 100);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err.rfind("vev: --announce heard.txt: ", 0), 0u) << result.err;
    const std::string text = vev::test::fileText(folder / "heard.txt");
    EXPECT_LE(text.size(), 100u);
    EXPECT_EQ(text.back(), '\n') << text;
    EXPECT_EQ(text.rfind("the Rizudav Eroriv v1.0\nNumber of Objects:\n", 0), 0u) << text;
}

} // namespace
