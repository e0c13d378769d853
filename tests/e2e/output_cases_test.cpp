// What a run does with the paths it is given to write: an existing file, a
// symbolic link (dangling too), a device node, the same file twice, the key
// file the run reads, a file under a snapshot, a folder it cannot write in, a
// full disk, a closed pipe.
// A refused run leaves every path as it found it; a run that goes ahead
// writes where the path leads and finishes every file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "script_checks.h"
#include "temp_folder.h"
#include "vev_process.h"

namespace {

namespace fs = std::filesystem;
using vev::test::fileText;

// Counts to the display loop, a few moves, the end.
const std::string session = "3\n10\n4\n1\nn\n8\n {wait 30}4{wait 20}q11\n  ";
// What a case puts in a file whose fate it follows. expectKept compares the whole text, so a file
// that was emptied, cut or appended to fails alike.
const std::string precious = "precious\n";

// One run and what it must leave behind: prepare fills the folder, vev runs with the arguments,
// check looks at the folder afterwards. The table gives the fields by position, so their order
// here is part of every entry.
struct OutputCase {
    std::string what;
    std::function<void(const fs::path&)> prepare;
    std::vector<std::string> arguments; // after --headless --quiet
    // 0 for a run that went through, 2 for a refused one, 3 for one that failed on the way, 128
    // plus the signal's number for one ended by a signal (SIGPIPE is 13, so 141).
    int status = 0;
    std::string message;                // the start of the one line on standard error; "" for none
    std::function<void(const fs::path&)> check;
    // In bytes: the largest file the run may write, which plays the full disk.
    rlim_t fileSizeLimit;                      // 0: none
    // The first value limits the memory in bytes, as the last test uses it; of the cases here,
    // only the closed pipe sets the second.
    vev::test::VevConditions conditions;
};

// The stream is a temporary, so it is flushed and closed before the function returns and the run
// that follows finds the whole text. Binary keeps the bytes as given.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Not fatal, so the other checks of a case still run; the path in the message tells which file
// changed.
void expectKept(const fs::path& file) { EXPECT_EQ(fileText(file), precious) << file; }

// A character device standing in for /dev/full: one of our own where
// allowed (root), so that a fault that removes it harms nothing; else the
// system's own, which we could not remove anyway.
fs::path fullDevice(const fs::path& folder)
{
    // Device 1, 7 is /dev/full on Linux: every write to it fails with "no space left". Making a
    // device node needs privilege, so an ordinary user gets the system's path. A second call in
    // the same folder would also get that path, as the node's name is then taken; each case asks
    // at most once.
    const fs::path own = folder / "full";
    if (::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return own;
    return "/dev/full";
}

bool isCharacterDevice(const fs::path& file)
{
    // lstat does not follow links, so a symbolic link to a device does not count as one, nor does
    // a regular file put in its place. A missing path gives false, and status is read only after
    // lstat has filled it.
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

// No temporary file of a snapshot or a probe is left behind.
void expectNoLeftovers(const fs::path& folder)
{
    // A leading dot is what marks a temporary file here. Only the folder's own entries are looked
    // at, not those of folders below it, so the caller passes the very folder the snapshots go to.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// Builds the table the first test walks through. Nothing touches the disk yet: each entry carries
// functions that take the case's folder, which is made only when its turn comes. Plain names in
// the arguments are taken from that folder too, which is why the checks look for them under it.
std::vector<OutputCase> outputCases()
{
    const auto keep = [](const std::string& name) {
        // Copies name: the function is called long after keep has returned, when a reference to
        // its argument would dangle.
        return [name](const fs::path& folder) { write(folder / name, precious); };
    };
    return {
        {"an existing file is written over by a run",
         keep("keep.txt"),
         {"--keys", session, "--trace", "keep.txt"},
         0,
         "",
         [](const fs::path& folder) { EXPECT_TRUE(fileText(folder / "keep.txt").starts_with("clearScreen\n")); },
         0,
         {}},
        {"a refused run keeps an existing file and removes the one it made (a dangling link into a missing folder)",
         [](const fs::path& folder) {
             write(folder / "keep.txt", precious);
             // The link can be made though its target's folder is missing; it is opening a file
             // through it that fails.
             fs::create_symlink("/nonexistent/dir/x.gif", folder / "dangling.gif");
         },
         {"--keys", "3{enter}8{enter}", "--trace", "trace.txt", "--record", "keep.txt", "--capture", "dangling.gif"},
         2,
         "vev: --capture dangling.gif: ",
         [](const fs::path& folder) {
             expectKept(folder / "keep.txt");
             EXPECT_FALSE(fs::exists(folder / "trace.txt"));
             // is_symlink looks at the link itself. exists would follow it and give false for a
             // dangling link even while the link is there.
             EXPECT_TRUE(fs::is_symlink(folder / "dangling.gif"));
         },
         0,
         {}},
        {"a folder it cannot create a file in, found only when the run starts: nothing made stays, nothing there changes",
         keep("keep.txt"),
         {"--keys", session, "--trace", "keep.txt", "--record", "new.keys", "--snapshots", "shots", "--capture",
          "/proc/vev-test.gif"},
         2,
         "vev: --capture /proc/vev-test.gif: ",
         [](const fs::path& folder) {
             // No file can be created under /proc, not even by root, so the refusal does not
             // depend on who runs the test.
             expectKept(folder / "keep.txt");
             EXPECT_FALSE(fs::exists(folder / "new.keys"));
             EXPECT_FALSE(fs::exists(folder / "shots"));
         },
         0,
         {}},
        {"a symbolic link to a file: the file it points to is written, the link stays",
         [](const fs::path& folder) {
             write(folder / "real.keys", precious);
             // A relative target counts from the folder of the link, so this leads to the
             // real.keys beside it.
             fs::create_symlink("real.keys", folder / "link.keys");
         },
         {"--keys", session, "--record", "link.keys"},
         0,
         "",
         [](const fs::path& folder) {
             // Fails if the output was made under another name and renamed over the link, which
             // would leave a regular file here and real.keys untouched.
             EXPECT_TRUE(fs::is_symlink(folder / "link.keys"));
             EXPECT_TRUE(fileText(folder / "real.keys").starts_with("{# vev 1.0 recorded"));
         },
         0,
         {}},
        {"a dangling symbolic link: the file is made where it points",
         [](const fs::path& folder) {
             fs::create_directory(folder / "made");
             // Only the last part of the target is missing; its folder exists. That is the
             // difference from the link into /nonexistent, which cannot lead to a new file.
             fs::create_symlink("made/film.gif", folder / "film.gif");
         },
         {"--keys", session, "--capture", "film.gif"},
         0,
         "",
         [](const fs::path& folder) {
             EXPECT_TRUE(fs::is_symlink(folder / "film.gif"));
             EXPECT_TRUE(fileText(folder / "made" / "film.gif").starts_with("GIF89a"));
         },
         0,
         {}},
        {"a device that takes no bytes refuses the run before an existing file is emptied, and stays",
         keep("keep.txt"),
         {"--keys", session, "--trace", "keep.txt", "--record", "FULL"},
         2,
         "vev: --record ",
         [](const fs::path& folder) {
             // The trace is named before the device. A run that emptied each output as it opened
             // it could have lost this text before it met the device.
             expectKept(folder / "keep.txt");
             EXPECT_TRUE(isCharacterDevice(fs::exists(folder / "full") ? folder / "full" : fs::path("/dev/full")));
         },
         0,
         {}},
        {"a device that takes no bytes under the announcer's lines, which it writes only during the run: one line",
         nullptr,
         {"--keys", session, "--announce", "FULL"},
         3,
         "vev: --announce ",
         [](const fs::path& folder) {
             EXPECT_TRUE(isCharacterDevice(fs::exists(folder / "full") ? folder / "full" : fs::path("/dev/full")));
         },
         0,
         {}},
        {"a device that keeps nothing may be given twice",
         nullptr,
         {"--keys", session, "--trace", "/dev/null", "--record", "/dev/null"},
         0,
         "",
         [](const fs::path&) { EXPECT_TRUE(isCharacterDevice("/dev/null")); },
         0,
         {}},
        {"the same new file twice",
         nullptr,
         {"--keys", session, "--record", "x.gif", "--capture", "x.gif"},
         2,
         "vev: --record x.gif: the same file as --capture x.gif",
         [](const fs::path& folder) { EXPECT_FALSE(fs::exists(folder / "x.gif")); },
         0,
         {}},
        {"the announcer's file and the trace in one",
         nullptr,
         {"--keys", session, "--trace", "out.txt", "--announce", "./out.txt"},
         2,
         "vev: --trace out.txt: the same file as --announce ./out.txt",
         [](const fs::path& folder) { EXPECT_FALSE(fs::exists(folder / "out.txt")); },
         0,
         {}},
        {"the same existing file twice, through a hard link",
         [](const fs::path& folder) {
             write(folder / "keep.txt", precious);
             // Two names for one file, with no link to resolve: comparing paths, even resolved
             // ones, would take them for different files.
             fs::create_hard_link(folder / "keep.txt", folder / "hard.txt");
         },
         {"--keys", session, "--trace", "keep.txt", "--record", "hard.txt"},
         2,
         "vev: --trace keep.txt: the same file as --record hard.txt",
         [](const fs::path& folder) { expectKept(folder / "keep.txt"); },
         0,
         {}},
        {"the same new file twice, once through a link to it",
         [](const fs::path& folder) { fs::create_symlink("new.txt", folder / "link.txt"); },
         {"--keys", session, "--trace", "new.txt", "--record", "link.txt"},
         2,
         "vev: --trace new.txt: the same file as --record link.txt",
         [](const fs::path& folder) { EXPECT_FALSE(fs::exists(folder / "new.txt")); },
         0,
         {}},
        {"an output in the place of the key file the run reads",
         keep("s.keys"),
         {"--keys-file", "s.keys", "--record", "s.keys"},
         2,
         "vev: --record s.keys: the same file as --keys-file s.keys, which the run reads\n",
         [](const fs::path& folder) { expectKept(folder / "s.keys"); },
         0,
         {}},
        {"an output reaching the key file through a symbolic link, the key file through a hard link",
         [](const fs::path& folder) {
             // Neither option names s.keys itself: hard.keys is a second name of the same file and
             // link.txt resolves to the first. Resolving the link alone gives s.keys, which still
             // differs from hard.keys as a path, so the match has to be on the file's identity.
             write(folder / "s.keys", precious);
             fs::create_hard_link(folder / "s.keys", folder / "hard.keys");
             fs::create_symlink("s.keys", folder / "link.txt");
         },
         {"--keys-file", "hard.keys", "--trace", "link.txt"},
         2,
         "vev: --trace link.txt: the same file as --keys-file hard.keys, which the run reads\n",
         [](const fs::path& folder) {
             expectKept(folder / "s.keys");
             EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
         },
         0,
         {}},
        {"the key file the final snapshot would overwrite",
         [](const fs::path& folder) {
             // A snapshot named "final" is a pair, final.txt and final.png, so a key file called
             // final.txt in the snapshot folder is in its way.
             fs::create_directory(folder / "d");
             write(folder / "d" / "final.txt", precious);
         },
         {"--keys-file", "d/final.txt", "--snapshots", "d"},
         2,
         "vev: --keys-file d/final.txt: the snapshot \"final\" (d/final.txt) would overwrite it\n",
         [](const fs::path& folder) {
             expectKept(folder / "d" / "final.txt");
             // The other half of the pair must be missing too, or the refusal came after the
             // snapshot had begun.
             EXPECT_FALSE(fs::exists(folder / "d" / "final.png"));
         },
         0,
         {}},
        {"an output the final snapshot would overwrite",
         [](const fs::path& folder) { fs::create_directory(folder / "d"); },
         {"--keys", session, "--snapshots", "d", "--record", "d/final.txt"},
         2,
         "vev: --record d/final.txt: the snapshot \"final\" (d/final.txt) would overwrite it",
         [](const fs::path& folder) { EXPECT_TRUE(fs::is_empty(folder / "d")); },
         0,
         {}},
        {"an output a {shot} of the script would overwrite",
         [](const fs::path& folder) { fs::create_directory(folder / "d"); },
         {"--keys", "3\n8\n{shot menu}", "--snapshots", "d", "--trace", "d/menu.png"},
         2,
         "vev: --trace d/menu.png: the snapshot {shot menu} of the script (d/menu.png) would overwrite it",
         [](const fs::path& folder) { EXPECT_TRUE(fs::is_empty(folder / "d")); },
         0,
         {}},
        {"an output in the place of the snapshot folder",
         nullptr,
         {"--keys", "3\n8\n{shot menu}", "--snapshots", "d", "--trace", "d"},
         2,
         "vev: --trace d: the same path as the folder --snapshots d",
         [](const fs::path& folder) { EXPECT_FALSE(fs::exists(folder / "d")); },
         0,
         {}},
        {"a full disk during a {shot}: no cut snapshot, the one there before kept",
         [](const fs::path& folder) {
             fs::create_directory(folder / "d");
             // An older snapshot's text under the name the shot will use. Writing straight into it
             // would cut it before the limit was met.
             write(folder / "d" / "menu.txt", precious);
         },
         {"--keys", "3\n8\n{shot menu}", "--snapshots", "d"},
         3,
         "vev: ",
         [](const fs::path& folder) {
             // Three things a failed shot could leave: a damaged old text, a picture without its
             // text, or a temporary file.
             expectKept(folder / "d" / "menu.txt");
             EXPECT_FALSE(fs::exists(folder / "d" / "menu.png"));
             expectNoLeftovers(folder / "d");
         },
         1000,
         {}},
        {"a closed pipe ends the run as a signal does, the film and the recording finished",
         nullptr,
         {"--keys", "3\n10\n4\n1\nn\n8\n {wait 100000000}", "--trace", "/dev/stdout", "--record", "r.keys",
          "--capture", "p.gif"},
         128 + SIGPIPE,
         "vev: ended by SIGPIPE (a pipe it wrote to was closed); the recording and the film hold the session up to where "
         "the pipe closed\n",
         [](const fs::path& folder) {
             const std::string film = fileText(folder / "p.gif");
             // Fatal, because back() on an empty string is undefined.
             ASSERT_FALSE(film.empty());
             EXPECT_EQ(film.back(), ';') << "the GIF's trailer";
             // The brace before the 3 ties the match to the first key: nothing else may stand
             // between it and the braced text ahead. The pattern stops before the long wait, since
             // how much of that is recorded depends on where the pipe closed.
             EXPECT_NE(vev::test::withoutChecks(fileText(folder / "r.keys")).find("}3\n10\n4\n1\nn\n8\n "),
                       std::string::npos);
         },
         0,
         {0, size_t{200}}},
    };
}

// Runs each case by itself: prepare the folder, put in the device's path, run vev, then compare
// status, standard error and files. The checks in this body are not fatal, so a wrong status still
// shows what happened to the files, and the later cases still run.
TEST(OutputCases, EachPathIsLeftAsFoundOrWrittenWhole)
{
    for (const OutputCase& c : outputCases()) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, as many of them use the same names, such as keep.txt and d.
        vev::test::TempFolder scratch;
        const fs::path& folder = scratch.path();
        // An entry written with nullptr has an empty function here, and calling that would throw
        // std::bad_function_call.
        if (c.prepare) c.prepare(folder);
        // Quiet: the lines that say where each output went are another
        // test's (record_capture_test); here only what the paths make vev say.
        std::vector<std::string> arguments{"--headless", "--quiet"};
        // FULL can be replaced only now, since the device may be made inside this case's folder.
        // Its path differs between users, so the messages expected of those cases stop right after
        // the option's name.
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument == "FULL" ? fullDevice(folder).string() : argument);
        const vev::test::VevExit result =
            vev::test::runVevProcess({VEV_BINARY, folder, arguments, c.fileSizeLimit, {}}, c.conditions);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.message.empty()) {
            // An empty message asks for complete silence; used as a prefix it would match
            // anything.
            EXPECT_EQ(result.err, "");
        } else {
            // rfind from position 0 can match only at the start, so this is a prefix test. An
            // expected message that ends in a newline pins the whole line, one without it leaves
            // the reason open.
            EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
            // One newline in all: a second complaint about the same failure would make it two.
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
        if (c.check) c.check(folder);
    }
}

// A key file that never ends is read no further than the limit; memory that
// runs out ends the run with one line, not an abort.
TEST(OutputCases, HugeInputsAreRefusedAndAnAllocationFailureIsOneLine)
{
    vev::test::TempFolder scratch;
    const fs::path& folder = scratch.path();
    // /dev/zero never ends and reports no useful size, so the limit has to be kept while reading;
    // a run that read to the end first would not come back.
    for (const char* option : {"--keys-file", "--link"}) {
        SCOPED_TRACE(option);
        // option is a plain char pointer, and == on two of those would compare addresses, hence
        // the std::string.
        const std::vector<std::string> arguments =
            std::string(option) == "--link" ? std::vector<std::string>{"--link", "/dev/zero"}
                                            : std::vector<std::string>{"--headless", "--keys-file", "/dev/zero"};
        const vev::test::VevExit result = vev::test::runVevProcess({VEV_BINARY, folder, arguments, 0, {}});
        EXPECT_EQ(result.status, 2);
        // 67108864 is 64 * 1024 * 1024. The whole text is compared, so a change of the limit or of
        // the wording has to be made here too.
        EXPECT_EQ(result.err, std::string("vev: ") + option +
                                  " /dev/zero: longer than a key script may be (67108864 bytes, 64 MiB)\n");
    }
#ifdef VEV_SANITIZED
    // Ends the test at this point; the checks on /dev/zero above have already run and still count.
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
    // 40 MB of keys want about 320 MB of steps: more than 150 MB allow.
    {
        // The inner block closes the file, so that all of it is on disk before vev reads it.
        std::ofstream keys(folder / "big.keys", std::ios::binary);
        const std::string block(1 << 20, 'a');
        // 40 blocks of 1048576 bytes make 41943040, below the 67108864 a key script may have. The
        // file thus passes the length check and the run gets as far as running out of memory.
        for (int i = 0; i < 40; ++i) keys << block;
    }
    // 150u << 20 is 157286400 bytes, enough for the 41943040 bytes of text but not for steps of
    // about eight times that size.
    const vev::test::VevExit result = vev::test::runVevProcess(
        {VEV_BINARY, folder, {"--headless", "--keys-file", "big.keys", "--trace", "t.txt"}, 0, {}}, {150u << 20, {}});
    EXPECT_EQ(result.status, 3);
    // Compared whole, not as a prefix: an exception nobody caught would end in an abort, with
    // other text or none.
    EXPECT_EQ(result.err, "vev: out of memory\n");
    EXPECT_FALSE(fs::exists(folder / "t.txt")) << "refused before anything was made";
#endif
}

} // namespace
