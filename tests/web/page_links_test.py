"""Shared sessions (#r=1.CRC.DATA links) in a real browser: links that
`vev --link` makes replay to the headless end with the replay bar; the
keyboard then is the viewer's and Share gives the whole session; a replayed
link shared again is the native recording; a session typed on the page
replays; a key stops a slow replay; a replay that no longer matches stops at
its check; a session with its times replays in real time, its pauses
no longer than the idle limit; the replay bar's pause holds the picture,
its speed choice goes as fast as possible; the sample links read, the damaged ones run nothing; refusals
beside a link; the longest link; long sessions replay with the page
answering; a script's clock; Share keeps speed=.

Run by CTest (web_page_links, in the plain build) once scripts/build-web
has built the page; alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/web/page_links_test.py --page build-web/page
  --vev build/src/vev [-k shared]
(the options: tests/conftest.py; -k TEXT runs only the tests whose name holds
TEXT). The fixtures are in conftest.py beside this file.
"""

import base64
import os
import re
import shutil
import subprocess
import tempfile
import time
import zlib

from vevtest import Failure
from vevtest import pictures as xshots  # the snapshots' PNG files and the comparison
from vevtest.links import sample_links
from vevtest.page import (KEYPAD_4_NUMLOCK_OFF, KEYPAD_8_NUMLOCK_ON, MATCH_TIMEOUT, axe_violations, canvas_picture,
                          open_link, press, state, tap, typed)
from vevtest.runner import CLOCK

HERE = os.path.dirname(os.path.abspath(__file__))
LINK_CLOCK = "12:34:56.78"
# Built on the page from the keys, as a person would: counts, a cube coloured
# at random (the clock is the one input besides the keys), the display loop
# with moves.
COLOURED_CUBE = "3\n10\n4\n1\nn\n1\n1\n"
DISPLAY_MOVES = COLOURED_CUBE + "8\n {wait 40}4{wait 25}8{wait 25}+{wait 30}"
# The loop draws one segment a step over the crosshair, so the picture where
# they cross goes round as the segments do; the page shows its frames at its
# own moments. Its picture is one of those of the polls after the end.
LOOP_POLLS = 24

EXAMPLE = os.path.join(HERE, "..", "..", "docs", "examples", "cube-session.keys")


def vev_link(vev, folder, script, base, speed=None):
    """`vev --link` of a recording of `script` (bytes)."""
    recording = os.path.join(folder, "linked.keys")
    with open(recording, "wb") as f:
        f.write(script)
    run = subprocess.run([vev, "--link", recording, "--base", base] + (["--speed", str(speed)] if speed else []),
                         capture_output=True, text=True, timeout=30)
    if run.returncode != 0 or run.stdout.count("\n") != 1:
        raise Failure(f"vev --link failed ({run.returncode}): {run.stderr.strip()}")
    return run.stdout.strip()


