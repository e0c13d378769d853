"""A replay in the window that no longer shows what was recorded stops there.

The README's example recording with one move changed (a 6 made a 4) replays
in the window: at the first check after that key the script stops, the title
names the check's line and column (those the headless replay names), the
picture stays as replayed until a key, and the run's status is 4.

Run by CTest (window_replay_check); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/replay_check_test.py --vev build/src/vev
"""

import os
import re
import subprocess
import time

from vevtest import Failure
from vevtest.display import Window
from vevtest.pictures import differences

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "docs", "examples", "cube-session.keys")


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


def test_a_changed_move_stops_the_window_replay_at_the_next_check(vev, env, server, tmp_path):
    with open(EXAMPLE, "rb") as f:
        example = f.read()
    move = example.index(b"}6{wait") + 1
    changed = tmp_path / "changed.keys"
    changed.write_bytes(example[:move] + b"4" + example[move + 1:])

    headless = subprocess.run([vev, "--headless", "--keys-file", str(changed)], capture_output=True, text=True,
                              timeout=60)
    found = re.search(r": (line (\d+), column (\d+) \(character \d+\): .* the pixels differ)$", headless.stderr.strip())
    if headless.returncode != 4 or not found:
        raise Failure(f"the headless replay: status {headless.returncode}, {headless.stderr!r}")
    line, column = found.group(2), found.group(3)

    window = Window([vev, "--keys-file", str(changed), "--speed", "20000"], env, server.name, str(tmp_path))
    try:
        wait_title(window, f"Vev - the replay stopped at line {line}, column {column}: ", 30)
        held = window.grab()
        time.sleep(0.5)
        if differences(held, window.grab())[0] != 0:
            raise Failure("the picture changed while the stopped replay waited for a key")
        window.press([("key", "space")])
        time.sleep(0.3)
        window.close_request()
        status = window.wait_end(10)
        err = window.process.stderr.read().decode()
    finally:
        window.stop()
    if status != 4:
        raise Failure(f"the window's run ended with status {status}, not 4: {err.strip()!r}")
    if f"vev: the replay stopped: {found.group(1)}\n" not in err:
        raise Failure(f"the window said {err!r}, the headless replay {found.group(1)!r}")
