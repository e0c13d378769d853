"""A recording that keeps time replays in the window in its own time.

The README's example recording is given times ({at}): its first move at
1 s, its exit at 3 s. In the window it then takes at least its 3 s; a gap of
a minute before the exit plays in the idle limit (2 s, or --idle-limit's,
which cuts every longer gap);
headless the same script runs as fast as ever. Pause holds a replay (the
title says so, the picture stands, the run takes that much longer), and
Alt+Up and Alt+Down change its speed, said in the title.

Run by CTest (window_replay_time); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/replay_time_test.py --vev build/src/vev
"""

import os
import subprocess
import time

from vevtest import Failure
from vevtest.display import Window
from vevtest.pictures import differences

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "docs", "examples", "cube-session.keys")


def timed(exit_at):
    """The example (which ends in the display loop) with its first move at
    1 s and then the exit at `exit_at`."""
    with open(EXAMPLE) as f:
        example = f.read()
    move = example.index("}4{wait") + 1
    return "{at 0.00}" + example[:move] + "{at 1.00}" + example[move:] + f"{{at {exit_at}}}q11\n  "


def wait_title(window, prefix, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        title = window.window.get_wm_name() or ""
        if title.startswith(prefix):
            return title
        if window.process.poll() is not None:
            raise Failure(f"vev ended with status {window.process.returncode} before the title said {prefix!r}")
        time.sleep(0.02)
    raise Failure(f"the title never began {prefix!r} (it is {window.window.get_wm_name()!r})")


def replay(vev, env, tmp_path, script, *extra):
    """Seconds the window's replay took, from its start to its end."""
    (tmp_path / "timed.keys").write_text(script)
    started = time.monotonic()
    run = subprocess.run([vev, "--keys-file", "timed.keys", *extra], env=env, cwd=tmp_path,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    took = time.monotonic() - started
    if run.returncode != 0:
        raise Failure(f"the replay ended with status {run.returncode}: {run.stderr.strip()}")
    return took


def test_a_timed_recording_plays_in_its_time_with_an_idle_limit(vev, env, server, tmp_path):
    took = replay(vev, env, tmp_path, timed("3.00"))
    if not 3.0 <= took < 40:
        raise Failure(f"a replay of 3 s took {took:.2f} s")
    print(f"  the 3 s recording replayed in {took:.2f} s")
    took = replay(vev, env, tmp_path, timed("60.00"))
    if not 3.0 <= took < 40:
        raise Failure(f"a replay of 60 s, its 59 s of nothing cut to 2, took {took:.2f} s")
    # Each of its two gaps, of 1 s and 59 s, is cut to a quarter of a second.
    took = replay(vev, env, tmp_path, timed("60.00"), "--idle-limit", "0.25")
    if not 0.5 <= took < 40:
        raise Failure(f"with --idle-limit 0.25 the replay took {took:.2f} s")
    started = time.monotonic()
    headless = subprocess.run([vev, "--headless", "--keys-file", "timed.keys"], cwd=tmp_path, capture_output=True,
                              text=True, timeout=60)
    if headless.returncode != 0:
        raise Failure(f"headless: status {headless.returncode}: {headless.stderr.strip()}")
    if time.monotonic() - started >= 30:
        raise Failure("headless the recording's time was waited for")


def test_pause_holds_the_replay_and_alt_up_and_down_change_its_speed(vev, env, server, tmp_path):
    (tmp_path / "timed.keys").write_text(timed("4.00"))
    window = Window([vev, "--keys-file", "timed.keys"], env, server.name, str(tmp_path))
    try:
        window.press([("key", "alt+Up")])
        wait_title(window, "Vev - replay speed 2x", 5)
        window.press([("key", "alt+Down"), ("key", "alt+Down")])
        wait_title(window, "Vev - replay speed 1/2x", 5)
        window.press([("key", "alt+Up")])
        wait_title(window, "Vev - replay speed 1x", 5)
        window.press([("key", "Pause")])
        wait_title(window, "Vev - paused", 5)
        paused = time.monotonic()
        held = window.grab()
        time.sleep(1.0)
        if differences(held, window.grab())[0] != 0:
            raise Failure("the picture changed while paused")
        time.sleep(max(0.0, 4.5 - (time.monotonic() - window.started)))
        if window.process.poll() is not None:
            raise Failure("the replay ended while paused")
        window.press([("key", "Pause")])
        wait_title(window, "Vev - going on", 5)
        held_for = time.monotonic() - paused
        status = window.wait_end(30)
        took = time.monotonic() - window.started
        err = window.process.stderr.read().decode()
    finally:
        window.stop()
    if status != 0:
        raise Failure(f"the replay ended with status {status}: {err.strip()!r}")
    for said in ("vev: replay speed 2x\n", "vev: replay speed 1/2x\n", "vev: paused\n", "vev: going on\n"):
        if said not in err:
            raise Failure(f"vev did not say {said!r}: {err!r}")
    if took < 4.0 + held_for - 1.0:
        raise Failure(f"paused for {held_for:.2f} s, a replay of 4 s took only {took:.2f} s")
