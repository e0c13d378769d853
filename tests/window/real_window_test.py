"""The window on a real (virtual) X display.

Starts Xvfb, plays a session on vev's window with xdotool, grabs the window's
pixels at each step and compares them with the headless snapshots of the same
keys (up to the scaling); checks the end of the run by the last key, by the
window manager's close request and by Ctrl+C, and the refusal without a
display; measures the start-up time to the first picture and the idle CPU at
the menu prompt.

Run by CTest (window_real_window); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/real_window_test.py --vev build/src/vev
  [--keep DIR] [--sanitized]
  --keep DIR    DIR receives the window's pictures
  --sanitized   vev was built with the sanitizers: the timings are printed,
                not held to their limits (the sanitizers slow vev's own code
                several times over and SDL's and the X server's not at all,
                so the figures would say nothing about the program)
"""

import os
import resource
import signal
import struct
import subprocess
import time

import pytest

from vevtest import Failure
from vevtest.display import Window, start_xvfb
from vevtest.pictures import bars_black, differences, reference, sample, write_png
from vevtest.runner import headless_shots

START_LIMIT = 0.3      # seconds from exec to the first picture
IDLE_CPU_LIMIT = 2.0   # per cent of one core while a prompt waits
BUSY_COST_LIMIT = 20.0 # per cent of the display loop's headless step rate lost to presenting
BELL_RATE = 44100     # the samples a second the window's bell plays at
BUSY_POLLS = 1000000   # display-loop steps timed with and without the window (long enough to outweigh start-up noise)
BUSY_ROUNDS = 7        # timed runs a side, taking turns
MATCH_TIMEOUT = 10.0   # seconds for the window to show a step's picture

# The session: each step is what xdotool presses, the same keys in the key
# script's notation (with waits where the display loop must go round), and the
# snapshot both must show afterwards.
SESSION = [
    ([], "", "counts"),
    ([("type", "2"), ("key", "Return"), ("type", "10"), ("key", "Return")], "2{enter}10{enter}", "menu"),
    ([("type", "4"), ("key", "Return"), ("type", "1"), ("key", "Return")], "4{enter}1{enter}", "cube"),
    ([("type", "n"), ("key", "Return"), ("type", "8"), ("key", "Return")], "n{enter}8{enter}", "instructions"),
    ([("key", "space")], " {wait 3000}", "display"),
    # The keypad steers whatever NumLock says: 4 with it off, 8 with it on,
    # each press one move (a doubled key would move twice as far).
    ([("key", "KP_4")], "4{wait 3000}", "left"),
    ([("key", "Num_Lock"), ("key", "KP_8")], "8{wait 3000}", "forwards"),
    ([("type", "q")], "q", "graphics-menu"),
    ([("type", "11"), ("key", "Return")], "11{enter}", "turtle"),
    ([("key", "space")], " ", "credits"),
]
LAST_KEY = ([("key", "space")], " ")  # leaves the credits: the run ends


@pytest.fixture(scope="module")
def shots(vev, work):
    folder = os.path.join(work, "headless")
    headless_shots(vev, [(keys, name) for _, keys, name in SESSION], LAST_KEY[1], folder)
    return folder


@pytest.fixture(scope="module")
def figures():
    """What the checks measured, for the checks of their limits."""
    return {}


def expect_picture(window, folder, name, keep):
    expected, masked = reference(folder, name)
    deadline = time.monotonic() + MATCH_TIMEOUT
    while True:
        grabbed = window.grab()
        count, first = differences(expected, sample(grabbed, expected.width, expected.height), masked)
        if count == 0 and bars_black(grabbed):
            break
        if time.monotonic() > deadline:
            if keep:
                write_png(os.path.join(keep, name + "-window.png"), grabbed)
            what = f"{count} pixels differ, the first at {first[:2]}: expected {first[2]}, window {first[3]}" \
                if count else "the bars beside the picture are not black"
            raise Failure(f"step {name}: the window never showed the headless picture ({what})")
        time.sleep(0.05)
    if keep:
        write_png(os.path.join(keep, name + ".png"), grabbed)
    print(f"  {name}: same pixels as the headless snapshot ({expected.width} x {expected.height} "
          f"in {window.width} x {window.height})")


def idle_cpu(window, seconds=3.0):
    time.sleep(0.5)  # let the last echo settle
    before, start = window.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (window.cpu_seconds() - before) / (time.monotonic() - start)