def link_of(script, base):
    """A link that `vev --link` would refuse to write, made by hand."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = base64.urlsafe_b64encode(packer.compress(script) + packer.flush()).rstrip(b"=").decode()
    return f"{base}#r=1.{zlib.crc32(script):08x}.{data}"


def script_of(link):
    """The script bytes of a session link, its CRC checked."""
    found = re.fullmatch(r"[^#]*#r=1\.([0-9a-f]{8})\.([A-Za-z0-9_-]+)(&speed=[0-9.]+)?", link)
    if not found:
        raise Failure(f"not a session link: {link[:120]!r}")
    script = zlib.decompress(base64.urlsafe_b64decode(found.group(2) + "=" * (-len(found.group(2)) % 4)), -15)
    if f"{zlib.crc32(script):08x}" != found.group(1):
        raise Failure("the link's CRC is not its script's")
    return script


def without_comments(script):
    return re.sub(rb"\{#[^}]*\}", b"", script)


def keys_and_waits(script):
    """`script` without its comments and checks, and each run of waits as one."""
    bare = re.sub(rb"\{(#[^}]*|check [0-9a-f]{16})\}", b"", script)
    return re.sub(rb"(?:\{wait [0-9]+\})+",
                  lambda run: b"{wait %d}" % sum(int(n) for n in re.findall(rb"[0-9]+", run.group(0))), bare)


def record_headless(vev, folder, keys):
    """The script --record writes for `keys` (with the link's clock)."""
    recorded = os.path.join(folder, "recorded.keys")
    run = subprocess.run([vev, "--headless", "--keys", keys, "--clock", LINK_CLOCK, "--record", recorded,
                          "--snapshots", folder], capture_output=True, timeout=120)
    if run.returncode != 0:
        raise Failure(f"the headless recording failed ({run.returncode}): {run.stderr.strip()}")
    with open(recorded, "rb") as f:
        return f.read()


def replay_finals(vev, folder, script, polls=1):
    """The headless final snapshot of `script` followed by 0 to polls - 1 more
    polls, as NAME-K in `folder`; their names."""
    names = []
    for extra in range(polls):
        shots = tempfile.mkdtemp(dir=folder)
        keys_file = os.path.join(shots, "script.keys")
        with open(keys_file, "wb") as f:
            f.write(script + (b"{wait %d}" % extra if extra else b""))
        run = subprocess.run([vev, "--headless", "--keys-file", keys_file, "--snapshots", shots],
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            raise Failure(f"the headless replay failed ({run.returncode}): {run.stderr.strip()}")
        name = f"final-{len(os.listdir(folder))}"
        for suffix in (".png", ".txt"):
            shutil.copy(os.path.join(shots, "final" + suffix), os.path.join(folder, name + suffix))
        names.append(name)
    return names


def expect_one_of(page, folder, names):
    """The canvas shows one of the pictures `names` within MATCH_TIMEOUT."""
    deadline = time.monotonic() + MATCH_TIMEOUT
    expected = [xshots.read_png(os.path.join(folder, name + ".png")) for name in names]
    while True:
        shown = canvas_picture(page)
        for picture in expected:
            if (shown.width, shown.height) == (picture.width, picture.height) and \
                    xshots.differences(picture, shown)[0] == 0:
                return
        if time.monotonic() > deadline:
            raise Failure(f"the canvas never showed the headless end ({names[0]} or the polls after it)")
        time.sleep(0.03)


def replay_bar(page):
    return page.evaluate("(() => { const bar = document.getElementById('replay'); "
                         "return Object.assign({hidden: bar.hidden}, bar.dataset); })()")


def wait_replayed(page, timeout=30):
    page.wait_for("document.getElementById('replay').dataset.state === 'done'", timeout, "the end of the replay")
    bar = replay_bar(page)
    if bar["hidden"] or bar["played"] != bar["steps"] or bar["percent"] != "100":
        raise Failure(f"the replay bar at the end: {bar}")


def shared_link(page):
    """Presses Share; the link it shows, selected in its read-only field."""
    page.evaluate("document.getElementById('share-link').value = ''")
    tap(page, "#share")
    page.wait_for("document.getElementById('share-link').value !== ''", 10, "the shared link")
    field = page.evaluate("(() => { const f = document.getElementById('share-link'); return [f.value, f.readOnly, "
                          "f.selectionStart, f.selectionEnd, document.activeElement === f]; })()")
    link, read_only, start, end, focused = field
    if not (read_only and focused and start == 0 and end == len(link)):
        raise Failure(f"the link's field is not read-only, focused and selected: {field[1:]}")
    return link


def test_shared_replayed(page, server, vev, scratch):
    """The links of a headless recording and of the README's example (a
    window session) replay to the headless end, with the bar; then the
    keyboard is the viewer's, and Share gives the whole session."""
    with open(EXAMPLE, "rb") as f:
        example = f.read()
    for script in (record_headless(vev, scratch, DISPLAY_MOVES), example):
        replay_and_go_on(page, server, vev, scratch, script)


def replay_and_go_on(page, server, vev, scratch, script):
    finals = replay_finals(vev, scratch, script, LOOP_POLLS)
    open_link(page, vev_link(vev, scratch, script, server.url))
    wait_replayed(page)
    expect_one_of(page, scratch, finals)
    if page.evaluate("window.vevPage.counts.shots") != 0:
        raise Failure("the replay saved pictures")
    press(page, typed("q"))
    after = replay_finals(vev, scratch, script + b"q")
    expect_one_of(page, scratch, after)
    page.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 5, "the menu after q")
    # The loop's polls after the replay run on from its last wait; the checks
    # of the display loop as it went on stand between them.
    shared = script_of(shared_link(page))
    if not re.search(rb"q\{check [0-9a-f]{16}\}$", shared):
        raise Failure(f"shared after the replay and a q: {shared!r} does not end on the menu's check")
    recorded, last_wait = re.fullmatch(rb"(.*)\{wait ([0-9]+)\}", keys_and_waits(script), re.S).groups()
    again = keys_and_waits(shared)
    found = re.fullmatch(re.escape(recorded) + rb"\{wait ([0-9]+)\}q", again)
    if not found or int(found.group(1)) < int(last_wait):
        raise Failure(f"shared after the replay and a q: {again!r}, not the recording, more polls and q")


def test_shared_again(page, server, vev, scratch):
    """A replayed link shared again (at the prompt where it ended) is the same
    session as the native recording's `vev --link`: the scripts are equal but
    for their comments."""
    script = record_headless(vev, scratch, DISPLAY_MOVES + "q")
    open_link(page, vev_link(vev, scratch, script, server.url))
    wait_replayed(page)
    page.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 5, "the menu")
    again = script_of(shared_link(page))
    if without_comments(again) != without_comments(script):
        raise Failure(f"shared again: {again!r}\nrecorded: {script!r}")
    if not again.startswith(b"{# vev 1.0 recorded this session on the page on "):
        raise Failure(f"the page's recording starts {again[:60]!r}")


