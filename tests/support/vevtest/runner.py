"""Runs of the native vev, mostly headless, whose pictures and files the
other platforms are held to."""

import os
import re
import subprocess
import time

from . import Failure

CLOCK = "12:00:00.00"  # the clock the reference runs start at, so that their pictures repeat

# What the sessions of the tests are made of: three objects of ten lines and
# a rectangle figure, or a textured face shown; the display loop entered;
# the loop left and the run ended.
CUBE = "3{enter}10{enter}4{enter}1{enter}n{enter}"
TEXTURED = "3{enter}10{enter}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}"
DISPLAY = "8{enter} "
END = "q11{enter}  "
# The recordings kept from version 1.0 (tests/sessions).
KEPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sessions", "1.0")


def run_vev(vev, args, what="vev", timeout=60, **options):
    """vev with `args`, which must end with status 0; its CompletedProcess
    (text unless `text=False` is given)."""
    options.setdefault("text", True)
    run = subprocess.run([vev, *args], capture_output=True, timeout=timeout, **options)
    if run.returncode != 0:
        errors = run.stderr if options["text"] else run.stderr.decode(errors="replace")
        raise Failure(f"{what} failed ({run.returncode}): {errors.strip()}")
    return run


def headless_shots(vev, steps, ending, directory, clock=CLOCK, timeout=60):
    """The headless snapshots of a session into `directory`: `steps` are
    (keys, name) pairs, each step's keys (a key script) followed by the
    snapshot NAME; `ending` the keys that end the run."""
    script = "".join(keys + "{shot %s}" % name for keys, name in steps) + ending
    run_vev(vev, ["--headless", "--keys", script, "--snapshots", directory, "--clock", clock],
            what="headless run", timeout=timeout)


# An option line of vev --help: "  -h,--help ...", "  --keys SCRIPT Excludes: ...",
# "  --snapshots DIR=. ...". A value's name is in capitals, perhaps with an
# extension (FILE.gif); "Excludes:" and the like are not values.
HELP_OPTION = re.compile(r"^  (?:(-[a-zA-Z]),)?(--[a-z][a-z0-9-]*)(?: ([A-Z][A-Z0-9_:]*(?:\.[A-Za-z0-9]+)?)(?=[ =]|$))?")


def help_options(vev):
    """The options vev --help lists, each with the name of its value (None for a flag or a short name)."""
    text = subprocess.run([vev, "--help"], capture_output=True, text=True, check=True, timeout=30).stdout
    options = {}
    for line in text.splitlines():
        match = HELP_OPTION.match(line)
        if match:
            short, name, value = match.groups()
            options[name] = value
            if short:
                options[short] = None
    return options


def display_loop_script(steps, counts="2"):
    """Keys that make a cube, step the display loop `steps` times and end the
    run (the first count of objects `counts`)."""
    return "%s{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait %d}q11{enter}  " % (counts, steps)


def paced_run(vev, env, steps, speed, headless=False):
    """Seconds of wall time that `steps` display-loop steps under --speed take, and the run."""
    start = time.monotonic()
    run = subprocess.run([vev, *(["--headless"] if headless else []), "--speed", str(speed),
                          "--keys", display_loop_script(steps)],
                         env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    return time.monotonic() - start, run
