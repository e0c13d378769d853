#pragma once

// How vev --help reads, and the hint after a mistyped option: the help is
// laid out as a manual's synopsis, its options grouped, each on one line of
// at most 80 columns with the name of its value ("--keys SCRIPT"), and what
// goes together with what said once below. The bash completion and the
// manual page's test read those option lines.

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace vev {

// The longest line --help writes.
inline constexpr size_t helpWidth = 80;

// The formatter of vev --help. `synopsis` is the usage lines after "Usage: ",
// `rules` the paragraph on the options that exclude or need others; the
// app's description comes first and its options follow in their groups, in
// the order they were defined, the help's own group last.
std::shared_ptr<CLI::FormatterBase> helpFormatter(std::string synopsis, std::string rules);

// After "argument was not expected": "; did you mean --headless?" when the
// first unexpected option is a slip away from one of `app`'s, or "".
std::string mistypedOptionHint(const CLI::App& app);

} // namespace vev