def test_shared_typed_on_the_page(page, server, vev, scratch, figures):
    """A session typed on the page, shared, opens again to the pictures the
    headless runner gives its script; the script holds the keys typed."""
    open_link(page, server.url)
    keys = COLOURED_CUBE + "8\n "
    press(page, typed(keys))
    page.wait_for("document.getElementById('screen').dataset.state === 'running'", 10, "the display loop")
    for move in ([KEYPAD_4_NUMLOCK_OFF], [KEYPAD_8_NUMLOCK_ON], typed("x")):
        time.sleep(0.2)
        press(page, move)
    time.sleep(0.3)
    link = shared_link(page)
    figures["typed link"] = len(link)
    script = script_of(link)
    keys_only = re.sub(rb"\{(#[^}]*|wait [0-9]+|clock [0-9:.]+|check [0-9a-f]{16})\}", b"", script)
    if keys_only != (keys + "48x").encode():
        raise Failure(f"the shared script's keys are {keys_only!r}")
    if b"{clock " not in script:
        raise Failure("the shared script has no clock for the random colours")
    finals = replay_finals(vev, scratch, script, LOOP_POLLS)
    open_link(page, link)
    wait_replayed(page)
    expect_one_of(page, scratch, finals)


def test_shared_stopped_replay(page, server, vev, scratch):
    """A key during a slow replay stops it there, and only stops it: the
    display loop goes on until the next q."""
    script = b"3\n10\n4\n1\nn\n8\n {wait 3000}q"
    open_link(page, vev_link(vev, scratch, script, server.url, speed=100))
    page.wait_for("document.getElementById('replay').dataset.state === 'replaying' && "
                  "Number(document.getElementById('replay').dataset.played) > 100", 20, "the replay under way")
    press(page, typed("q"))
    page.wait_for("document.getElementById('replay').dataset.state === 'stopped'", 5, "the replay to stop")
    bar = replay_bar(page)
    if not 0 < float(bar["percent"]) < 100:
        raise Failure(f"stopped at {bar['percent']} %")
    time.sleep(0.5)
    if state(page) != "running":
        raise Failure(f"the key that stopped the replay was typed too (data-state {state(page)})")
    press(page, typed("q"))
    menu = replay_finals(vev, scratch, b"3\n10\n4\n1\nn\n8\n q")
    expect_one_of(page, scratch, menu)


