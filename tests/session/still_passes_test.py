"""A still scene's passes skipped give every output the straight run gives.

Each session runs headless twice, once as it is and once with --every-poll,
which runs every pass: their snapshots, traces, films, recordings and what a
listener hears must be the same bytes. Sessions whose display loop flickers
(two figures drawn over each other in different colours) are run with and
without the outputs that need the picture to stand still through a skipped
pass, so that both ways of skipping are compared. A wait of billions of polls
at a still scene must end at all: run straight it would take an hour.
Marks ({mark NAME}) and times ({at S.CC}) are compared the same way: a
session with them before its waits and shots gives the bytes the session
without them gives.

Run by CTest (still_passes); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/session/still_passes_test.py --vev build/src/vev
"""

import filecmp
import os
import subprocess

import pytest

from vevtest import Failure
from vevtest.runner import CUBE, DISPLAY, END, KEPT, TEXTURED


# Two figures in the same place, each in random colours: the picture changes
# from poll to poll, though each pass ends where it began.
FLICKER = ("3{enter}10{enter}4{enter}1{enter}n{enter}4{enter}2{enter}n{enter}"
           "1{enter}1{enter}1{enter}2{enter}")

SESSIONS = {
    "the idle display loop": CUBE + DISPLAY + "{wait 300000}{shot idle}{wait 12345}" + END,
    "moves between long waits": CUBE + DISPLAY + "{wait 90000}4{wait 100000}{shot moved}6{wait 70001}"
                                "x{wait 5}8{wait 120000}{shot back}" + END,
    "a shot in the middle of a pass": CUBE + DISPLAY + "{wait 200003}{shot a}{wait 1}{shot b}{wait 7}{shot c}"
                                      "{wait 99999}" + END,
    "a textured face": TEXTURED + "{wait 400000}{shot face}4{wait 300000}{shot again}" + END,
    "several objects in random colours": FLICKER + DISPLAY + "{wait 250000}{shot flicker}6{wait 80001}" + END,
}
# The kept recordings: every part of the program, and their checks compared.
SESSIONS.update({f"kept {name[:-5]}": None for name in sorted(os.listdir(KEPT)) if name.endswith(".keys")})

ALL_OUTPUTS = ["--snapshots", "shots", "--trace", "trace.txt", "--capture", "film.gif",
               "--record", "run.keys", "--announce", "heard.txt"]
# Without the outputs that need a still picture: a flickering pass is skipped too.
UNWATCHED_OUTPUTS = ["--snapshots", "shots", "--trace", "trace.txt"]


def keys_of(name, session):
    if session is None:
        return ["--keys-file", os.path.join(KEPT, name[len("kept "):] + ".keys")]
    return ["--keys", session]


def run(vev, folder, keys, outputs, *extra):
    os.makedirs(folder)
    done = subprocess.run([vev, "--headless", "--clock", "12:34:56.00", "--quiet", *keys, *outputs, *extra],
                          cwd=folder, capture_output=True, text=True, timeout=600)
    return done.returncode, done.stderr


def recording_lines(path):
    """The recording without its heading, which names the time it was made."""
    with open(path) as f:
        return [line for line in f.read().split("\n") if "recorded this session" not in line]


def differences(skipped, straight):
    found = []
    compared = filecmp.dircmp(skipped, straight)
    found += [f"only in one run: {name}" for name in compared.left_only + compared.right_only]
    for name in compared.common_files:
        a, b = os.path.join(skipped, name), os.path.join(straight, name)
        same = recording_lines(a) == recording_lines(b) if name.endswith(".keys") else \
            filecmp.cmp(a, b, shallow=False)
        if not same:
            found.append(f"{name} differs")
    for name in compared.common_dirs:
        found += [f"{name}/{difference}" for difference in
                  differences(os.path.join(skipped, name), os.path.join(straight, name))]
    return found


