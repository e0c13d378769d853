"""Alt+S saves the window's session so far as a state that replays to it.

A session typed into the window (a cube, the display loop, two moves) is
saved with Alt+S: the title and standard error name the file
vev-state-YYYYMMDD-HHMMSS.keys in the current folder, --verify holds it (its
last check is of the moment it was saved), and a headless run of it ends on
the picture the window showed then; keys typed after the save are not in it.

Run by CTest (window_save_state); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/save_state_test.py --vev build/src/vev
"""

import os
import re
import subprocess
import time

from vevtest import Failure
from vevtest.display import TYPED_CUBE_AND_MOVES as TYPED, Window
from vevtest.pictures import differences, read_png, sample



def wait_title(window, prefix, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        title = window.window.get_wm_name() or ""
        if title.startswith(prefix):
            return title
        time.sleep(0.02)
    raise Failure(f"the title never began {prefix!r} (it is {window.window.get_wm_name()!r})")


def test_alt_s_saves_a_state_that_verifies_and_replays_to_the_moment(vev, env, server, tmp_path):
    window = Window([vev], env, server.name, str(tmp_path))
    try:
        time.sleep(0.3)
        for actions, pause in TYPED:
            window.press(actions)
            time.sleep(pause)
        window.press([("key", "alt+s")])
        title = wait_title(window, "Vev - state saved as vev-state-", 10)
        shown = window.grab()
        window.press([("key", "KP_8"), ("type", "q"), ("type", "11"), ("key", "Return"), ("key", "space"),
                      ("key", "space")])
        status = window.wait_end(10)
        err = window.process.stderr.read().decode()
    finally:
        window.stop()
    if status != 0:
        raise Failure(f"the window's run ended with status {status}: {err.strip()!r}")
    states = sorted(name for name in os.listdir(tmp_path) if name.startswith("vev-state-"))
    if len(states) != 1 or not re.fullmatch(r"vev-state-\d{8}-\d{6}\.keys", states[0]):
        raise Failure(f"expected one state file, found {states}")
    if not title.endswith(states[0]) or f"vev: state saved as {tmp_path / states[0]}\n" not in err:
        raise Failure(f"the title {title!r} and {err!r} do not name {states[0]}")
    state = (tmp_path / states[0]).read_text()
    keys = re.sub(r"\{(wait|clock|shot|check|mark|at|#)[^}]*\}", "", state)
    if keys != "3\n10\n4\n1\nn\n8\n 466":
        raise Failure(f"the state holds the keys {keys!r}")
    verified = subprocess.run([vev, "--verify", states[0]], cwd=tmp_path, capture_output=True, text=True,
                              timeout=60)
    if verified.returncode != 0 or "checks hold" not in verified.stdout:
        raise Failure(f"--verify of the state: status {verified.returncode}, {verified.stdout}{verified.stderr}")
    replayed = subprocess.run([vev, "--headless", "--quiet", "--keys-file", states[0], "--snapshots", "replay"],
                              cwd=tmp_path, capture_output=True, text=True, timeout=60)
    if replayed.returncode != 0:
        raise Failure(f"the state's headless run: status {replayed.returncode}: {replayed.stderr.strip()}")
    expected = read_png(str(tmp_path / "replay" / "final.png"))
    count, first = differences(expected, sample(shown, expected.width, expected.height))
    if count:
        raise Failure(f"the state's end and the window at the save differ in {count} pixels, the first at {first}")
