#include "app/output_paths.h"

#include <sys/stat.h>

#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "app/options.h"

namespace vev {

namespace fs = std::filesystem;

namespace {

// As the kernel gives up on a loop of links.
constexpr int mostLinks = 40;

// One place the run writes to, as a message names it.
struct Target {
    std::string name;
    fs::path reached;
    bool regularFile = false; // it exists, as a regular file
    bool other = false;       // it exists, as a device, a pipe or a socket
    dev_t device = 0;
    ino_t inode = 0;
};

Target targetOf(std::string name, const fs::path& path)
{
    Target target{std::move(name), reachedPath(path)};
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        target.regularFile = S_ISREG(status.st_mode);
        target.other = !target.regularFile && !S_ISDIR(status.st_mode);
        target.device = status.st_dev;
        target.inode = status.st_ino;
    }
    return target;
}

// Two writers in one file corrupt it. A device or a pipe is no file that
// keeps what it is given: /dev/null twice harms nothing.
bool sameFile(const Target& a, const Target& b)
{
    if (a.other || b.other) return false;
    if (a.regularFile && b.regularFile) return a.device == b.device && a.inode == b.inode;
    return a.reached == b.reached;
}

} // namespace

fs::path reachedPath(const fs::path& path)
{
    std::error_code error;
    fs::path current = fs::absolute(path, error);
    if (error) return path;
    for (int links = 0; links < mostLinks; ++links) {
        const fs::file_status status = fs::symlink_status(current, error);
        if (!fs::is_symlink(status)) break;
        const fs::path target = fs::read_symlink(current, error);
        if (error) break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    if (fs::exists(current, error)) {
        fs::path canonical = fs::canonical(current, error);
        if (!error) return canonical;
    }
    const fs::path folder = fs::weakly_canonical(current.parent_path(), error);
    if (error) return current.lexically_normal();
    return (folder / current.filename()).lexically_normal();
}

std::optional<std::string> outputClash(const Options& options)
{
    std::vector<Target> files; // the outputs, then the key file
    if (options.traceFile) files.push_back(targetOf("--trace " + options.traceFile->string(), *options.traceFile));
    if (options.recordFile) files.push_back(targetOf("--record " + options.recordFile->string(), *options.recordFile));
    if (options.captureFile)
        files.push_back(targetOf("--capture " + options.captureFile->string(), *options.captureFile));
    if (options.announceFile)
        files.push_back(targetOf("--announce " + options.announceFile->string(), *options.announceFile));
    // Last, the file the run reads its keys from: written over, it would
    // leave the user with the output and without the script.
    const size_t written = files.size();
    if (options.keysFile) files.push_back(targetOf("--keys-file " + options.keysFile->string(), *options.keysFile));
    for (size_t i = 0; i < written; ++i)
        for (size_t j = i + 1; j < files.size(); ++j)
            if (sameFile(files[i], files[j]))
                return files[i].name + ": the same file as " + files[j].name + (j < written ? "" : ", which the run reads");
    if (!options.snapshotsWritten) return std::nullopt;

    const fs::path& folder = options.snapshotDirectory;
    const Target folderTarget = targetOf("--snapshots " + folder.string(), folder);
    std::vector<Target> snapshots;
    std::set<std::string> names;
    const auto addSnapshot = [&](const std::string& name, const std::string& described) {
        if (!names.insert(name).second) return;
        for (const char* extension : {".txt", ".png"}) {
            const fs::path file = folder / (name + extension);
            snapshots.push_back(targetOf(described + " (" + file.string() + ")", file));
        }
    };
    if (options.headless && options.snapshotsGiven) addSnapshot("final", "the snapshot \"final\"");
    for (size_t i = 0; i < options.script.size(); ++i)
        if (options.script.kind(i) == ScriptStep::Kind::Shot) {
            const std::string name = options.script[i].name;
            addSnapshot(name, "the snapshot {shot " + name + "} of the script");
        }
    for (const Target& file : files) {
        if (sameFile(file, folderTarget)) return file.name + ": the same path as the folder " + folderTarget.name;
        for (const Target& snapshot : snapshots)
            if (sameFile(file, snapshot)) return file.name + ": " + snapshot.name + " would overwrite it";
    }
    return std::nullopt;
}

} // namespace vev
