"""The window when its X server goes away (the session ends, the server crashes).

Runs vev's window on a fresh virtual X display, kills the server at a random
point (from a fixed seed) while the window waits at a prompt or steps the
display loop, and checks that vev ends by itself within a few seconds with
status 3 ("the run failed outside the program"), one line on standard error
(and the one that says where the trace went), and its trace whole. The X library's default would end it with status 1 from
inside SDL, and SDL's teardown would wait for ever on the dead connection;
a version that gets it right three runs in four is not done, so it is tried
many times. SIGHUP (the terminal closed) must end the window's run as it
ends a headless one: status 129, one line, the trace whole; and so must a
closed trace pipe (141), which a dead X connection's SIGPIPE is not. A trace
into a FIFO whose reader stopped reading keeps no signal from ending the
window's run within a second, SIGTERM (which the window's library answers)
as much as SIGHUP.

Run by CTest (window_lost_display); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/lost_display_test.py --vev build/src/vev [--runs N]
"""

import array
import fcntl
import os
import random
import re
import signal
import subprocess
import termios
import time

import pytest

from vevtest import Failure
from vevtest.display import start_xvfb, window_env
from vevtest.tools import require

END_LIMIT = 10.0  # seconds for vev to end after the server is gone
SESSIONS = {
    # At the first prompt: the window sleeps on its events.
    "prompt": "",
    # In the display loop: the window polls and presents all the time.
    "display": "3{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait 1000000000}",
}


@pytest.fixture(scope="module")
def bare_env():
    """Each run has a server of its own: no DISPLAY yet."""
    require("Xvfb", modules=["python3-xlib"])
    return window_env()


