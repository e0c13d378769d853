"""--seek goes to the moment a {shot} at that place shows, byte for byte.

Each case is a session with "{shot here}" at some place. The straight run
writes here.png and here.txt; the same session without that shot, run with
--seek to the place (as a count of keyboard reads, and as a mark put there),
must write seek.png and seek.txt with the same bytes. The places: the idle
display loop deep inside a long wait (which the seek passes through the
fast-forward), after moves, a textured face, the point editor, the start,
and recordings made in the window with their clocks and checks; and times
of a recording that keeps them.

Run by CTest (seek); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/session/seek_test.py --vev build/src/vev
"""

import filecmp
import os
import re
import subprocess

import pytest

from vevtest import Failure
from vevtest.runner import CUBE, DISPLAY, END, KEPT, TEXTURED


SHOT = "{shot here}"


def kept(name, old, new):
    with open(os.path.join(KEPT, name)) as f:
        text = f.read()
    if old not in text:
        raise AssertionError(f"{name} lacks {old!r}")
    return text.replace(old, new, 1)


CASES = {
    "the start": SHOT + CUBE + DISPLAY + "{wait 10}" + END,
    "the idle display loop inside a long wait": CUBE + DISPLAY + "{wait 2500000}" + SHOT + "{wait 1000000}" + END,
    "after moves": CUBE + DISPLAY + "{wait 900}4{wait 1000}6{wait 700}8" + SHOT + "{wait 5000}-{wait 20}" + END,
    "a textured face": TEXTURED + "{wait 40000}" + SHOT + "{wait 3000}" + END,
    "the point editor (a recording)": kept("window-point-editor.keys", "666622", "6666" + SHOT + "22"),
    "the display loop in a recording's wait": kept("window-cube-display.keys", "{wait 426}",
                                                   "{wait 200}" + SHOT + "{wait 226}"),
    "a recording's clock at the moment": kept("window-cube-display.keys", "{clock 04:25:01.33}",
                                              "{clock 04:25:01.33}" + SHOT),
}

ITEM = re.compile(r"\{\{|\{([^}]*)\}|\r\n|.", re.S)


def reads_before(script, place):
    """The keyboard reads the script plays before the character `place`."""
    reads = 0
    for match in ITEM.finditer(script[:place]):
        body = match.group(1)
        if body is None:
            reads += 1
        elif body.startswith("wait "):
            reads += int(body[5:])
        elif not re.match(r"(shot|clock|check|mark) |#", body):
            reads += 1  # a named key
    return reads


def run(vev, folder, keys, *extra):
    os.makedirs(folder)
    done = subprocess.run([vev, "--headless", "--clock", "12:34:56.00", "--quiet", "--keys", keys, *extra],
                          cwd=folder, capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        raise Failure(f"{' '.join(extra) or 'the straight run'} ended with status {done.returncode}: "
                      f"{done.stderr.strip()}")
    return sorted(os.listdir(folder))


def same(a, b):
    return filecmp.cmp(a, b, shallow=False)


@pytest.mark.parametrize("name", CASES.keys())
def test_seek_shows_what_a_shot_there_shows(vev, tmp_path, name):
    script = CASES[name]
    place = script.index(SHOT)
    without = script.replace(SHOT, "", 1)
    run(vev, str(tmp_path / "straight"), script)
    seeks = {"reads": (without, str(reads_before(script, place))),
             "mark": (script.replace(SHOT, "{mark here}", 1), "mark:here")}
    for how, (keys, point) in seeks.items():
        written = run(vev, str(tmp_path / how), keys, "--seek", point)
        if written != ["seek.png", "seek.txt"]:
            raise Failure(f"{name}: --seek {point} wrote {written}, not the snapshot seek alone")
        for extension in ("png", "txt"):
            if not same(tmp_path / "straight" / f"here.{extension}", tmp_path / how / f"seek.{extension}"):
                raise Failure(f"{name}: --seek {point} gives another seek.{extension} than the shot there")


# A recording made in real time: the moment at a time is the one just
# before the first key that came later.
TIMED = ("{at 0.00}" + CUBE + DISPLAY + "{wait 3000}{at 5.00}4{wait 1000}{at 9.00}6{wait 500}{at 9.50}8"
         "{wait 20}{at 12.00}" + END)


@pytest.mark.parametrize("point, before", [("7s", "{at 9.00}"), ("0:09", "{at 9.50}"), ("9.75s", "{at 12.00}")])
def test_seek_to_a_time_shows_what_a_shot_before_the_next_key_shows(vev, tmp_path, point, before):
    run(vev, str(tmp_path / "straight"), TIMED.replace(before, SHOT + before, 1))
    written = run(vev, str(tmp_path / "seek"), TIMED, "--seek", point)
    if written != ["seek.png", "seek.txt"]:
        raise Failure(f"--seek {point} wrote {written}")
    for extension in ("png", "txt"):
        if not same(tmp_path / "straight" / f"here.{extension}", tmp_path / "seek" / f"seek.{extension}"):
            raise Failure(f"--seek {point} gives another seek.{extension} than a shot before {before}")


def test_seek_into_snapshots_folder_and_refusals(vev, tmp_path):
    """--snapshots takes the seek (and final, as ever); a point that is not
    there is refused with one line and status 2; a moment after the
    program's end is said, not passed over."""
    keys = CUBE + DISPLAY + "{wait 50}{mark m}" + END
    done = subprocess.run([vev, "--headless", "--quiet", "--keys", keys, "--seek", "mark:m", "--snapshots", "out"],
                          cwd=tmp_path, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert sorted(os.listdir(tmp_path / "out")) == ["final.png", "final.txt", "seek.png", "seek.txt"]
    total = reads_before(keys, len(keys))
    refused = {
        str(total + 1): f"past the session's end: it plays {total} keyboard reads",
        "mark:n": "the session has no mark n; its marks are m",
        "1:30": "the session keeps no time of its keys",
        "soon": "expected mark:NAME, a count of keyboard reads",
    }
    for point, said in refused.items():
        done = subprocess.run([vev, "--headless", "--keys", keys, "--seek", point], cwd=tmp_path,
                              capture_output=True, text=True, timeout=60)
        assert done.returncode == 2 and f"vev: --seek {point}: {said}" in done.stderr, (point, done.stderr)
    # The last key ends the program: it never reads the keyboard again.
    done = subprocess.run([vev, "--headless", "--keys", keys, "--seek", str(total)], cwd=tmp_path,
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 3 and "the program ended before that moment's keyboard read" in done.stderr, \
        done.stderr