def test_session_typed_shows_the_headless_pictures(vev, env, server, shots, keep, figures):
    """The session typed with xdotool shows each headless snapshot; the last key ends the run."""
    window = Window([vev], env, server.name)
    try:
        figures["session start"] = window.first_picture
        for actions, _, name in SESSION:
            window.press(actions)
            expect_picture(window, shots, name, keep)
        window.press(LAST_KEY[0])
        status = window.wait_end(5)
        if status != 0:
            raise Failure(f"the last key ended the run with status {status}")
        print("  the last key ended the run with status 0")
    finally:
        window.stop()


def test_other_shapes_and_the_close_request(vev, env, server, shots, figures):
    """Idle at a prompt, the picture centred between black bars in other
    shapes than 4:3, and WM_DELETE_WINDOW ends the run with status 0."""
    window = Window([vev], env, server.name)
    try:
        figures["close start"] = window.first_picture
        window.press(SESSION[1][0])
        expect_picture(window, shots, "menu", None)
        figures["idle cpu"] = idle_cpu(window)
        for width, height in ((1200, 720), (800, 960)):
            window.resize(width, height)
            expect_picture(window, shots, "menu", None)
        window.close_request()
        status = window.wait_end(5)
        if status != 0:
            raise Failure(f"closing the window ended the run with status {status}: "
                          f"{window.process.stderr.read().decode().strip()}")
        print("  WM_DELETE_WINDOW ended the run with status 0")
    finally:
        window.stop()


def test_interrupt(vev, env, server):
    window = Window([vev], env, server.name)
    try:
        window.process.send_signal(signal.SIGINT)
        status = window.wait_end(5)
        if status != 0:
            raise Failure(f"Ctrl+C ended the run with status {status}")
        print("  Ctrl+C (SIGINT) ended the run with status 0")
    finally:
        window.stop()


NO_DISPLAY = {"no DISPLAY": {}, "SDL's offscreen driver": {"SDL_VIDEODRIVER": "offscreen"},
              "SDL's dummy driver": {"SDL_VIDEODRIVER": "dummy"}, "SDL's evdev driver": {"SDL_VIDEODRIVER": "evdev"}}


@pytest.mark.parametrize("what, extra", NO_DISPLAY.items(), ids=NO_DISPLAY)
def test_no_display(vev, env, what, extra):
    """Without a display the window refuses with status 2 and one line naming --headless."""
    bare = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    bare.update(extra)
    run = subprocess.run([vev], env=bare, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20)
    lines = run.stderr.strip().splitlines()
    if run.returncode != 2 or len(lines) != 1 or "--headless" not in lines[0]:
        raise Failure(f"{what}: expected status 2 and one line naming --headless, got "
                      f"{run.returncode} and {run.stderr.strip()!r}")
    print(f"  {what}: status 2, \"{lines[0]}\"")


