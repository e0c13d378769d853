/*
 * Turns a typed seek point into a position in a key script and cuts the script there.
 * parseSeekPoint sorts the text into a mark, a count of keyboard reads or a time, and
 * cutAtSeekPoint checks that the script reaches that point before it copies the items up to it. A
 * point that can't be reached comes back as a complaint with no script. Reads are the common
 * measure: a key plays one and a wait its polls, while the other items play none.
 */
#include "script/seek_point.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace vev {

namespace {

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// At most 15 digits always fit an int64_t, and allDigits has refused signs, blanks and empty text,
// so the result of from_chars needs no check.
std::optional<int64_t> wholeNumber(std::string_view text)
{
    if (!allDigits(text) || text.size() > 15) return std::nullopt;
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "90s", "2.5s": seconds, with at most a few decimals.
std::optional<double> secondsOf(std::string_view text)
{
    if (!text.ends_with('s')) return std::nullopt;
    text.remove_suffix(1);
    const size_t dot = text.find('.');
    // Without a dot, find gives npos and substr takes the whole text.
    const auto whole = wholeNumber(text.substr(0, dot));
    if (!whole) return std::nullopt;
    if (dot == std::string_view::npos) return static_cast<double>(*whole);
    const std::string_view fraction = text.substr(dot + 1);
    if (!allDigits(fraction) || fraction.size() > 3) return std::nullopt;
    double part = 0;
    // From the last digit back, each step moves the sum one place down: "25" gives 0.5, then 0.25.
    for (auto c = fraction.rbegin(); c != fraction.rend(); ++c) part = (part + (*c - '0')) / 10;
    return static_cast<double>(*whole) + part;
}

// "1:30", "1:02:03": the last two fields of two digits below 60.
std::optional<double> clockTimeOf(std::string_view text)
{
    double seconds = 0;
    int fields = 0;
    while (true) {
        const size_t colon = text.find(':');
        const std::string_view field = text.substr(0, colon);
        const auto value = wholeNumber(field);
        if (!value) return std::nullopt;
        // The first field is free of this limit, so "90:00" is 5400 seconds; "1:2" and "1:60" are
        // refused.
        if (fields > 0 && (field.size() != 2 || *value >= 60)) return std::nullopt;
        // Each further field makes the ones before it worth 60 times more: "1:02:03" runs 1, 62,
        // 3723.
        seconds = seconds * 60 + static_cast<double>(*value);
        ++fields;
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    // A single field has no colon and is no clock time.
    if (fields < 2 || fields > 3) return std::nullopt;
    return seconds;
}

// Keyboard reads that a step plays: a key one, a wait its polls.
int64_t readsOf(const KeyScript& script, size_t index)
{
    switch (script.kind(index)) {
    case ScriptStep::Kind::KeyPress: return 1;
    // A wait counts as at least one read, even with a count of 0.
    case ScriptStep::Kind::Wait: return std::max(script.count(index), 1);
    default: return 0;
    }
}

int64_t totalReads(const KeyScript& script)
{
    // 64 bits, since a few waits of up to 1,000,000,000 polls each would overflow an int.
    int64_t reads = 0;
    for (size_t i = 0; i < script.size(); ++i) reads += readsOf(script, i);
    return reads;
}

// When a name occurs twice the first one counts, as in markIndex, so both find the same item.
std::optional<int64_t> readsBeforeMark(const KeyScript& script, std::string_view name)
{
    int64_t reads = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script.kind(i) == ScriptStep::Kind::Mark && script.markName(i) == name) return reads;
        reads += readsOf(script, i);
    }
    return std::nullopt;
}

std::string markList(const KeyScript& script)
{
    std::string names;
    for (size_t i = 0; i < script.size(); ++i)
        if (script.kind(i) == ScriptStep::Kind::Mark) names += (names.empty() ? "" : ", ") + script.markName(i);
    return names.empty() ? "it has none" : "its marks are " + names;
}

std::string counted(int64_t count) { return std::to_string(count) + (count == 1 ? " keyboard read" : " keyboard reads"); }

// Everything up to the read's key or poll, and the clocks right after it,
// which take effect with it (the program reads them before the next read);
// nothing after: a clock further on is set only at the next read.
KeyScript cutAtRead(const KeyScript& script, int64_t reads)
{
    KeyScript cut;
    int64_t played = 0;
    size_t next = 0;
    for (; next < script.size() && played < reads; ++next) {
        const ScriptStep step = script[next];
        const int64_t stepReads = readsOf(script, next);
        // A wait that reaches past the cut is shortened: after 1 key, a wait of 10 cut at read 4
        // becomes a wait of 3. The rest is at least 1, because played is below reads here, and
        // less than the step's own polls, so it fits an int.
        if (step.kind == ScriptStep::Kind::Wait && played + stepReads > reads) {
            cut.push_back(ScriptStep{ScriptStep::Kind::Wait, {}, static_cast<int>(reads - played), {}});
            return cut; // within a wait nothing else is due
        }
        played += stepReads;
        // place() looks into the list of checks, so it may be asked of a Check step only.
        cut.push_back(step, step.kind == ScriptStep::Kind::Check ? script.place(next) : ScriptPlace{});
    }
    // The loop above stops at the last read wanted, so a mark, shot or check behind it is left out
    // and also ends this run of clocks. With 0 reads, only the clocks that open the script are
    // kept.
    for (; next < script.size() && script.kind(next) == ScriptStep::Kind::Clock; ++next) cut.push_back(script[next]);
    return cut;
}

// The items before `end`, in their order.
KeyScript cutBefore(const KeyScript& script, size_t end)
{
    KeyScript cut;
    for (size_t i = 0; i < end; ++i) {
        const ScriptStep step = script[i];
        cut.push_back(step, step.kind == ScriptStep::Kind::Check ? script.place(i) : ScriptPlace{});
    }
    return cut;
}

std::optional<size_t> markIndex(const KeyScript& script, std::string_view name)
{
    for (size_t i = 0; i < script.size(); ++i)
        if (script.kind(i) == ScriptStep::Kind::Mark && script.markName(i) == name) return i;
    return std::nullopt;
}

std::string secondsText(int hundredths)
{
    return std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) +
           std::to_string(hundredths % 10) + " s";
}

