#pragma once

// Where the run's outputs would land, found out before anything is made: a
// path given twice, through a symbolic link or a hard link, or a path that a
// snapshot of the run would overwrite, would mix two outputs in one file (a
// recording inside a film's colour table), or put one in the place of the
// key file the run reads, with no error at all.

#include <filesystem>
#include <optional>
#include <string>

namespace vev {

struct Options;

// The file a write to `path` reaches: symbolic links followed, a dangling one
// to the file it names, the folders made canonical. A missing file keeps its
// own name in its folder.
std::filesystem::path reachedPath(const std::filesystem::path& path);

// Why the outputs of `options` cannot all be written, or nothing: two of them,
// or one and the key file the run reads, are the same file (the same device
// and inode, or the same path once resolved), or a snapshot of the run
// ("final", a {shot NAME} of the script) would overwrite one of them. One
// line's text naming both.
std::optional<std::string> outputClash(const Options& options);

} // namespace vev