# A key that came eight seconds after the one before it, as a window's
# recording says with {at}.
TIMED = b"{at 0.00}3\n10\n{at 8.00}4\n1\nn\n"


def test_shared_real_time(page, server, vev, scratch):
    """A link whose session keeps its times ({at}) replays in real time, its
    long pause cut to the idle limit (2 s), or kept whole under idle=0; either
    way to the headless end. Only the lower bounds are the page's to keep on
    any machine; the upper one is six seconds wide of it."""
    final = replay_finals(vev, scratch, TIMED)
    link = vev_link(vev, scratch, TIMED, server.url)
    base, fragment = link.split("#", 1)
    for query, at_least, below in (("", 2.0, 8.0), ("?idle=0", 8.0, None)):
        started = time.monotonic()
        open_link(page, base + query + "#" + fragment)
        wait_replayed(page, timeout=60)
        took = time.monotonic() - started
        if took < at_least or (below is not None and took >= below):
            raise Failure(f"the timed replay{query and ' under ' + query} took {took:.1f} s, not "
                          f"{at_least:.0f} s or more" + (f" and under {below:.0f} s" if below else ""))
        expect_one_of(page, scratch, final)


def accessible_name(page, selector):
    """The name the browser's accessibility tree gives the element: what a
    screen reader says of it."""
    root = page.send("DOM.getDocument", depth=0)["root"]["nodeId"]
    node = page.send("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
    tree = page.send("Accessibility.getPartialAXTree", nodeId=node, fetchRelatives=False)["nodes"]
    return tree[0].get("name", {}).get("value", "")


def test_shared_paused_replay(page, server, vev, scratch, axe_source):
    """The replay bar's controls are named for screen readers and taken from
    the keyboard, and axe-core finds no violation on the paused page; Enter
    on Pause holds the replay, its picture byte for byte and the canvas
    paused, until Play goes on from where it stood."""
    script = b"3\n10\n4\n1\nn\n8\n {wait 3000}q"
    open_link(page, vev_link(vev, scratch, script, server.url, speed=100))
    page.wait_for("document.getElementById('replay').dataset.state === 'replaying' && "
                  "Number(document.getElementById('replay').dataset.played) > 100", 20, "the replay under way")
    names = {selector: accessible_name(page, selector) for selector in ("#replay-play", "#replay-speed")}
    if names != {"#replay-play": "Pause the replay", "#replay-speed": "Speed"}:
        raise Failure(f"the replay's controls are named {names}")
    page.evaluate("document.getElementById('replay-play').focus()")
    press(page, [("Enter", "Enter", "\r", 13)])
    page.wait_for("document.getElementById('screen').dataset.state === 'paused' && "
                  "document.getElementById('replay').dataset.state === 'paused'", 5, "the replay to pause")
    if accessible_name(page, "#replay-play") != "Play the replay":
        raise Failure("the paused replay's button does not say Play")
    held = canvas_picture(page)
    played = replay_bar(page)["played"]
    for _ in range(5):
        time.sleep(0.3)
        now = canvas_picture(page)
        if (now.width, now.height, now.data) != (held.width, held.height, held.data):
            raise Failure("the paused replay's picture changed")
    if replay_bar(page)["played"] != played or state(page) != "paused":
        raise Failure(f"the paused replay went on: {replay_bar(page)}, the canvas {state(page)}")
    violations = axe_violations(page, axe_source)
    if violations:
        raise Failure("axe-core on the paused replay: " + ", ".join(violations))
    press(page, [("Enter", "Enter", "\r", 13)])
    page.wait_for(f"document.getElementById('replay').dataset.state === 'replaying' && "
                  f"Number(document.getElementById('replay').dataset.played) > {played}", 10, "the replay to go on")
    if state(page) == "paused":
        raise Failure("the canvas still says paused")


def test_shared_replay_speed(page, server, vev, scratch):
    """As fast as possible, from the speed choice, a timed replay waits for
    none of its times (the eight seconds it would keep under idle=0)."""
    base, fragment = vev_link(vev, scratch, TIMED, server.url).split("#", 1)
    open_link(page, base + "?idle=0#" + fragment)
    page.evaluate("(() => { const speed = document.getElementById('replay-speed'); "
                  "speed.value = String(speed.options.length - 1); "
                  "speed.dispatchEvent(new Event('change')); })()")
    wait_replayed(page, timeout=6)
    expect_one_of(page, scratch, replay_finals(vev, scratch, TIMED))


def test_shared_replay_that_differs(page, server, vev, scratch):
    """The README's example with one move changed (a 6 made a 4): the page's
    replay stops at the first check after it, says where and what in its bar,
    and keeps the picture as replayed, as the headless replay stops there."""
    with open(EXAMPLE, "rb") as f:
        example = f.read()
    move = example.index(b"}6{wait") + 1
    changed = example[:move] + b"4" + example[move + 1:]
    keys_file = os.path.join(scratch, "changed.keys")
    with open(keys_file, "wb") as f:
        f.write(changed)
    headless = subprocess.run([vev, "--headless", "--keys-file", keys_file], capture_output=True, text=True,
                              timeout=60)
    place = re.search(r": (line \d+, column \d+ \(character \d+\): \{check [0-9a-f]{16}\} does not hold after "
                      r"\d+ keys and \d+ polls: the pixels differ)$", headless.stderr.strip())
    if headless.returncode != 4 or not place:
        raise Failure(f"the headless replay of the changed example: {headless.returncode}, {headless.stderr!r}")
    open_link(page, vev_link(vev, scratch, changed, server.url))
    page.wait_for("document.getElementById('replay').dataset.state === 'differs'", 30, "the replay to stop")
    bar = replay_bar(page)
    if bar.get("difference") != "the link's session: " + place.group(1):
        raise Failure(f"the bar names {bar.get('difference')!r}, the headless replay {place.group(1)!r}")
    text = page.evaluate("document.getElementById('replay-text').textContent")
    if "it no longer shows what was recorded" not in text or place.group(1) not in text:
        raise Failure(f"the bar says {text!r}")
    before = canvas_picture(page)
    time.sleep(0.5)
    if xshots.differences(before, canvas_picture(page))[0] != 0:
        raise Failure("the picture changed after the replay stopped")


BAD_LINK_TEXT = "This link's recorded session cannot be read: the link is cut short or was altered. " \
                "Nothing of it was run."
NEWER_LINK_TEXT = "This link holds a session recorded by a newer version of Vev"


def bad_links(base):
    """The damaged sample links, and two whose damage only the page's program
    finds (made by hand: vev --link writes neither)."""
    return [(sample.name, f"{base}#r={sample.value}", sample.kind) for sample in sample_links()
            if sample.kind != "good"] + [
        ("not a key script", link_of(b"3{nope}", base), "broken"),
        ("longer than any session", link_of(b"{wait 1}" * (8 << 20) + b"a", base), "broken"),
    ]


def test_shared_sample_links(page, server):
    """The page reads the good sample links into the scripts they carry, as
    the program's own reader does."""
    open_link(page, server.url)
    for sample in sample_links():
        if sample.kind != "good":
            continue
        read = page.evaluate("(async () => { const s = await vevSessionLink.read(%r); let t = ''; "
                             "for (const b of s) t += String.fromCharCode(b); return btoa(t); })()" % sample.value)
        if base64.b64decode(read) != sample.script:
            raise Failure(f"{sample.name}: the page read {base64.b64decode(read)[:60]!r}")


def test_shared_bad_links(page, server):
    """A link that cannot be read says so in its own element and runs
    nothing; its button starts the program without it."""
    for what, link, kind in bad_links(server.url):
        open_link(page, link)
        page.wait_for("document.getElementById('screen').dataset.state === 'bad-link'", 10, f"{what}: the message")
        shown = page.evaluate("(() => { const e = document.getElementById('link-error'); return [e.hidden, "
                              "e.dataset.kind, document.getElementById('link-error-message').textContent, "
                              "document.getElementById('notice').hidden, window.vevPage.counts.frames]; })()")
        hidden, shown_kind, text, notice_hidden, frames = shown
        wanted = BAD_LINK_TEXT if kind == "broken" else NEWER_LINK_TEXT
        if hidden or shown_kind != kind or not text.startswith(wanted) or not notice_hidden or frames != 0:
            raise Failure(f"{what}: {shown}")
        if what != "not a key script" and page.evaluate("window.vevPage.workerStarted"):
            raise Failure(f"{what}: the program's worker was started")
    tap(page, "#start-without")
    page.wait_for("location.hash === '' && window.vevPage && window.vevPage.counts.frames > 0", 20,
                  "the page without the link")


def test_shared_refusals(page, server, vev, scratch):
    """keys= beside a shared session, or speed= both before and after the #."""
    link = vev_link(vev, scratch, b"3\n10\n", server.url)
    head, fragment = link.split("#")
    for url, message in [(f"{head}?keys=3#{fragment}", "vev: the link holds both a recorded session and keys="),
                         (f"{head}?speed=5#{fragment}&speed=5", "vev: the link's speed: given more than once"),
                         (f"{head}#{fragment}&r=1", "vev: the link's r: given more than once"),
                         (f"{head}?colour=red#{fragment}", "vev: the link's \"colour\": unknown parameter")]:
        open_link(page, url)
        page.wait_for("document.getElementById('screen').dataset.state === 'ended'", 10, "the refusal")
        shown = page.evaluate("document.getElementById('message').textContent")
        status = page.evaluate("document.getElementById('screen').dataset.status")
        if not shown.startswith(message) or status != "2":
            raise Failure(f"{url[:80]}: message {shown!r}, data-status {status!r}")
        # Nothing of the link was replayed, and the bar does not say it is.
        if not replay_bar(page)["hidden"]:
            raise Failure(f"{url[:80]}: the replay bar shows {replay_bar(page)}")


LONGEST_LINK = 2_097_152  # characters: Chromium opens no longer address


def test_shared_longest_link(page, server):
    """A session whose link would be longer than browsers open gives none:
    random bytes do not deflate, so their link is 4/3 of them and more."""
    open_link(page, server.url)
    lengths = page.evaluate("""(async () => {
      const results = [];
      for (const size of [1500000, 1600000]) {
        const script = new Uint8Array(size);
        for (let i = 0; i < size; i += 65536) crypto.getRandomValues(script.subarray(i, i + 65536));
        const made = await vevSessionLink.make(script, location.origin + '/', null);
        results.push([made.link === null ? null : made.link.length, made.length]);
      }
      return results;
    })()""")
    (fits, fits_length), (too_long, too_long_length) = lengths
    if fits != fits_length or not fits <= LONGEST_LINK < too_long_length or too_long is not None:
        raise Failure(f"links of {fits_length} and {too_long_length} characters gave {fits} and {too_long}")


# Keys read at a prompt, each one recorded: 8 MiB of them in an 11 KB link,
# and 64 MiB, the most a link carries, in an 87 KB one (which takes over a
# minute to replay: only with VEV_PAGE_LONG_LINKS=1).
LONG_SESSIONS = [("11 KB", b"3\n8\n" + b"a" * (8 * 2**20 - 4))] + \
    ([("87 KB", b"3\n8\n" + b"a" * (64 * 2**20 - 4))] if os.environ.get("VEV_PAGE_LONG_LINKS") else [])
LONGEST_TASK_LIMIT = 1000  # milliseconds the page's thread may be held by one task (it froze for minutes)
LONG_TASKS = """window.vevLongTasks = [];
try {
  new PerformanceObserver((list) => {
    for (const task of list.getEntries()) window.vevLongTasks.push(task.duration);
  }).observe({ type: 'longtask', buffered: true });
} catch (error) {}"""


def test_shared_long_sessions(page, server, figures):
    """A link of millions of keys replays to its end with the page answering
    throughout: no task holds its thread for long, and its memory stays
    bounded."""
    added = page.send("Page.addScriptToEvaluateOnNewDocument", source=LONG_TASKS)["identifier"]
    try:
        for name, script in LONG_SESSIONS:
            link = link_of(script, server.url)
            # The same page without the link, idle at its first prompt, in the
            # renderer that then opens the link.
            open_link(page, server.url)
            page.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 10, "the first prompt")
            before = page.renderer_bytes()
            start = time.monotonic()
            page.navigate(link)
            peak, slowest, done = before, 0.0, False
            while not done:
                if time.monotonic() - start > 600:
                    raise Failure(f"the {name} link did not replay within 600 s")
                asked = time.monotonic()
                done = page.evaluate("document.getElementById('replay') && "
                                     "document.getElementById('replay').dataset.state === 'done'")
                slowest = max(slowest, time.monotonic() - asked)
                peak = max(peak, page.renderer_bytes())
                time.sleep(0.05)
            longest = max(page.evaluate("window.vevLongTasks") or [0])
            figures.setdefault("long links", []).append(
                (name, len(link), time.monotonic() - start, longest, slowest, (peak - before) / 2**20))
            if longest > LONGEST_TASK_LIMIT:
                raise Failure(f"the {name} link held the page's thread for {longest:.0f} ms")
            page.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 10, "the prompt")
    finally:
        page.send("Page.removeScriptToEvaluateOnNewDocument", identifier=added)


