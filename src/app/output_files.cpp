#include "app/output_files.h"

#include <system_error>
#include <unistd.h>

#include "app/options.h"
#include "screen/exit_status.h"

namespace vev {

namespace fs = std::filesystem;

namespace {

// Creates `directory` when only it is missing (the command line checked the
// parent; `created` tells), then writes and removes a probe file. Returns the
// complaint, if any.
std::optional<std::string> prepareSnapshotFolder(const fs::path& directory, bool& created)
{
    std::error_code error;
    if (!fs::exists(directory, error)) {
        if (!fs::create_directory(directory, error)) return "cannot create the folder: " + error.message();
        created = true;
    } else if (!fs::is_directory(directory, error)) {
        return "not a folder";
    }
    const fs::path probe = directory / (".vev-probe-" + std::to_string(getpid()));
    {
        std::ofstream out(probe, std::ios::binary);
        out << "probe\n";
        out.flush();
        if (!out) {
            fs::remove(probe, error);
            return "cannot write files in this folder";
        }
    }
    fs::remove(probe, error);
    return std::nullopt;
}

} // namespace

fs::path outputParentFolder(const fs::path& directory)
{
    const fs::path folder = directory.has_filename() ? directory : directory.parent_path();
    return folder.has_parent_path() ? folder.parent_path() : fs::path(".");
}

bool OutputFiles::open(const Options& options, std::ostream& err)
{
    bool createdFolder = false;
    if (options.snapshotsWritten) {
        if (auto complaint = prepareSnapshotFolder(options.snapshotDirectory, createdFolder)) {
            err << "vev: --snapshots " << options.snapshotDirectory.string() << ": " << *complaint << '\n';
            return false;
        }
    }
    // The run does not begin after all: nothing made here stays behind.
    std::error_code error;
    bool createdTrace = false;
    const auto removeMade = [&] {
        if (trace_.is_open()) trace_.close();
        if (createdTrace) fs::remove(*options.traceFile, error);
        if (createdFolder) fs::remove(options.snapshotDirectory, error);
        return false;
    };
    if (options.traceFile) {
        createdTrace = !fs::exists(*options.traceFile, error);
        trace_.open(*options.traceFile, std::ios::binary | std::ios::trunc);
        if (!trace_) {
            err << "vev: --trace " << options.traceFile->string() << ": cannot write the file\n";
            return removeMade();
        }
        traceFile_ = options.traceFile;
    }
    if (!session_.open(options, err)) return removeMade();
    return true;
}

int OutputFiles::close(int status, std::ostream& err)
{
    status = session_.close(status, err);
    if (trace_.is_open()) {
        trace_.close();
        if (!trace_) {
            err << "vev: --trace " << traceFile_->string() << ": the file could not be written whole\n";
            if (status == 0) status = exitRunFailed;
        }
    }
    return status;
}

} // namespace vev
