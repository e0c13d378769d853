#pragma once

// The lines a run ends with, one for each output it wrote whole, as they
// must read for the files it left: counted from the files themselves, so
// that a test holds the counts to what was written. A film's line needs
// vev_testpictures (it decodes the film).

#include <cstdint>
#include <filesystem>
#include <string>

#include "gif_reader.h"
#include "script/key_script.h"
#include "temp_folder.h"

namespace vev::test {

inline std::string countedForLine(int64_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

inline std::string tracedLine(const std::filesystem::path& file, const std::string& named)
{
    return "vev: traced " + named + " (" + countedForLine(static_cast<int64_t>(fileLines(file).size()), "operation") +
           ")\n";
}

inline std::string recordedLine(const std::filesystem::path& file, const std::string& named)
{
    const KeyScript script = parseKeyScript(fileText(file));
    int64_t keys = 0;
    for (size_t i = 0; i < script.size(); ++i) keys += script.kind(i) == ScriptStep::Kind::KeyPress;
    return "vev: recorded " + named + " (" + countedForLine(keys, "key") + ", " +
           countedForLine(static_cast<int64_t>(script.checks()), "check") + ")\n";
}

inline std::string filmedLine(const std::filesystem::path& file, const std::string& named)
{
    const Film film = readFilm(file);
    int64_t hundredths = 0;
    for (const FilmFrame& frame : film.frames) hundredths += frame.delay;
    const int64_t tenths = (hundredths + 5) / 10;
    return "vev: filmed " + named + " (" + countedForLine(static_cast<int64_t>(film.frames.size()), "frame") + ", " +
           std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s)\n";
}

inline std::string announcedLine(const std::filesystem::path& file, const std::string& named)
{
    return "vev: announced " + named + " (" + countedForLine(static_cast<int64_t>(fileLines(file).size()), "line") +
           ")\n";
}

// Snapshots are pairs of files, NAME.txt and NAME.png.
inline std::string snapshotsLine(const std::filesystem::path& folder, const std::string& named)
{
    int64_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.path().extension() == ".txt";
    return "vev: wrote " + (count == 0 ? std::string("no snapshots") : countedForLine(count, "snapshot")) + " into " +
           named + "\n";
}

} // namespace vev::test