@pytest.mark.parametrize("outputs", [ALL_OUTPUTS, UNWATCHED_OUTPUTS], ids=["all outputs", "no film, recording or listener"])
@pytest.mark.parametrize("name", SESSIONS.keys())
def test_skipped_passes_give_what_every_pass_gives(vev, tmp_path, name, outputs):
    keys = keys_of(name, SESSIONS[name])
    skipped = run(vev, str(tmp_path / "skipped"), keys, outputs)
    straight = run(vev, str(tmp_path / "straight"), keys, outputs, "--every-poll")
    if straight[0] not in (0, 1):  # a run, ended by the program or by its stopping error
        raise Failure(f"{name}: the straight run ended with status {straight[0]}: {straight[1]}")
    if skipped != straight:
        raise Failure(f"{name}: status and messages {skipped} skipping, {straight} with every poll")
    found = differences(str(tmp_path / "skipped"), str(tmp_path / "straight"))
    if found:
        raise Failure(f"{name}: " + "; ".join(found))


def test_a_wait_of_billions_of_polls_at_a_still_scene_ends(vev, tmp_path):
    """Two billion polls would take the straight run about an hour; each of
    the outputs that hear polls go by (but the trace, which would be a
    terabyte) stays exact for it: the recording holds the waits, and
    replays."""
    keys = ["--keys", CUBE + DISPLAY + "{wait 1000000000}{wait 1000000000}{shot late}" + END]
    status, err = run(vev, str(tmp_path / "long"), keys,
                      ["--snapshots", "shots", "--capture", "film.gif", "--record", "run.keys",
                       "--announce", "heard.txt"])
    if status != 0:
        raise Failure(f"status {status}: {err}")
    with open(tmp_path / "long" / "run.keys") as f:
        recorded = f.read()
    waited = sum(int(item.split("}")[0]) for item in recorded.split("{wait ")[1:])
    if waited < 2_000_000_000:
        raise Failure(f"the recording waits {waited} polls of the 2,000,000,000")
    verified = subprocess.run([vev, "--verify", str(tmp_path / "long" / "run.keys")], capture_output=True,
                              text=True, timeout=600)
    if verified.returncode != 0:
        raise Failure(f"the recording does not replay: {verified.stderr.strip()}")


def with_marks(text):
    """The script with a {mark} and a time ({at}) before each wait and shot,
    and both at its start and end: as a recording made in real time has
    them, but more."""
    marked = []
    for number, part in enumerate(text.split("{wait ")):
        marked.append(part if number == 0 else f"{{mark w{number}}}{{at {number}.25}}{{wait " + part)
    text = "".join(marked)
    text = text.replace("{shot ", "{mark s}{shot ")
    return "{at 0.00}{mark start}" + text + "{mark end}{at 99999.99}"


@pytest.mark.parametrize("name", SESSIONS.keys())
def test_marks_and_times_change_no_output(vev, tmp_path, name):
    """Headless, a recording's times are not waited for: the run is as fast
    as without them (a wait for each would outlast the test's timeout)."""
    session = SESSIONS[name]
    if session is None:
        with open(os.path.join(KEPT, name[len("kept "):] + ".keys")) as f:
            session = f.read()
    (tmp_path / "marked.keys").write_text(with_marks(session))
    (tmp_path / "plain.keys").write_text(session)
    marked = run(vev, str(tmp_path / "marked"), ["--keys-file", str(tmp_path / "marked.keys")], ALL_OUTPUTS)
    plain = run(vev, str(tmp_path / "plain"), ["--keys-file", str(tmp_path / "plain.keys")], ALL_OUTPUTS)
    if plain[0] not in (0, 1):
        raise Failure(f"{name}: the run without marks ended with status {plain[0]}: {plain[1]}")
    if marked != plain:
        raise Failure(f"{name}: status and messages {marked} with marks, {plain} without")
    found = differences(str(tmp_path / "marked"), str(tmp_path / "plain"))
    if found:
        raise Failure(f"{name}: " + "; ".join(found))