// The moment at `seconds` is the one just before the first key that came
// later (its {at}), or the script's end; nothing when the session ended
// before it (its last {at} is its end).
std::optional<size_t> timeEnd(const KeyScript& script, double seconds, std::string& complaint)
{
    // Rounded to the unit of {at}, so that 2.5 s compares as 250 and an item at exactly that time
    // still belongs to the cut.
    const auto hundredths = static_cast<int64_t>(std::llround(seconds * 100));
    int last = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script.kind(i) != ScriptStep::Kind::At) continue;
        // Cutting at the {at} itself drops it together with the key it times. With items at 100,
        // 250 and 400, a seek to 2.5 s ends before the 400, one to 4 s takes the whole script, and
        // one to 4.01 s is past the end.
        if (script.count(i) > hundredths) return i;
        last = script.count(i);
    }
    if (hundredths > last) {
        complaint = "past the session's end: it lasts " + secondsText(last);
        return std::nullopt;
    }
    return script.size();
}

} // namespace

std::optional<SeekPoint> parseSeekPoint(std::string_view text)
{
    SeekPoint point;
    // The prefix decides alone: a bad or empty name after it is refused, not tried as a number or
    // time.
    if (text.starts_with("mark:")) {
        point.kind = SeekPoint::Kind::Mark;
        point.mark = std::string(text.substr(5));
        const bool named = !point.mark.empty() && std::all_of(point.mark.begin(), point.mark.end(), [](char c) {
            // isalnum is undefined for a negative char, hence the cast.
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
        });
        return named ? std::optional(point) : std::nullopt;
    }
    // Bare digits are reads, so they are tried before the times: "90" is 90 reads, while "90s" and
    // "1:30" are the same moment.
    if (const auto reads = wholeNumber(text)) {
        point.reads = *reads;
        return point;
    }
    point.kind = SeekPoint::Kind::Time;
    if (const auto seconds = secondsOf(text)) point.seconds = *seconds;
    else if (const auto time = clockTimeOf(text)) point.seconds = *time;
    else return std::nullopt;
    return point;
}

SeekCut cutAtSeekPoint(const KeyScript& script, const SeekPoint& point, std::optional<std::string_view> shotName)
{
    SeekCut cut;
    switch (point.kind) {
    case SeekPoint::Kind::Reads: cut.reads = point.reads; break;
    case SeekPoint::Kind::Mark: {
        const auto reads = readsBeforeMark(script, point.mark);
        if (!reads) {
            cut.complaint = "the session has no mark " + point.mark + "; " + markList(script);
            return cut;
        }
        cut.reads = *reads;
        break;
    }
    case SeekPoint::Kind::Time:
        if (!script.keepsTime()) {
            cut.complaint = "the session keeps no time of its keys (it was not recorded in real time): seek to a "
                            "mark (mark:NAME) or a count of keyboard reads";
            return cut;
        }
        break;
    }
    const int64_t total = totalReads(script);
    // Only a typed count can exceed the total; a count equal to it plays the whole script.
    if (point.kind == SeekPoint::Kind::Reads && cut.reads > total) {
        cut.complaint = "past the session's end: it plays " + counted(total);
        return cut;
    }
    KeyScript upTo;
    if (point.kind == SeekPoint::Kind::Reads) {
        upTo = cutAtRead(script, cut.reads);
    } else if (point.kind == SeekPoint::Kind::Mark) {
        // Cut by item and not by reads: cutAtRead would stop at the last key or poll and lose the
        // checks and shots between it and the mark. The + 1 keeps the mark itself, and markIndex
        // can't fail here, since readsBeforeMark has found the same name.
        upTo = cutBefore(script, *markIndex(script, point.mark) + 1);
    } else {
        std::string complaint;
        const std::optional<size_t> end = timeEnd(script, point.seconds, complaint);
        if (!end) {
            cut.complaint = complaint;
            return cut;
        }
        upTo = cutBefore(script, *end);
    }
    if (!shotName) {
        cut.script = upTo;
        return cut;
    }
    for (size_t i = 0; i < upTo.size(); ++i) {
        ScriptStep step = upTo[i];
        // With a snapshot asked for, the script's own shots turn into marks of the same name,
        // which leaves the one added at the end as the only shot.
        if (step.kind == ScriptStep::Kind::Shot) step.kind = ScriptStep::Kind::Mark;
        cut.script.push_back(step, step.kind == ScriptStep::Kind::Check ? upTo.place(i) : ScriptPlace{});
    }
    cut.script.push_back(ScriptStep{ScriptStep::Kind::Shot, {}, 0, std::string(*shotName)});
    return cut;
}

} // namespace vev