def start_run(vev, env, work, session):
    """A fresh Xvfb and vev on it with a trace; returns once the trace file is
    made (the window is up and the run has started) or vev gave up."""
    server = start_xvfb()
    trace = os.path.join(work, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    command = [vev, "--trace", trace] + (["--keys", SESSIONS[session]] if SESSIONS[session] else [])
    process = subprocess.Popen(command, env=dict(env, DISPLAY=server.name), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 20
    while not os.path.exists(trace) and time.monotonic() < deadline and process.poll() is None:
        time.sleep(0.005)
    return server, process, trace


def end_run(process, server):
    """However a test ends, it leaves neither vev nor its server running."""
    if process.poll() is None:
        process.kill()
        process.wait()
    server.kill()


def one_run(vev, env, work, session, delay):
    server, process, trace = start_run(vev, env, work, session)
    try:
        if not os.path.exists(trace):
            raise Failure(f"{session}: the run did not start (status {process.poll()}): "
                          f"{process.stderr.read().decode(errors='replace').strip()}")
        time.sleep(delay)
        server.kill()
        gone = time.monotonic()
        try:
            status = process.wait(timeout=END_LIMIT)
        except subprocess.TimeoutExpired:
            raise Failure(f"{session}, server killed after {delay:.3f} s: vev did not end within {END_LIMIT} s")
        took = time.monotonic() - gone
        err = process.stderr.read().decode(errors="replace")
        lines = err.splitlines()
        with open(trace, "rb") as f:
            text = f.read()
        what = f"{session}, server killed after {delay:.3f} s"
        if status != 3:
            raise Failure(f"{what}: status {status}, expected 3; stderr: {err.strip()}")
        # One line naming the X server, then where the trace went.
        told = f"vev: traced {trace} ({len(text.splitlines())} operations)"
        if len(lines) != 2 or "X server" not in lines[0] or lines[1] != told:
            raise Failure(f"{what}: expected one line naming the X server and {told!r}, got {lines}")
        if not text or not text.endswith(b"\n"):
            raise Failure(f"{what}: the trace is cut in the middle of a line")
        return took, lines[0]
    finally:
        end_run(process, server)


def test_server_killed(vev, bare_env, work, pytestconfig):
    """The server killed at a random moment, at the prompt and in the display
    loop by turns: status 3, one line, the trace whole, every time."""
    runs = pytestconfig.getoption("runs")
    chooser = random.Random(20261223)
    slowest = 0.0
    for run in range(runs):
        session = "prompt" if run % 2 == 0 else "display"
        took, line = one_run(vev, bare_env, work, session, chooser.uniform(0.0, 0.5))
        slowest = max(slowest, took)
    print(f"{runs} runs: status 3 and the trace whole every time, ended at most {slowest:.3f} s "
          f"after the server; \"{line}\"")


@pytest.mark.parametrize("session", SESSIONS)
def test_hangup(vev, bare_env, work, session):
    """SIGHUP (the terminal closed) ends the window's run as it ends a headless one."""
    server, process, trace = start_run(vev, bare_env, work, session)
    try:
        time.sleep(0.2)
        process.send_signal(signal.SIGHUP)
        status = process.wait(timeout=END_LIMIT)
        err = process.stderr.read().decode(errors="replace")
        with open(trace, "rb") as f:
            text = f.read()
        told = f"vev: traced {trace} ({len(text.splitlines())} operations)\n"
        if status != 128 + signal.SIGHUP or err != "vev: ended by SIGHUP; the trace is complete\n" + told:
            raise Failure(f"SIGHUP at the {session}: status {status}, stderr {err!r}")
        if not text.endswith(b"\n"):
            raise Failure(f"SIGHUP at the {session}: the trace is cut in the middle of a line")
    except subprocess.TimeoutExpired:
        raise Failure(f"SIGHUP at the {session}: vev did not end within {END_LIMIT} s")
    finally:
        end_run(process, server)
    print(f"SIGHUP at the {session}: status 129, one line, the trace whole")


def test_closed_trace_pipe(vev, bare_env, work, sanitized):
    """A trace into a pipe that closes (`vev --trace /dev/stdout | head -2`)
    ends the window's run as it ends a headless one: status 141, one line, the
    film finished. The SIGPIPE of a dead X connection is not taken for it (the
    runs above), nor may a closed trace pipe be taken for a write error."""
    server = start_xvfb()
    film = os.path.join(work, "pipe.gif")
    command = [vev, "--trace", "/dev/stdout", "--capture", film, "--keys", SESSIONS["display"]]
    env = dict(bare_env, DISPLAY=server.name)
    if sanitized:
        # The sanitizers' leak check at the end of this run (a film made, a
        # pipe closed) crashes on SDL's OpenGL renderer ("Tracer caught
        # signal 11", in a block of dynamic TLS it reads) and turns the
        # status into 1; it does not with the software renderer.
        env["SDL_RENDER_DRIVER"] = "software"
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        process.stdout.readline()
        process.stdout.readline()
        process.stdout.close()
        status = process.wait(timeout=END_LIMIT)
        err = process.stderr.read().decode(errors="replace")
        filmed = rf"vev: filmed {re.escape(film)} \(\d+ frames?, \d+\.\d s\)\n"
        if status != 128 + signal.SIGPIPE or not re.fullmatch(
                r"vev: ended by SIGPIPE \(a pipe it wrote to was closed\); the film holds the session up to where the pipe "
                r"closed\n" + filmed, err):
            raise Failure(f"a closed trace pipe: status {status}, stderr {err!r}")
        with open(film, "rb") as f:
            if not f.read().endswith(b";"):
                raise Failure("a closed trace pipe: the film has no trailer")
    except subprocess.TimeoutExpired:
        raise Failure(f"a closed trace pipe: vev did not end within {END_LIMIT} s")
    finally:
        end_run(process, server)
    print("a closed trace pipe under the window: status 141, one line, the film whole")


STOPS = {"SIGTERM": (signal.SIGTERM, 3, ""), "SIGHUP": (signal.SIGHUP, 128 + signal.SIGHUP, "vev: ended by SIGHUP\n")}


@pytest.mark.parametrize("name", STOPS)
def test_stop_with_a_stalled_trace_reader(vev, bare_env, work, name):
    """The window's SIGTERM closes it as a closed window does (status 3 here:
    the trace could not be written whole), SIGHUP ends it as a headless run;
    either way the trace into a stalled reader is given up, not waited for."""
    stop, expected, ended = STOPS[name]
    fifo = os.path.join(work, f"stalled-{name}")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)  # opened, never read
    server = start_xvfb()
    command = [vev, "--trace", fifo, "--keys", SESSIONS["display"]]
    process = subprocess.Popen(command, env=dict(bare_env, DISPLAY=server.name), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        # Blocked: the pipe holds bytes and vev waits for it in poll().
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and process.poll() is None:
            with open(f"/proc/{process.pid}/wchan") as f:
                if f.read().strip() == "do_sys_poll" and pipe_holds(reader):
                    break
            time.sleep(0.005)
        time.sleep(0.1)
        sent = time.monotonic()
        process.send_signal(stop)
        status = process.wait(timeout=END_LIMIT)
        took = time.monotonic() - sent
        err = process.stderr.read().decode(errors="replace")
        given_up = f"vev: --trace {fifo}: given up as the run was stopped: it took nothing more\n"
        if status != expected or err != given_up + ended:
            raise Failure(f"{name} with a stalled trace reader: status {status}, stderr {err!r}")
        if took >= 1.0:
            raise Failure(f"{name} with a stalled trace reader: vev took {took:.3f} s to end")
    except subprocess.TimeoutExpired:
        raise Failure(f"{name} with a stalled trace reader: vev did not end within {END_LIMIT} s")
    finally:
        end_run(process, server)
        os.close(reader)
    print(f"{name} with a stalled trace reader under the window: status {status} after {took:.3f} s")


def pipe_holds(reader):
    """Whether the pipe that `reader` reads holds bytes."""
    held = array.array("i", [0])
    fcntl.ioctl(reader, termios.FIONREAD, held)
    return held[0] > 0
