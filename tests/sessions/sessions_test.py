"""The recordings kept from every version replay to every check they carry.

tests/sessions/VERSION/ holds recordings made by that version of vev in the
window, headless and on the page (a link from its Share button, in a .link
file), each with its checks. vev --verify replays each: the first check that
does not hold fails the test, naming the file and where it stopped. The
folder is only ever added to: a change that makes an old recording fail is a
change of behaviour, to be named as one.

Run by CTest (kept_sessions); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/sessions/sessions_test.py --vev build/src/vev
"""

import os
import re
import subprocess

import pytest

from vevtest import Failure

HERE = os.path.dirname(os.path.abspath(__file__))


def kept():
    found = []
    for version in sorted(os.listdir(HERE)):
        folder = os.path.join(HERE, version)
        if os.path.isdir(folder) and not version.startswith(("_", ".")):
            found += [os.path.join(version, name) for name in sorted(os.listdir(folder))
                      if name.endswith((".keys", ".link"))]
    return found


def test_each_version_keeps_window_headless_and_page_recordings():
    versions = {}
    for name in kept():
        version, file = name.split(os.sep)
        versions.setdefault(version, set()).add(file.split("-")[0])
    if not versions:
        raise Failure(f"no recordings kept in {HERE}")
    for version, made in versions.items():
        if not {"window", "headless", "page"} <= made:
            raise Failure(f"the recordings of {version} come from {sorted(made)} only")


@pytest.mark.parametrize("name", kept())
def test_kept_recording_replays_to_every_check(vev, name):
    path = os.path.join(HERE, name)
    if name.endswith(".link"):
        with open(path) as f:
            target = f.read().strip()
    else:
        target = path
    run = subprocess.run([vev, "--verify", target], capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        raise Failure(f"{name} no longer replays as recorded (status {run.returncode}): {run.stderr.strip()}")
    if not re.fullmatch(r"vev: --verify .*: all [0-9]+ checks? holds?\n", run.stdout):
        raise Failure(f"{name}: {run.stdout.strip()!r}; a kept recording must carry checks")
