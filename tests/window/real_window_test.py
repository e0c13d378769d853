#!/usr/bin/python3
"""The window on a real (virtual) X display.

Starts Xvfb, plays a session on vev's window with xdotool, grabs the window's
pixels at each step and compares them with the headless snapshots of the same
keys (up to the scaling); checks the end of the run by the last key, by the
window manager's close request and by Ctrl+C, and the refusal without a
display; measures the start-up time to the first picture and the idle CPU at
the menu prompt.

usage: real_window_test.py VEV [--keep DIR] [--sanitized]
  --keep DIR    DIR receives the window's pictures
  --sanitized   VEV was built with the sanitizers: the timings are printed,
                not held to their limits (the sanitizers slow vev's own code
                several times over and SDL's and the X server's not at all,
                so the figures would say nothing about the program)
"""

import argparse
import os
import random
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, display as xdisplay
    from Xlib.protocol import event as xevent
except ImportError:
    xdisplay = None

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

SKIP = 77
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


class Failure(Exception):
    pass


def answers(display_name, seconds=3.0):
    """Whether the X server takes a connection within `seconds` (a busy machine can be slow to let it)."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            xdisplay.Display(display_name).close()
            return True
        except Exception:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)


def start_xvfb():
    """A fresh Xvfb that takes connections, and its display name.

    Several test runs share the machine. Left to pick its own number, every
    Xvfb starts from :0, and a server ending there removes the socket file a
    new one has just made; so each try takes a number of its own at random,
    and the server is tried with a connection before use."""
    for _ in range(10):
        wanted = random.randint(100, 4000)
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", f":{wanted}", "-displayfd", str(write_end), "-screen", "0",
                                   "1280x1024x24", "-nolisten", "tcp", "-noreset"], pass_fds=[write_end],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        ready, _, _ = select.select([read_end], [], [], 20)
        number = os.read(read_end, 64).decode().strip() if ready else ""
        os.close(read_end)
        if number and answers(":" + number):
            return server, ":" + number
        server.kill()  # the number was taken, or the server does not answer: another one
        server.wait()
    raise Failure("Xvfb did not start")


def headless_reference(vev, directory):
    script = "".join(keys + "{shot %s}" % name for _, keys, name in SESSION) + LAST_KEY[1]
    run = subprocess.run([vev, "--headless", "--keys", script, "--snapshots", directory,
                          "--clock", "12:00:00.00"], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise Failure(f"headless run failed ({run.returncode}): {run.stderr.strip()}")


def cursor_mask(snapshot_text, width, height):
    """The cursor cell of a snapshot, where the window shows its line-input cursor."""
    lines = snapshot_text.splitlines()
    mode = lines[0].split()
    row, column = (int(v) for v in lines[1].split()[1:3])
    columns = int(mode[2].split("x")[0]) if mode[1] == "text" else 40
    cell_w, cell_h = width // columns, height // 25
    return [((column - 1) * cell_w, (row - 1) * cell_h, cell_w, cell_h)]


class Window:
    def __init__(self, vev, env, display_name, args=()):
        self.started = time.monotonic()
        self.process = subprocess.Popen([vev, *args], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.display = xdisplay.Display(display_name)
        self.env = env
        self.window = self._find()
        geometry = self.window.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        self.first_picture = self._first_picture()
        subprocess.run(["xdotool", "windowfocus", str(self.window.id)], env=env, check=True)

    def _find(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"vev ended at start with status {self.process.returncode}: "
                              f"{self.process.stderr.read().decode().strip()}")
            for child in self.display.screen().root.query_tree().children:
                try:
                    if child.get_wm_name() == "Vev" and child.get_attributes().map_state == X.IsViewable:
                        return child
                except Exception:
                    pass
            time.sleep(0.002)
        raise Failure("no window titled Vev appeared")

    def _first_picture(self):
        """Seconds from the start to the first frame with something on it (the banner row)."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            top = self.window.get_image(0, 0, self.width, 40, X.ZPixmap, 0xFFFFFFFF).data
            if any(top):
                return time.monotonic() - self.started
            time.sleep(0.002)
        raise Failure("the window showed no picture")

    def press(self, actions):
        for kind, what in actions:
            command = ["xdotool", kind, "--delay", "30", what] if kind == "type" else ["xdotool", "key", what]
            subprocess.run(command, env=self.env, check=True)

    def resize(self, width, height):
        """Resizes the window (no window manager to ask) and waits until it has the new size.

        The window goes to the screen's corner first: X grabs only what lies on the screen."""
        subprocess.run(["xdotool", "windowmove", str(self.window.id), "0", "0"], env=self.env, check=True)
        subprocess.run(["xdotool", "windowsize", str(self.window.id), str(width), str(height)], env=self.env,
                       check=True)
        deadline = time.monotonic() + 5
        while (self.width, self.height) != (width, height):
            if time.monotonic() > deadline:
                raise Failure(f"the window did not take the size {width} x {height}")
            time.sleep(0.01)
            geometry = self.window.get_geometry()
            self.width, self.height = geometry.width, geometry.height

    def grab(self):
        import xshots
        return xshots.grab_window(self.window, self.width, self.height)

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def close_request(self):
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=self.window, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        self.window.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()

    def wait_end(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure(f"vev did not end within {seconds} s")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.display.close()


def expect_picture(window, reference_dir, name, keep):
    import xshots
    expected = xshots.read_png(os.path.join(reference_dir, name + ".png"))
    with open(os.path.join(reference_dir, name + ".txt")) as f:
        masked = cursor_mask(f.read(), expected.width, expected.height)
    deadline = time.monotonic() + MATCH_TIMEOUT
    while True:
        grabbed = window.grab()
        count, first = xshots.differences(expected, xshots.sample(grabbed, expected.width, expected.height), masked)
        if count == 0 and xshots.bars_black(grabbed):
            break
        if time.monotonic() > deadline:
            if keep:
                xshots.write_png(os.path.join(keep, name + "-window.png"), grabbed)
            what = f"{count} pixels differ, the first at {first[:2]}: expected {first[2]}, window {first[3]}" \
                if count else "the bars beside the picture are not black"
            raise Failure(f"step {name}: the window never showed the headless picture ({what})")
        time.sleep(0.05)
    if keep:
        xshots.write_png(os.path.join(keep, name + ".png"), grabbed)
    print(f"  {name}: same pixels as the headless snapshot ({expected.width} x {expected.height} "
          f"in {window.width} x {window.height})")


def idle_cpu(window, seconds=3.0):
    time.sleep(0.5)  # let the last echo settle
    before, start = window.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (window.cpu_seconds() - before) / (time.monotonic() - start)


def check_session(vev, env, display_name, reference, keep):
    print("session typed with xdotool:")
    window = Window(vev, env, display_name)
    try:
        start = window.first_picture
        for actions, _, name in SESSION:
            window.press(actions)
            expect_picture(window, reference, name, keep)
        window.press(LAST_KEY[0])
        status = window.wait_end(5)
        if status != 0:
            raise Failure(f"the last key ended the run with status {status}")
        print("  the last key ended the run with status 0")
        return start
    finally:
        window.stop()


def check_close_and_idle(vev, env, display_name, reference):
    window = Window(vev, env, display_name)
    try:
        start = window.first_picture
        window.press(SESSION[1][0])
        expect_picture(window, reference, "menu", None)
        cpu = idle_cpu(window)
        # Other shapes than 4:3: the picture centred between black bars.
        for width, height in ((1200, 720), (800, 960)):
            window.resize(width, height)
            expect_picture(window, reference, "menu", None)
        window.close_request()
        status = window.wait_end(5)
        if status != 0:
            raise Failure(f"closing the window ended the run with status {status}: "
                          f"{window.process.stderr.read().decode().strip()}")
        print("  WM_DELETE_WINDOW ended the run with status 0")
        return start, cpu
    finally:
        window.stop()


def check_interrupt(vev, env, display_name):
    window = Window(vev, env, display_name)
    try:
        window.process.send_signal(signal.SIGINT)
        status = window.wait_end(5)
        if status != 0:
            raise Failure(f"Ctrl+C ended the run with status {status}")
        print("  Ctrl+C (SIGINT) ended the run with status 0")
    finally:
        window.stop()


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


def check_bell(vev, env, display_name, work):
    """The key that would overfill an edit line sounds the bell through SDL's
    audio: SDL's disk driver writes what is played to a file. The script fills
    the first prompt's line with 255 characters, which must stay silent; the
    next key, typed on the keyboard, sounds 800 Hz for a quarter second. With
    --mute it stays silent."""
    for muted in (False, True):
        played = os.path.join(work, "muted.raw" if muted else "bell.raw")
        bell_env = dict(env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=played)
        window = Window(vev, bell_env, display_name, ["--keys", "a" * 255] + (["--mute"] if muted else []))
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
            continue
        if tone is None:
            raise Failure("the key that overfills a line sounded no bell")
        seconds, hertz, peak = tone
        if not (0.24 <= seconds <= 0.26 and 780 <= hertz <= 820 and 2000 <= peak <= 5000):
            raise Failure(f"the bell: {seconds:.3f} s at {hertz:.0f} Hz, peak {peak}; "
                          "expected a quarter second at 800 Hz, quiet")
        print(f"  the key that overfills a line: a tone of {seconds:.3f} s at {hertz:.0f} Hz, peak {peak} of 32767")


def check_no_display(vev, env):
    cases = {"no DISPLAY": {}, "SDL's offscreen driver": {"SDL_VIDEODRIVER": "offscreen"},
             "SDL's dummy driver": {"SDL_VIDEODRIVER": "dummy"}, "SDL's evdev driver": {"SDL_VIDEODRIVER": "evdev"}}
    for what, extra in cases.items():
        bare = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        bare.update(extra)
        run = subprocess.run([vev], env=bare, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20)
        lines = run.stderr.strip().splitlines()
        if run.returncode != 2 or len(lines) != 1 or "--headless" not in lines[0]:
            raise Failure(f"{what}: expected status 2 and one line naming --headless, got "
                          f"{run.returncode} and {run.stderr.strip()!r}")
        print(f"  {what}: status 2, \"{lines[0]}\"")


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


def lowest_busy_cost(vev, env, sanitized):
    """busy_cost, taken again (up to three times in all, each on a fresh
    server) while it is over the limit: a slow spell of the machine can last
    through a whole measurement, and it only ever adds time, so the lowest
    cost measured is the truest."""
    measured = []
    for attempt in range(3):
        if attempt == 0:
            measured.append(busy_cost(vev, env))
        else:
            server, display_name = start_xvfb()
            try:
                measured.append(busy_cost(vev, dict(env, DISPLAY=display_name)))
            finally:
                server.terminate()
                server.wait()
        if sanitized or measured[-1][2] < BUSY_COST_LIMIT:
            break
        print(f"  presenting cost {measured[-1][2]:.1f} %: measured again")
    return min(measured, key=lambda result: result[2])


def check_speed(vev, env):
    """--speed 500 holds 1000 display-loop steps to about two seconds."""
    script = "2{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait 1000}q11{enter}  "
    start = time.monotonic()
    run = subprocess.run([vev, "--speed", "500", "--keys", script], env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=60)
    took = time.monotonic() - start
    if run.returncode != 0 or not 1.9 <= took <= 3.0:
        raise Failure(f"--speed 500: 1000 steps took {took:.2f} s (status {run.returncode}), expected about 2 s")
    print(f"  --speed 500: 1000 display-loop steps in {took:.2f} s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vev")
    parser.add_argument("--keep", help="folder for the window's pictures")
    parser.add_argument("--sanitized", action="store_true", help="report the timings without their limits")
    args = parser.parse_args()
    vev = os.path.abspath(args.vev)

    missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
    if xdisplay is None:
        missing.append("python3-xlib")
    if missing:
        print("missing: " + ", ".join(missing) + " (scripts/debian-packages.txt lists them)")
        return 1 if os.environ.get("CI") else SKIP

    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    server, display_name = start_xvfb()
    env = dict(os.environ, DISPLAY=display_name, SDL_RENDER_DRIVER="software")
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    # For a vev built with the sanitizers: SDL's D-Bus connection lives to the end.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                 f"suppressions={suppressions}", "print_suppressions=0"]))
    try:
        with tempfile.TemporaryDirectory() as work:
            reference = os.path.join(work, "headless")
            headless_reference(vev, reference)
            session_start = check_session(vev, env, display_name, reference, args.keep)
            print("closing, interrupting, no display:")
            close_start, cpu = check_close_and_idle(vev, env, display_name, reference)
            check_interrupt(vev, env, display_name)
            check_no_display(vev, env)
            print("the bell:")
            check_bell(vev, env, display_name, work)
            check_speed(vev, env)
            headless_time, window_time, cost = lowest_busy_cost(vev, env, args.sanitized)
        start = max(session_start, close_start)
        print(f"start-up to the first picture: {session_start:.3f} s and {close_start:.3f} s "
              f"(limit {START_LIMIT} s)")
        print(f"idle CPU at the menu prompt: {cpu:.2f} % of a core (limit {IDLE_CPU_LIMIT} %)")
        print(f"display loop, {BUSY_POLLS} steps: {headless_time:.3f} s headless, {window_time:.3f} s in the window: "
              f"presenting costs {cost:.1f} % of the step rate (limit {BUSY_COST_LIMIT:.0f} %)")
        if args.sanitized:
            print("a sanitizer build: the timings are not held to their limits")
        elif start >= START_LIMIT:
            raise Failure(f"start-up took {start:.3f} s")
        elif cpu >= IDLE_CPU_LIMIT:
            raise Failure(f"idle CPU {cpu:.2f} %")
        elif cost >= BUSY_COST_LIMIT:
            raise Failure(f"presenting costs {cost:.1f} % of the display loop's step rate")
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        server.terminate()
        server.wait()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
