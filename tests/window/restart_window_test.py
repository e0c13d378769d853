"""Alt+L loads the newest saved state in the window.

It starts the program again from the newest vev-state-*.keys in the current
folder (none there: the title says so and nothing else happens) in the same
window, played as fast as it can, then live. The picture shown then is the
one shown when the state was saved, and the run's --record recording,
started again with the state's script, --verify's and holds the keys of the
session as it stands.

Run by CTest (window_restart); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/restart_window_test.py --vev build/src/vev
"""

import re
import subprocess
import time

from vevtest import Failure
from vevtest.display import TYPED_CUBE_AND_MOVES as TYPED, Window
from vevtest.pictures import differences, read_png

QUIT = [("type", "q"), ("type", "11"), ("key", "Return"), ("key", "space"), ("key", "space")]


def wait_title(window, prefix, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        title = window.window.get_wm_name() or ""
        if title.startswith(prefix):
            return title
        time.sleep(0.02)
    raise Failure(f"the title never began {prefix!r} (it is {window.window.get_wm_name()!r})")


def same_picture(first, second, what):
    count, place = differences(first, second)
    if count:
        raise Failure(f"{what}: the pictures differ in {count} pixels, the first at {place}")


def settled(window):
    time.sleep(0.5)
    return window.grab()


def keys_of(script):
    return re.sub(r"\{(wait|clock|shot|check|mark|at|#)[^}]*\}", "", script)


def verify(vev, folder, name):
    verified = subprocess.run([vev, "--verify", name], cwd=folder, capture_output=True, text=True, timeout=60)
    if verified.returncode != 0 or "checks hold" not in verified.stdout:
        raise Failure(f"--verify {name}: status {verified.returncode}, {verified.stdout}{verified.stderr}")


def finish(window):
    status = window.wait_end(10)
    err = window.process.stderr.read().decode()
    if status != 0:
        raise Failure(f"the window's run ended with status {status}: {err.strip()!r}")
    return err


def test_alt_l_loads_the_newest_state_and_goes_on_live(vev, env, server, tmp_path):
    window = Window([vev, "--record", "run.keys"], env, server.name, str(tmp_path))
    try:
        time.sleep(0.3)
        window.press([("key", "alt+l")])
        wait_title(window, "Vev - no state to load in this folder", 10)
        for actions, pause in TYPED:
            window.press(actions)
            time.sleep(pause)
        window.press([("key", "alt+s")])
        wait_title(window, "Vev - state saved as vev-state-", 10)
        saved = settled(window)
        window.press([("key", "KP_8"), ("key", "KP_8")])
        moved = settled(window)
        window.press([("key", "alt+l")])
        wait_title(window, "Vev - state vev-state-", 10)
        loaded = settled(window)
        window.press([("key", "KP_2")])
        time.sleep(0.5)
        window.press(QUIT)
        err = finish(window)
    finally:
        window.stop()
    if not differences(saved, moved)[0]:
        raise Failure("the moves after the save changed nothing on the screen")
    same_picture(saved, loaded, "the state loaded and the window at its save")
    if "vev: no state to load" not in err:
        raise Failure(f"standard error does not say there was no state: {err!r}")
    recorded = (tmp_path / "run.keys").read_text()
    if keys_of(recorded) != "3\n10\n4\n1\nn\n8\n 4662q11\n  ":
        raise Failure(f"the recording holds the keys {keys_of(recorded)!r}")
    verify(vev, tmp_path, "run.keys")
