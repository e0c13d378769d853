"""A virtual X display (Xvfb) and vev's window on it: found, typed into with
xdotool, its pixels grabbed, asked to close."""

import os
import random
import select
import signal
import subprocess
import time

from . import Failure
from .pictures import Picture

try:
    from Xlib import X, display as xdisplay
    from Xlib.protocol import event as xevent
except ImportError:  # tools.require names the package
    X = xdisplay = xevent = None

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")


def answers(display_name, seconds=5.0):
    """Whether the X server takes a connection within `seconds` (a busy machine can be slow to let it)."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            xdisplay.Display(display_name).close()
            return True
        except Exception:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)


class XServer:
    """An Xvfb of its own: `name` is its display (":N")."""

    def __init__(self, process, name):
        self.process, self.name = process, name

    def kill(self):
        """Ends the server at once, as a crash would."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


def start_xvfb(tries=10):
    """A fresh Xvfb that takes connections.

    Several test runs share the machine. Left to pick its own number, every
    Xvfb starts from :0, and a server ending there removes the socket file a
    new one has just made; so each try takes a number of its own at random,
    and the server is tried with a connection before use.

    The keyboard does not repeat (-r): xdotool presses and releases a key
    in two requests, which a busy machine can hold apart for longer than
    the repeat delay, and the server then typed the key again."""
    for _ in range(tries):
        wanted = random.randint(100, 4000)
        if os.path.exists(f"/tmp/.X{wanted}-lock"):
            continue
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", f":{wanted}", "-displayfd", str(write_end), "-screen", "0",
                                   "1280x1024x24", "-nolisten", "tcp", "-noreset", "-r"], pass_fds=[write_end],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        ready, _, _ = select.select([read_end], [], [], 20)
        number = os.read(read_end, 64).decode().strip() if ready else ""
        os.close(read_end)
        if number and answers(":" + number):
            return XServer(server, ":" + number)
        server.kill()  # the number was taken, or the server does not answer: another one
        server.wait()
    raise Failure("Xvfb did not start")


def window_env(display_name=None, base=None):
    """The environment for vev's window on `display_name`: SDL's own choice
    of renderer, as a user gets it (none named in SDL_RENDER_DRIVER), no
    other video driver, and for a vev built with the sanitizers the leak
    that SDL's D-Bus connection is (it lives to the end)."""
    env = dict(os.environ if base is None else base)
    env.pop("SDL_RENDER_DRIVER", None)
    if display_name:
        env["DISPLAY"] = display_name
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), f"suppressions={SUPPRESSIONS}",
                                                 "print_suppressions=0"]))
    return env


def default_stop_signals():
    """For a child to run before it starts vev (Popen's preexec_fn): the
    stop signals handled as a terminal gives them. Tests started in the
    background or under nohup inherit SIGINT or SIGHUP ignored, and vev
    keeps a signal it finds ignored, so Ctrl+C would not end it. Popen
    restores SIGPIPE itself."""
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def grab_area(drawable, x, y, width, height):
    """The drawable's pixels in that rectangle, as a Picture (ZPixmap, 32 bits a pixel, BGRX)."""
    raw = drawable.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
    rgb = bytearray(width * height * 3)
    rgb[0::3] = raw[2::4]
    rgb[1::3] = raw[1::4]
    rgb[2::3] = raw[0::4]
    return Picture(width, height, bytes(rgb))


class Window:
    """vev run by `command` (in `cwd`), once its window shows a picture and
    has the focus; `first_picture` is the seconds that took."""

    def __init__(self, command, env, display_name, cwd=None):
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        preexec_fn=default_stop_signals)
        self.display = xdisplay.Display(display_name)
        self.env = env
        try:
            self.window = self._find()
            geometry = self.window.get_geometry()
            self.width, self.height = geometry.width, geometry.height
            self.first_picture = self._first_picture()
            self._focus()
        except BaseException:
            self.stop()
            raise

    def _focus(self):
        """Gives the window the focus. A short run (a replayed session that
        ends the program) may have closed it already: that is its own end,
        which the caller waits for, not a failure to focus."""
        focus = subprocess.run(["xdotool", "windowfocus", str(self.window.id)], env=self.env,
                               capture_output=True, text=True)
        if focus.returncode == 0:
            return
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            raise Failure(f"cannot focus the window: {focus.stderr.strip()}") from None

    def _find(self):
        """This run's window, shown: the one whose _NET_WM_PID (which SDL
        sets) is the process's, with a title that begins Vev (a replay that
        stopped says so after it). A title alone could also find an earlier
        run's window that the X server has not yet taken down."""
        pid_atom = self.display.intern_atom("_NET_WM_PID")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"vev ended at start with status {self.process.returncode}: "
                              f"{self.process.stderr.read().decode().strip()}")
            for child in self.display.screen().root.query_tree().children:
                try:
                    pid = child.get_full_property(pid_atom, X.AnyPropertyType)
                    if pid is not None and list(pid.value[:1]) == [self.process.pid] and \
                            (child.get_wm_name() or "").startswith("Vev") and \
                            child.get_attributes().map_state == X.IsViewable:
                        return child
                except Exception:
                    pass
            time.sleep(0.002)
        raise Failure(f"no window of process {self.process.pid} titled Vev appeared")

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
        """Each action is ("type", text) or ("key", keysym name), as xdotool takes them."""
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
        return grab_area(self.window, 0, 0, self.width, self.height)

    def place(self):
        """Where the window is on the screen, as the X server has it: (x, y, width, height)."""
        geometry = self.window.get_geometry()
        at = self.display.screen().root.translate_coords(self.window, 0, 0)
        return at.x, at.y, geometry.width, geometry.height

    def screen_size(self):
        geometry = self.display.screen().root.get_geometry()
        return geometry.width, geometry.height

    def grab_screen(self, place=None):
        """What the X screen shows (the root window's pixels, whatever window
        covers them), or only the rectangle `place` (x, y, width, height) of it."""
        return grab_area(self.display.screen().root, *(place or (0, 0) + self.screen_size()))

    def cpu_seconds(self, main_thread=False):
        """The CPU time vev used, all its threads or only the first (the program's)."""
        pid = self.process.pid
        with open(f"/proc/{pid}/task/{pid}/stat" if main_thread else f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def close_request(self):
        """What a window manager sends when the window's close button is pressed."""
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


# A session typed into the window with pauses for it to follow: three objects
# of ten lines, a rectangle figure, the display loop, and moves; each press
# with the seconds to wait after it.
TYPED_CUBE_AND_MOVES = [
    ([("type", "3"), ("key", "Return"), ("type", "10"), ("key", "Return")], 0.5),
    ([("type", "4"), ("key", "Return"), ("type", "1"), ("key", "Return"), ("type", "n"), ("key", "Return")], 0.3),
    ([("type", "8"), ("key", "Return")], 0.3),
    ([("key", "space")], 0.5),
    ([("key", "KP_4")], 0.3),
    ([("key", "KP_6"), ("key", "KP_6")], 0.5),
]
