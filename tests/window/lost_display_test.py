#!/usr/bin/python3
"""The window when its X server goes away (the session ends, the server crashes).

Runs vev's window on a fresh virtual X display, kills the server at a random
point (from a fixed seed) while the window waits at a prompt or steps the
display loop, and checks that vev ends by itself within a few seconds with
status 3 ("the run failed outside the program"), one line on standard error,
and its trace whole. The X library's default would end it with status 1 from
inside SDL, and SDL's teardown would wait for ever on the dead connection;
a version that gets it right three runs in four is not done, so it is tried
many times. SIGHUP (the terminal closed) must end the window's run as it
ends a headless one: status 129, one line, the trace whole.

usage: lost_display_test.py VEV [--runs N]
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_window_test import SKIP, Failure, start_xvfb, xdisplay  # noqa: E402

END_LIMIT = 10.0  # seconds for vev to end after the server is gone
SESSIONS = {
    # At the first prompt: the window sleeps on its events.
    "prompt": "",
    # In the display loop: the window polls and presents all the time.
    "display": "3{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait 1000000000}",
}


def reachable_xvfb():
    """A fresh server that takes connections. Its socket can take a moment to
    answer on a busy machine, so each server is given a few seconds (the
    shared start_xvfb tries it once)."""
    for _ in range(5):
        server, display_name = start_xvfb()
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            try:
                xdisplay.Display(display_name).close()
                return server, display_name
            except Exception:
                time.sleep(0.02)
        server.kill()
        server.wait()
    raise Failure("no Xvfb server took connections")


def start_run(vev, env, work, session):
    """A fresh Xvfb and vev on it with a trace; returns once the trace file is
    made (the window is up and the run has started) or vev gave up."""
    server, display_name = reachable_xvfb()
    trace = os.path.join(work, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    command = [vev, "--trace", trace] + (["--keys", SESSIONS[session]] if SESSIONS[session] else [])
    process = subprocess.Popen(command, env=dict(env, DISPLAY=display_name), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 20
    while not os.path.exists(trace) and time.monotonic() < deadline and process.poll() is None:
        time.sleep(0.005)
    return server, process, trace


def one_run(vev, env, work, session, delay):
    server, process, trace = start_run(vev, env, work, session)
    try:
        if not os.path.exists(trace):
            raise Failure(f"{session}: the run did not start (status {process.poll()}): "
                          f"{process.stderr.read().decode(errors='replace').strip()}")
        time.sleep(delay)
        server.kill()
        server.wait()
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
        if len(lines) != 1 or "X server" not in lines[0]:
            raise Failure(f"{what}: expected one line naming the X server, got {lines}")
        if not text or not text.endswith(b"\n"):
            raise Failure(f"{what}: the trace is cut in the middle of a line")
        return took, lines[0]
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        if server.poll() is None:
            server.kill()
            server.wait()


def hangup_run(vev, env, work, session):
    """SIGHUP (the terminal closed) ends the window's run as it ends a headless one."""
    server, process, trace = start_run(vev, env, work, session)
    try:
        time.sleep(0.2)
        process.send_signal(signal.SIGHUP)
        status = process.wait(timeout=END_LIMIT)
        err = process.stderr.read().decode(errors="replace")
        with open(trace, "rb") as f:
            text = f.read()
        if status != 128 + signal.SIGHUP or err != "vev: ended by SIGHUP; the trace and snapshots are complete\n":
            raise Failure(f"SIGHUP at the {session}: status {status}, stderr {err!r}")
        if not text.endswith(b"\n"):
            raise Failure(f"SIGHUP at the {session}: the trace is cut in the middle of a line")
    except subprocess.TimeoutExpired:
        raise Failure(f"SIGHUP at the {session}: vev did not end within {END_LIMIT} s")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        server.kill()
        server.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vev")
    parser.add_argument("--runs", type=int, default=24)
    args = parser.parse_args()
    vev = os.path.abspath(args.vev)
    if not shutil.which("Xvfb") or xdisplay is None:
        print("missing: Xvfb or python3-xlib (scripts/debian-packages.txt lists them)")
        return 1 if os.environ.get("CI") else SKIP

    env = dict(os.environ, SDL_RENDER_DRIVER="software")
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                 f"suppressions={suppressions}", "print_suppressions=0"]))
    chooser = random.Random(20261223)
    slowest = 0.0
    try:
        with tempfile.TemporaryDirectory() as work:
            for run in range(args.runs):
                session = "prompt" if run % 2 == 0 else "display"
                took, line = one_run(vev, env, work, session, chooser.uniform(0.0, 0.5))
                slowest = max(slowest, took)
            for session in SESSIONS:
                hangup_run(vev, env, work, session)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    print(f"{args.runs} runs: status 3 and the trace whole every time, ended at most {slowest:.3f} s "
          f"after the server; \"{line}\"")
    print("SIGHUP at the prompt and in the display loop: status 129, one line, the trace whole")
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
