"""--seek in the window goes to the moment and goes on live from there.

The README's example recording, with a mark among its moves, is opened in
the window with --seek mark:m and --record: the window must come to show the
picture the headless --seek writes, then take keys typed live (the display
loop goes on, idle, so the picture may move on within a pass). The
recording of that run is the script up to the mark followed by the keys
typed, and --verify holds it: nothing of the script after the mark played.

Run by CTest (window_seek); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/seek_window_test.py --vev build/src/vev
"""

import os
import re
import subprocess
import time

from vevtest import Failure
from vevtest.display import Window
from vevtest.pictures import bars_black, differences, reference, sample

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "docs", "examples", "cube-session.keys")
TYPED = [("type", "q"), ("type", "11"), ("key", "Return"), ("key", "space"), ("key", "space")]


def keys_of(script):
    return re.sub(r"\{(wait|clock|shot|check|mark|at|#)[^}]*\}", "", script)


def shows(window, expected, masked, seconds):
    deadline = time.monotonic() + seconds
    while True:
        grabbed = window.grab()
        count, first = differences(expected, sample(grabbed, expected.width, expected.height), masked)
        if count == 0 and bars_black(grabbed):
            return
        if window.process.poll() is not None:
            raise Failure(f"vev ended with status {window.process.returncode} before it showed the moment")
        if time.monotonic() > deadline:
            raise Failure(f"the window never showed the headless --seek picture ({count} pixels differ)")
        time.sleep(0.05)


def test_seek_in_the_window_goes_on_live(vev, env, server, tmp_path):
    with open(EXAMPLE) as f:
        example = f.read()
    move = example.index("}6{wait") + 1
    marked = example[:move] + "{mark m}" + example[move:]
    (tmp_path / "marked.keys").write_text(marked)
    headless = subprocess.run([vev, "--headless", "--quiet", "--keys-file", "marked.keys", "--seek", "mark:m",
                               "--snapshots", "headless"], cwd=tmp_path, capture_output=True, text=True, timeout=60)
    if headless.returncode != 0:
        raise Failure(f"the headless seek: status {headless.returncode}: {headless.stderr.strip()}")
    expected, masked = reference(str(tmp_path / "headless"), "seek")

    window = Window([vev, "--keys-file", "marked.keys", "--seek", "mark:m", "--record", "live.keys"], env,
                    server.name, str(tmp_path))
    try:
        shows(window, expected, masked, 30)
        window.press(TYPED)
        status = window.wait_end(10)
        err = window.process.stderr.read().decode()
    finally:
        window.stop()
    if status != 0:
        raise Failure(f"the window's run ended with status {status}: {err.strip()!r}")
    recorded = (tmp_path / "live.keys").read_text()
    wanted = keys_of(marked[:marked.index("{mark m}")]) + "q11\n  "
    if keys_of(recorded) != wanted:
        raise Failure(f"the recording's keys are {keys_of(recorded)!r}, not {wanted!r}")
    verified = subprocess.run([vev, "--verify", "live.keys"], cwd=tmp_path, capture_output=True, text=True,
                              timeout=60)
    if verified.returncode != 0:
        raise Failure(f"the recording of the seek does not verify: {verified.stdout}{verified.stderr}")
