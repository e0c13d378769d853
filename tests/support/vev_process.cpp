#include "vev_process.h"

#include "temp_folder.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>

namespace vev::test {

namespace fs = std::filesystem;

namespace {

// In the child: only async-signal-safe calls and exec from here on.
[[noreturn]] void becomeVev(const VevProcess& run, const fs::path& outFile, const fs::path& errFile,
                            std::vector<char*>& argv, rlim_t memoryLimit, int outPipe, int errTerminal)
{
    if (chdir(run.folder.c_str()) != 0) _exit(127);
    const int out = outPipe >= 0 ? outPipe : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = errTerminal >= 0 ? errTerminal : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || none < 0) _exit(127);
    dup2(none, 0);
    dup2(out, 1);
    dup2(err, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) std::signal(s, SIG_DFL);
    if (memoryLimit > 0) {
        const rlimit limit{memoryLimit, memoryLimit};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (run.fileSizeLimit > 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        const rlimit limit{run.fileSizeLimit, run.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    alarm(120);
    execv(argv[0], argv.data());
    _exit(127);
}

// A pseudo-terminal whose far end passes bytes as they are (no CR added
// before a newline): false when none can be had.
bool openTerminal(int& near, int& far)
{
    if (openpty(&near, &far, nullptr, nullptr, nullptr) != 0) return false;
    termios raw{};
    if (tcgetattr(far, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(far, TCSANOW, &raw);
    }
    fcntl(near, F_SETFD, FD_CLOEXEC);
    fcntl(far, F_SETFD, FD_CLOEXEC); // vev's standard error is its copy
    return true;
}

// What the terminal shows until its far end is closed by all.
std::string readTerminal(int near)
{
    std::string shown;
    char block[4096];
    for (;;) {
        const ssize_t got = read(near, block, sizeof block);
        if (got > 0) {
            shown.append(block, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return shown; // EIO: nobody holds the far end any more
    }
}

double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6; }

} // namespace

VevExit runVevProcess(const VevProcess& run, const VevConditions& conditions)
{
    // Hidden, and removed before the result is given, so that a test sees only vev's own files.
    const fs::path outFile = run.folder / ".stdout";
    const fs::path errFile = run.folder / ".stderr";
    std::string binary = run.binary.string();
    std::vector<std::string> arguments = run.arguments;
    std::vector<char*> argv{binary.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int outPipe[2] = {-1, -1};
    if (conditions.stdoutClosedAfter && pipe2(outPipe, O_CLOEXEC) != 0) return {};
    int terminal[2] = {-1, -1};
    if (conditions.stderrTerminal && !openTerminal(terminal[0], terminal[1])) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) becomeVev(run, outFile, errFile, argv, conditions.memoryLimit, outPipe[1], terminal[1]);
    VevExit result;
    if (outPipe[1] >= 0) close(outPipe[1]);
    if (terminal[1] >= 0) close(terminal[1]);
    // Read as it comes: a terminal holds only so much.
    std::future<std::string> shown;
    if (terminal[0] >= 0) shown = std::async(std::launch::async, readTerminal, terminal[0]);
    if (child < 0) {
        if (outPipe[0] >= 0) close(outPipe[0]);
        if (shown.valid()) shown.wait();
        if (terminal[0] >= 0) close(terminal[0]);
        return result;
    }
    std::string piped;
    if (conditions.stdoutClosedAfter) {
        char block[4096];
        while (piped.size() < *conditions.stdoutClosedAfter) {
            const ssize_t got = read(outPipe[0], block, std::min(sizeof block, *conditions.stdoutClosedAfter - piped.size()));
            if (got <= 0) break;
            piped.append(block, static_cast<size_t>(got));
        }
        close(outPipe[0]);
    }
    if (run.whileRunning) run.whileRunning(child);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.maxResidentKb = usage.ru_maxrss;
    result.out = conditions.stdoutClosedAfter ? piped : fileText(outFile);
    result.err = shown.valid() ? shown.get() : fileText(errFile);
    if (terminal[0] >= 0) close(terminal[0]);
    fs::remove(outFile);
    fs::remove(errFile);
    return result;
}

} // namespace vev::test
