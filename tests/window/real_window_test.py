"""The window on a real (virtual) X display.

Starts Xvfb, plays a session on vev's window with xdotool, grabs the window's
pixels at each step and compares them with the headless snapshots of the same
keys (up to the scaling); checks the end of the run by the last key, by the
window manager's close request and by Ctrl+C, and the refusal without a
display, the pace of --speed and the idle CPU at the menu prompt. Its
figures of time (the start-up, how close to the pace, what presenting costs)
are bench/figures.py's.

Run by CTest (window_real_window); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/real_window_test.py --vev build/src/vev
  [--keep DIR] [--sanitized]
  --keep DIR    DIR receives the window's pictures
  --sanitized   vev was built with the sanitizers: the idle CPU is printed,
                not held to its limit (the sanitizers slow vev's own code
                several times over and SDL's and the X server's not at all,
                so the figure would say nothing about the program)
"""

import os
import signal
import struct
import subprocess
import time

import pytest

from vevtest import Failure
from vevtest.display import Window
from vevtest.pictures import bars_black, differences, reference, sample, write_png
from vevtest.runner import headless_shots, paced_run

IDLE_CPU_LIMIT = 2.0   # per cent of one core while a prompt waits
BELL_RATE = 44100     # the samples a second the window's bell plays at
MATCH_TIMEOUT = 10.0   # seconds for the window to show a step's picture
PACED_STEPS, PACED_SPEED = 1000, 500  # display-loop steps run under --speed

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


def expect_picture(window, folder, name, keep, grab=None, where=None, kept_as=None):
    """The headless snapshot NAME shows, as large as fits at 4:3 and centred
    between black bars, in what `grab` returns (the window's pixels unless
    told), within MATCH_TIMEOUT; `where` names that for the messages, and
    what is grabbed is kept in `keep` as KEPT_AS.png (NAME unless told)."""
    grab = grab or window.grab
    kept_as = kept_as or name
    expected, masked = reference(folder, name)
    deadline = time.monotonic() + MATCH_TIMEOUT
    while True:
        grabbed = grab()
        count, first = differences(expected, sample(grabbed, expected.width, expected.height), masked)
        if count == 0 and bars_black(grabbed):
            break
        if time.monotonic() > deadline:
            if keep:
                write_png(os.path.join(keep, kept_as + "-window.png"), grabbed)
            what = f"{count} pixels differ, the first at {first[:2]}: expected {first[2]}, shown {first[3]}" \
                if count else "the bars beside the picture are not black"
            raise Failure(f"step {name}: {where or 'the window'} never showed the headless picture ({what})")
        time.sleep(0.05)
    if keep:
        write_png(os.path.join(keep, kept_as + ".png"), grabbed)
    print(f"  {name}: same pixels as the headless snapshot ({expected.width} x {expected.height} "
          f"in {grabbed.width} x {grabbed.height}{' on ' + where if where else ''})")


def idle_cpu(window, seconds=3.0):
    """Per cent of a core that vev's own thread used, and the whole process.
    SDL's OpenGL renderer on a machine without a GPU (Mesa's software
    rasteriser, as under Xvfb) draws each frame on a thread per core, so the
    whole process's share grows with the machine's cores; the program's
    thread, which sleeps on the events and presents, is what a prompt that
    spins would show on any machine."""
    time.sleep(0.5)  # let the last echo settle
    before, start = (window.cpu_seconds(main_thread=True), window.cpu_seconds()), time.monotonic()
    time.sleep(seconds)
    after, took = (window.cpu_seconds(main_thread=True), window.cpu_seconds()), time.monotonic() - start
    return tuple(100.0 * (a - b) / took for a, b in zip(after, before))


def test_session_typed_shows_the_headless_pictures(vev, env, server, shots, keep):
    """The session typed with xdotool shows each headless snapshot; the last key ends the run."""
    window = Window([vev], env, server.name)
    try:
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


def test_window_icon(vev, env, server):
    """The window carries the program's icon (_NET_WM_ICON): 64 x 64, clear
    at the rounded corners, the cube's colours within."""
    window = Window([vev], env, server.name)
    try:
        atom = window.display.intern_atom("_NET_WM_ICON")
        prop = window.window.get_full_property(atom, 0)
        if prop is None:
            raise Failure("the window has no _NET_WM_ICON")
        width, height, pixels = prop.value[0], prop.value[1], list(prop.value[2:])
        if (width, height) != (64, 64) or len(pixels) != 64 * 64:
            raise Failure(f"_NET_WM_ICON is {width} x {height} with {len(pixels)} pixels, not 64 x 64")
        if pixels[0] >> 24 != 0 or len(set(pixels)) < 50:
            raise Failure(f"_NET_WM_ICON is not the icon: corner ARGB {pixels[0]:#x}, "
                          f"{len(set(pixels))} colours")
        print(f"  _NET_WM_ICON: {width} x {height}, {len(set(pixels))} colours")
    finally:
        window.stop()