def tone_in(path):
    """The stretch of sound in a file of 16-bit mono samples at 44100 a second:
    its length in seconds, its pitch in Hz (from the changes of sign) and its
    peak; None when the file is missing or silent."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
    sounding = [i for i, v in enumerate(samples) if v != 0]
    if not sounding:
        return None
    first, last = sounding[0], sounding[-1]
    tone = samples[first:last + 1]
    changes = sum(1 for a, b in zip(tone, tone[1:]) if (a < 0) != (b < 0))
    seconds = len(tone) / BELL_RATE
    return seconds, changes / 2 / seconds, max(abs(v) for v in tone)


@pytest.mark.parametrize("muted", [False, True], ids=["bell", "muted"])
def test_bell(vev, env, server, work, muted):
    """The key that would overfill an edit line sounds the bell through SDL's
    audio: SDL's disk driver writes what is played to a file. The script fills
    the first prompt's line with 255 characters, which must stay silent; the
    next key, typed on the keyboard, sounds 800 Hz for a quarter second. With
    --mute it stays silent."""
    played = os.path.join(work, "muted.raw" if muted else "bell.raw")
    bell_env = dict(env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=played)
    window = Window([vev, "--keys", "a" * 255] + (["--mute"] if muted else []), bell_env, server.name)
    try:
        time.sleep(0.5)
        if tone_in(played) is not None:
            raise Failure("a tone before the line was overfilled")
        window.press([("type", "a")])
        time.sleep(1.0)
        tone = tone_in(played)
        window.close_request()
        window.wait_end(5)
    finally:
        window.stop()
    if muted:
        if tone is not None:
            raise Failure(f"--mute: the bell still sounded ({tone[0]:.3f} s)")
        print("  --mute: the key that overfills a line sounds nothing")
        return
    if tone is None:
        raise Failure("the key that overfills a line sounded no bell")
    seconds, hertz, peak = tone
    if not (0.24 <= seconds <= 0.26 and 780 <= hertz <= 820 and 2000 <= peak <= 5000):
        raise Failure(f"the bell: {seconds:.3f} s at {hertz:.0f} Hz, peak {peak}; "
                      "expected a quarter second at 800 Hz, quiet")
    print(f"  the key that overfills a line: a tone of {seconds:.3f} s at {hertz:.0f} Hz, peak {peak} of 32767")


def test_speed(vev, env):
    """--speed 500 holds 1000 display-loop steps to about two seconds."""
    script = "2{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait 1000}q11{enter}  "
    start = time.monotonic()
    run = subprocess.run([vev, "--speed", "500", "--keys", script], env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=60)
    took = time.monotonic() - start
    if run.returncode != 0 or not 1.9 <= took <= 3.0:
        raise Failure(f"--speed 500: 1000 steps took {took:.2f} s (status {run.returncode}), expected about 2 s")
    print(f"  --speed 500: 1000 display-loop steps in {took:.2f} s")


def busy_cost(vev, env):
    """How much slower the display loop steps in the window than headless, in per cent.

    Each run builds a cube, enters the display loop, steps it `polls` times by
    a key script and leaves; a run with one step gives the cost of everything
    else (start-up, menus), which is taken off. Each run is timed by the CPU
    time vev itself used, which other work on a busy machine leaves alone (its
    wall time does not). The machine still has slow spells of seconds (the
    same run takes up to twice as long in them), so the headless and window
    runs take turns, and each side's best of BUSY_ROUNDS counts: both sides
    meet the same spells, and a spell only ever adds time."""
    def command(polls, headless):
        script = "2{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait %d}q11{enter}  " % polls
        return [vev] + (["--headless"] if headless else []) + ["--keys", script, "--clock", "12:00:00.00"]

    def cpu(polls, headless):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        run = subprocess.run(command(polls, headless), env=env, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=120)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if run.returncode != 0:
            raise Failure(f"the timed run ended with status {run.returncode}: {run.stderr.decode().strip()}")
        return after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime

    def best(polls, rounds):
        times = {True: [], False: []}
        for _ in range(rounds):
            for headless in (True, False):
                times[headless].append(cpu(polls, headless))
        return min(times[True]), min(times[False])

    headless_busy, window_busy = best(BUSY_POLLS, BUSY_ROUNDS)
    headless_rest, window_rest = best(1, 3)
    headless = headless_busy - headless_rest
    window = window_busy - window_rest
    return headless, window, 100.0 * (1.0 - headless / window)


def test_presenting_cost(vev, env, sanitized):
    """busy_cost, taken again (up to three times in all, each on a fresh
    server) while it is over the limit: a slow spell of the machine can last
    through a whole measurement, and it only ever adds time, so the lowest
    cost measured is the truest."""
    measured = []
    for attempt in range(3):
        if attempt == 0:
            measured.append(busy_cost(vev, env))
        else:
            server = start_xvfb()
            try:
                measured.append(busy_cost(vev, dict(env, DISPLAY=server.name)))
            finally:
                server.stop()
        if sanitized or measured[-1][2] < BUSY_COST_LIMIT:
            break
        print(f"  presenting cost {measured[-1][2]:.1f} %: measured again")
    headless_time, window_time, cost = min(measured, key=lambda result: result[2])
    print(f"display loop, {BUSY_POLLS} steps: {headless_time:.3f} s headless, {window_time:.3f} s in the window: "
          f"presenting costs {cost:.1f} % of the step rate (limit {BUSY_COST_LIMIT:.0f} %)")
    if sanitized:
        print("a sanitizer build: the timings are not held to their limits")
    elif cost >= BUSY_COST_LIMIT:
        raise Failure(f"presenting costs {cost:.1f} % of the display loop's step rate")


def test_start_up_and_idle(figures, sanitized):
    """The first picture within START_LIMIT of the start, and a prompt that
    waits without using the CPU (from the two windows above)."""
    if "session start" not in figures or "close start" not in figures or "idle cpu" not in figures:
        raise Failure("the window tests above measured nothing")
    session_start, close_start, cpu = figures["session start"], figures["close start"], figures["idle cpu"]
    start = max(session_start, close_start)
    print(f"start-up to the first picture: {session_start:.3f} s and {close_start:.3f} s "
          f"(limit {START_LIMIT} s)")
    print(f"idle CPU at the menu prompt: {cpu:.2f} % of a core (limit {IDLE_CPU_LIMIT} %)")
    if sanitized:
        print("a sanitizer build: the timings are not held to their limits")
    elif start >= START_LIMIT:
        raise Failure(f"start-up took {start:.3f} s")
    elif cpu >= IDLE_CPU_LIMIT:
        raise Failure(f"idle CPU {cpu:.2f} %")
