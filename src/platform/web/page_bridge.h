#pragma once

// The worker's side of the page, written in JavaScript (page_bridge.js). The
// program runs in a Web Worker: it may block there, and the page's own thread
// stays free. Keys come through a ring in memory shared with the page, so the
// worker can sleep on it with Atomics.wait; pictures and news go to the page
// as messages.

#include <array>
#include <cstdint>
#include <string_view>

// How far a shared link's session is replayed, as vevPageReplay says it, and
// the page's names for the states (page_facts.cpp writes them for the page).
// Differs: a check of the session did not hold, and the replay stopped there.
enum class PageReplayState { Replaying = 0, Done = 1, Stopped = 2, Differs = 3 };
inline constexpr std::array<std::string_view, 4> pageReplayStateNames = {"replaying", "done", "stopped", "differs"};

extern "C" {

// Seconds on a steady clock.
double vevPageNow();
// Moves up to `capacity` keys the page has typed into `codes` (see
// keyFromPage) and returns how many.
int vevPageTakeKeys(int32_t* codes, int capacity);
// 1 when the page has typed keys not yet taken.
int vevPageKeysWaiting();
// Sleeps until `seconds` have passed (below 0: no limit) or, when
// `wakeOnKey`, a key is typed; returns at once if `wakeOnKey` and a key waits.
void vevPageWait(double seconds, int wakeOnKey);

// The palette: `count` entries of red, green and blue bytes.
void vevPagePalette(const uint8_t* rgb, int count);
// Rows `first` to `first + count - 1` of a width x height picture of palette
// indices, `rows` pointing at the first of them.
void vevPageShow(const uint8_t* rows, int width, int height, int first, int count);
// 1: the program waits for a key or a typed line; 0: it runs.
void vevPageState(int waiting);
// The bell: a square wave of `hertz` for `seconds`, at `volume` (0 to 1).
void vevPageBell(double hertz, double seconds, double volume);
// A key script's {shot NAME}: the picture, for the page to save.
void vevPageShot(const char* name, const uint8_t* pixels, int width, int height);
void vevPageEnded(int status);
// The address's parameters were refused: the page shows `message` instead.
// `badLink`: the link's recorded session itself is at fault.
void vevPageRefused(const char* message, int badLink);

// The recorded session of the link the page opened: its size in bytes, or -1
// for none; and the bytes themselves, into `bytes` (that size).
int vevPageReplaySize();
void vevPageReplayBytes(uint8_t* bytes);
// How far the replay of that session is: `played` of `steps` keys and wait
// polls; `state` a PageReplayState.
void vevPageReplay(double played, double steps, int state);
// The replay of that session stopped at a check that did not hold: the one
// line that says where and what (the next vevPageReplay says Differs).
void vevPageReplayDiffers(const char* message);

// The page's recording of the session: `length` bytes of script items to
// add, and (in the shared memory) the empty polls pending after the items of
// the first `sent` of those sends (see record/page_recorder.h).
void vevPageRecorded(const char* items, int length);
void vevPagePending(double sent, double pending);

// Which of the program's readers of its screen the page wants: 1 the
// announcer (vevPageSpoken), 2 the screen's text (vevPageText). Both, but for
// a measurement of what they cost (bench/figures.py).
int vevPageReaders();
// What a listener hears: one line of UTF-8 text, for the page's live region.
void vevPageSpoken(const char* line);
// The text grid as it is now: `rows` lines of UTF-8 text, trailing blanks
// trimmed, joined by newlines, `columns` wide; for the page's text layer.
void vevPageText(const char* text, int columns, int rows);
}