def centred_window(window):
    """Where a window of the default size opens: centred on the screen."""
    width, height = window.screen_size()
    return (width - 960) // 2, (height - 720) // 2, 960, 720


# SDL's own choice first, as a user gets it (under Xvfb: OpenGL on Mesa's
# software rasteriser); then each renderer SDL may pick elsewhere, named as
# SDL_RENDER_DRIVER names it (SDL falls back on its choice for one it lacks).
RENDERERS = [None, "software", "opengl", "opengles2"]


@pytest.mark.parametrize("renderer", RENDERERS, ids=[r or "default" for r in RENDERERS])
@pytest.mark.parametrize("how", ["--fullscreen", "F11"])
def test_fullscreen_without_a_window_manager(vev, env, server, shots, keep, how, renderer):
    """On a bare X server nobody acts on SDL's request for fullscreen; vev
    makes its window cover the screen itself. The X screen (its root
    window's pixels) shows the whole picture, as large as fits at 4:3 and
    centred between black bars: the menu (a text screen) with its top rows,
    then the display loop's 320 x 200 graphics. F11 brings the window back
    to its place and size, the picture whole in it there."""
    env = {name: value for name, value in env.items() if name != "SDL_RENDER_DRIVER"}
    if renderer:
        env["SDL_RENDER_DRIVER"] = renderer
    window = Window([vev] + ([how] if how.startswith("--") else []), env, server.name)
    try:
        windowed = centred_window(window)
        if how == "F11":
            if window.place() != windowed:
                raise Failure(f"the window opened at {window.place()}, not at {windowed}")
            window.press([("key", "F11")])
        kept = f"fullscreen-{how.strip('-')}-{renderer or 'default'}"
        for actions, _, name in SESSION[1:5]:
            window.press(actions)
            if name in ("menu", "display"):
                expect_picture(window, shots, name, keep, grab=window.grab_screen, where="the screen",
                               kept_as=f"{kept}-{name}")
        window.press([("key", "F11")])
        expect_picture(window, shots, "display", keep, grab=lambda: window.grab_screen(windowed),
                       where=f"the screen at the window's place {windowed}", kept_as=f"{kept}-back")
        if window.place() != windowed:
            raise Failure(f"F11 left the window at {window.place()}, not back at {windowed}")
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


def played_tone(path, seconds=10.0):
    """The tone in the file once it has ended (a tenth of a second of silence
    after it), or None if none sounded within `seconds`: the disk driver
    writes what is played as it plays, as slowly as a busy machine lets it."""
    deadline = time.monotonic() + seconds
    while True:
        tone = tone_in(path, with_silence_after=True)
        if tone is not None and tone[3] >= BELL_RATE // 10:
            return tone[:3]
        if time.monotonic() > deadline:
            return None if tone is None else tone[:3]
        time.sleep(0.05)


def tone_in(path, with_silence_after=False):
    """The stretch of sound in a file of 16-bit mono samples at 44100 a second:
    its length in seconds, its pitch in Hz (from the changes of sign) and its
    peak (and the samples of silence after it, if asked); None when the file
    is missing or silent."""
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
    found = seconds, changes / 2 / seconds, max(abs(v) for v in tone)
    return found + (len(samples) - 1 - last,) if with_silence_after else found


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
        tone = played_tone(played, 1.0 if muted else 10.0)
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
    """--speed 500 holds 1000 display-loop steps to two seconds at least, and
    they all happen (the script goes on to its end). How close to two seconds
    a busy machine comes is bench/figures.py's figure."""
    took, run = paced_run(vev, env, PACED_STEPS, PACED_SPEED)
    if run.returncode != 0 or took < (PACED_STEPS - 1) / PACED_SPEED:
        raise Failure(f"--speed {PACED_SPEED}: {PACED_STEPS} steps took {took:.2f} s (status {run.returncode}), "
                      f"expected {PACED_STEPS / PACED_SPEED:.0f} s or more")
    print(f"  --speed {PACED_SPEED}: {PACED_STEPS} display-loop steps in {took:.2f} s")



def test_idle_at_a_prompt(figures, sanitized):
    """A prompt that waits sleeps on the window's events: vev's own CPU time,
    which other work on the machine does not add to (measured in the test
    of the close request above)."""
    if "idle cpu" not in figures:
        raise Failure("the window tests above measured nothing")
    cpu, whole = figures["idle cpu"]
    print(f"idle CPU at the menu prompt: {cpu:.2f} % of a core on vev's thread (limit {IDLE_CPU_LIMIT} %), "
          f"{whole:.2f} % with the renderer's threads")
    if sanitized:
        print("a sanitizer build: the CPU time is not held to its limit")
    elif cpu >= IDLE_CPU_LIMIT:
        raise Failure(f"idle CPU {cpu:.2f} %")