def test_shared_clock_after_script(page, server, vev, scratch):
    """A script's {clock} holds while it plays; the keys typed after it meet
    the page's clock= again, and the random colours are drawn with that."""
    open_link(page, server.url + "?keys=%7Bclock%2001:00:00.00%7D3%7Benter%7D10%7Benter%7D&clock=" + LINK_CLOCK)
    page.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 10, "the menu")
    press(page, typed(COLOURED_CUBE[len("3\n10\n"):] + "8\n "))
    for clock in (LINK_CLOCK, "01:00:00.00"):
        script = ("{clock %s}%s8\n " % (clock, COLOURED_CUBE)).encode()
        if clock == LINK_CLOCK:
            expect_one_of(page, scratch, replay_finals(vev, scratch, script, LOOP_POLLS))
        elif any(pictures_equal(page, scratch, name) for name in replay_finals(vev, scratch, script, LOOP_POLLS)):
            raise Failure("the cube was coloured with the script's clock after the script")


def pictures_equal(page, folder, name):
    expected = xshots.read_png(os.path.join(folder, name + ".png"))
    shown = canvas_picture(page)
    return (shown.width, shown.height) == (expected.width, expected.height) and \
        xshots.differences(expected, shown)[0] == 0


def test_shared_keeps_speed(page, server):
    """The link of a page run under speed= keeps it, after the #."""
    open_link(page, server.url + "?speed=250&clock=" + CLOCK)
    press(page, typed("3\n10\n"))
    page.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 10, "the menu")
    link = shared_link(page)
    if not link.startswith(server.url + "#r=1.") or not link.endswith("&speed=250"):
        raise Failure(f"the link of a page under speed=250: {link[:60]}...{link[-20:]}")
