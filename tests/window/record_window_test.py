"""A session typed into the real window with --record replays exactly.

Starts Xvfb, types a session with xdotool into `vev --record --capture
--trace` (random colours on a cube, so that the clock matters; the display
loop with moves; an F12 screenshot; an Alt+M mark, said in the title), then
replays the recorded file headless and in the window and compares the traces line for line and the screenshot
with the replay's snapshot. What filming costs the display loop's step rate
in the window is bench/figures.py's figure.

Run by CTest (window_record_replay); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/record_window_test.py --vev build/src/vev
"""

import os
import re
import subprocess
import time

import pytest

from vevtest import Failure
from vevtest.display import Window, X, xdisplay
from vevtest.pictures import differences, read_png, sample

# Typed with xdotool, with pauses where the program must get on: two
# counts, a cube in object 1, its segments coloured at random (menu 1), the
# display loop moved left and forwards, an F12 screenshot, the exit.
SESSION = [
    ([("type", "2"), ("key", "Return"), ("type", "10"), ("key", "Return")], 0.5),
    ([("type", "4"), ("key", "Return"), ("type", "1"), ("key", "Return"), ("type", "n"), ("key", "Return")], 0.3),
    ([("type", "1"), ("key", "Return"), ("type", "1"), ("key", "Return")], 0.3),
    ([("type", "8"), ("key", "Return")], 0.3),
    ([("key", "space")], 0.5),
    ([("key", "KP_4")], 0.3),
    ([("key", "Num_Lock"), ("key", "KP_8")], 0.3),
    ([("key", "F12")], 0.5),
    ([("key", "alt+m")], 0.0),
    ([("type", "q")], 0.3),
    ([("type", "11"), ("key", "Return")], 0.3),
    ([("key", "space")], 0.3),
    ([("key", "space")], 0.0),
]
# The keys the program takes from it, as the recording writes them.
SESSION_KEYS = "2\n10\n4\n1\nn\n1\n1\n8\n 48q11\n  "


def wait_title(window, prefix, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if (window.window.get_wm_name() or "").startswith(prefix):
            return
        time.sleep(0.02)
    raise Failure(f"the title never began {prefix!r} (it is {window.window.get_wm_name()!r})")


def lines(path):
    with open(path) as f:
        return f.read().splitlines()


def compare_traces(recorded, replayed, what):
    a, b = lines(recorded), lines(replayed)
    for number, (x, y) in enumerate(zip(a, b), 1):
        if x != y:
            raise Failure(f"{what}: trace line {number} differs: recorded {x!r}, replayed {y!r}")
    if len(a) != len(b):
        raise Failure(f"{what}: {len(b)} trace lines instead of {len(a)}")
    print(f"  {what}: the same {len(a)} trace lines")


def record_session(vev, env, display_name, work):
    # --speed keeps the display loop's trace to some ten thousand steps.
    window = Window([vev, "--record", "session.keys", "--capture", "session.gif", "--trace", "window.trace",
                    "--speed", "5000"], env, display_name, work)
    try:
        time.sleep(0.3)  # the focus request is taken before the first key
        for actions, pause in SESSION:
            window.press(actions)
            time.sleep(pause)
            if ("key", "alt+m") in actions:
                wait_title(window, "Vev - mark 1 made", 10)
        status = window.wait_end(10)
        err = window.process.stderr.read().decode()
        if status != 0:
            raise Failure(f"the recorded session ended with status {status}: {err.strip()}")
    finally:
        window.stop()
    shots = re.findall(r"screenshot saved as (\S+)", err)
    if len(shots) != 1:
        raise Failure(f"expected one F12 screenshot, vev said: {err.strip()!r}")
    with open(os.path.join(work, "session.keys")) as f:
        script = f.read()
    name = os.path.splitext(os.path.basename(shots[0]))[0]
    keys = re.sub(r"\{(wait|clock|shot|check|mark|at|#)[^}]*\}", "", script)
    if keys != SESSION_KEYS:
        raise Failure(f"the window took the keys {keys!r}, not {SESSION_KEYS!r}:\n{script}")
    if "vev: mark 1 made" not in err:
        raise Failure(f"vev did not say it made mark 1: {err.strip()!r}")
    for item in ("{# vev 1.0 recorded this session in the window on ", "{clock ", "{shot " + name + "}", "2\n{check ",
                 "{mark 1}"):
        if item not in script:
            raise Failure(f"the recording lacks {item!r}:\n{script}")
    with open(os.path.join(work, "session.gif"), "rb") as f:
        film = f.read()
    if not (film.startswith(b"GIF89a") and film.endswith(b";")):
        raise Failure("the window's film is not a whole GIF")
    print(f"  recorded {len(script)} bytes of key script, {len(lines(os.path.join(work, 'window.trace')))} "
          f"trace lines, a film of {len(film)} bytes and the screenshot {name}")
    return name


def replay_headless(vev, work, shot):
    run = subprocess.run([vev, "--headless", "--keys-file", "session.keys", "--trace", "headless.trace",
                          "--snapshots", "replay", "--clock", "01:02:03.04"], cwd=work, capture_output=True,
                         text=True, timeout=120)
    if run.returncode != 0:
        raise Failure(f"the headless replay ended with status {run.returncode}: {run.stderr.strip()}")
    compare_traces(os.path.join(work, "window.trace"), os.path.join(work, "headless.trace"), "headless replay")
    expected = read_png(os.path.join(work, "replay", shot + ".png"))
    screenshot = read_png(os.path.join(work, shot + ".png"))
    count, first = differences(expected, sample(screenshot, expected.width, expected.height))
    if count:
        raise Failure(f"the F12 screenshot and the replay's snapshot differ in {count} pixels, "
                      f"the first at {first[:2]}")
    print(f"  the F12 screenshot shows the replay's snapshot {shot} ({expected.width} x {expected.height})")


def replay_in_window(vev, env, display_name, work):
    """The replay types its keys itself and its last key ends it, which can
    come before a watcher has found the window, let alone focused it; so it
    runs to its end untouched, and the X server's notices, asked for before
    it starts, say that it showed a window."""
    display = xdisplay.Display(display_name)
    try:
        display.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        display.sync()
        try:
            run = subprocess.run([vev, "--keys-file", "session.keys", "--trace", "window-replay.trace",
                                  "--snapshots", "window-replay"], env=env, cwd=work, stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("the replay in the window did not end within 60 s")
        display.sync()  # every notice of the run is in the queue after this round trip
        mapped = 0
        while display.pending_events():
            mapped += display.next_event().type == X.MapNotify
    finally:
        display.close()
    if run.returncode != 0:
        raise Failure(f"the replay in the window ended with status {run.returncode}: {run.stderr.strip()}")
    if not mapped:
        raise Failure("the replay in the window showed no window")
    compare_traces(os.path.join(work, "window.trace"), os.path.join(work, "window-replay.trace"), "window replay")


@pytest.fixture(scope="module")
def recorded(vev, env, server, work):
    """The session typed with --record: its F12 screenshot's name."""
    print("a session typed into the window with --record:")
    return record_session(vev, env, server.name, work)


def test_typed_session_is_recorded(recorded):
    """The keys, the clock, the screenshot and a whole film (checked while recording)."""


def test_recorded_session_replays_headless(vev, work, recorded):
    replay_headless(vev, work, recorded)


def test_recorded_session_replays_in_the_window(vev, env, server, work, recorded):
    replay_in_window(vev, env, server.name, work)

