"""The web page in a real browser (headless Chromium over the DevTools
protocol), from its start to its end: a whole session typed as key events
shows the headless snapshots of the same keys at each step, with the page's
state and exit status; the title, icon and hint; speed= pacing; refused
parameters; the bell and mute=1; the download's size and the idle CPU at a
prompt (held to their limits and printed); and, last, the server ending
cleanly on SIGTERM. The page's figures of speed are bench/figures.py's.

Run by CTest (web_page_start, in the plain build) once scripts/build-web
has built the page; alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/web/page_start_test.py --page build-web/page
  --vev build/src/vev [--keep DIR]
  --keep DIR  keeps the canvas pictures of the session there
(the options: tests/conftest.py; -k TEXT runs only the tests whose name holds
TEXT). The fixtures are in conftest.py beside this file.
"""

import os
import time

from vevtest import Failure
from vevtest.page import (LAST_KEY, POLLING, SESSION, expect_picture, open_link, open_page, page_run_seconds, press,
                          tap, typed)
from vevtest.runner import CLOCK

DOWNLOAD_LIMIT = 400_000 # bytes: page, styles, scripts and the program
IDLE_CPU_LIMIT = 2.0     # per cent of a core, the page's own (renderer) processes, while the menu waits
STILL_CPU_LIMIT = 10.0   # the same while the display loop's picture stands still


def test_session(page, server, reference, keep, figures):
    """a whole session typed as keys shows the headless pictures"""
    open_page(page, server.url + "?clock=" + CLOCK)
    for keys, _, name in SESSION:
        press(page, keys)
        expect_picture(page, reference, name, keep)
        want = "running" if name in POLLING else "waiting"
        page.wait_for(f"document.getElementById('screen').dataset.state === '{want}'", 5,
                      f"data-state {want} at step {name}")
        if name == "menu-after-texture":
            figures["idle"] = idle_cpu(page)
        if name == "display":  # the loop's picture stands still: the worker rests
            figures["still"] = idle_cpu(page)
    press(page, LAST_KEY[0])
    page.wait_for("document.getElementById('screen').dataset.state === 'ended'", 10, "the end of the run")
    status = page.evaluate("document.getElementById('screen').dataset.status")
    notice = page.evaluate("document.getElementById('notice').hidden ? '' : "
                           "document.getElementById('message').textContent")
    if status != "0" or "ended" not in notice:
        raise Failure(f"at the end: data-status {status!r}, notice {notice!r}")
    if not page.evaluate("!document.getElementById('restart').hidden"):
        raise Failure("the page does not offer to start again")


def idle_cpu(page, seconds=5.0):
    """Per cent of one core used by each kind of browser process while the
    menu waits (its cursor blinking). The page and its worker are the
    renderer's; the GPU process composites the picture onto the screen."""
    time.sleep(1.0)
    before, start = page.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    after, elapsed = page.cpu_seconds(), time.monotonic() - start
    return {kind: 100.0 * (after[kind] - before.get(kind, 0)) / elapsed for kind in after}


def test_title_icon_and_hint(page, server):
    """The page says what it is and what to do, and has the program's icon."""
    open_link(page, server.url)
    title, hint, icon = page.evaluate("(async () => [document.title, document.getElementById('hint').textContent, "
                                      "Array.from(new Uint8Array(await (await fetch(document.querySelector("
                                      "'link[rel=icon]').href)).arrayBuffer())).slice(0, 8)])()")
    if not title.startswith("Vev") or "keyboard" not in hint or icon[:4] != [0, 0, 1, 0] or icon[6:8] != [32, 32]:
        raise Failure(f"title {title!r}, hint {hint!r}, icon starts {icon}")


def test_paced(page, server):
    """speed=N holds the program to N polls a second: 500 display-loop steps
    at speed=250 take 2 s at least (the prompts' waits for keys are not
    paced). How close to 2 s a busy machine comes is bench/figures.py's."""
    script = "3{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait 500}q11{enter}  "
    seconds = page_run_seconds(page, server, script, "&speed=250")
    if seconds < 499 / 250:
        raise Failure(f"500 polls at speed=250 took {seconds:.2f} s, less than 2 s")


# A value of a megabyte once overran the program's stack. (In the query it
# would not reach the page: the test's server, as many, refuses so long a
# request line.)
LONG_NUMBER = "1" * 1_310_000


def test_refusal(page, server):
    """refused parameters show their message, one short line, instead of
    the program"""
    for query, message in [("?speed=fast", "vev: the link's speed: expected a number above 0, got \"fast\""),
                           ("?keys={nope}", "vev: the link's keys: character 1: "),
                           ("?colour=red", "vev: the link's \"colour\": unknown parameter"),
                           ("#speed=" + LONG_NUMBER, f"vev: the link's speed: expected a number above 0, got \"{'1' * 40}...\""),
                           ("#__proto__=1", "vev: the link's \"__proto__\" after the #: unknown parameter"),
                           ("#constructor=1", "vev: the link's \"constructor\" after the #: unknown parameter"),
                           ("#toString", "vev: the link's \"toString\" after the #: unknown parameter"),
                           ("?%00ab=%zz", "vev: the link's \"\\x00ab\": a '%' that is not followed by two hex digits"),
                           ("?" + "n" * 5000 + "=%zz", f"vev: the link's \"{'n' * 40}...\": a '%' that is not followed")]:
        open_link(page, server.url + query)
        page.wait_for("document.getElementById('screen').dataset.state === 'ended'", 20, "the refusal")
        shown = page.evaluate("document.getElementById('message').textContent")
        status = page.evaluate("document.getElementById('screen').dataset.status")
        if not shown.startswith(message) or status != "2" or len(shown) > 200:
            raise Failure(f"{query[:40]}: message {shown[:120]!r}, data-status {status!r}")
    # A refusal offers to start without what it refused.
    open_link(page, server.url + "?clock=25:00&mute=1")
    page.wait_for("document.getElementById('screen').dataset.state === 'ended'", 20, "the refusal")
    tap(page, "#start-without-refused")
    page.wait_for("location.search === '?mute=1' && window.vevPage && window.vevPage.counts.frames > 0", 20,
                  "the page without clock=")


def test_bell(page, server):
    """the bell starts a tone, and mute=1 silences it"""
    # 255 characters fill the edit line: the next key sounds the bell.
    for mute, tones in (("", 1), ("&mute=1", 0)):
        open_page(page, server.url + "?keys=" + "1" * 255 + mute)
        page.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 10, "the full line")
        press(page, typed("1"))
        # However slowly a busy machine lets the page take the key, the tone
        # comes; silence is looked for a while after it.
        if tones:
            page.wait_for(f"window.vevPage.counts.tones >= {tones}", 10, "the bell's tone")
        time.sleep(0.3)
        counted = page.evaluate("window.vevPage.counts.tones")
        if counted != tones:
            raise Failure(f"{mute or 'not muted'}: {counted} tones started, expected {tones}")


def test_download_size(page_dir, figures):
    """Every file of the page: the page, its styles, its modules and the program."""
    size = sum(entry.stat().st_size for entry in os.scandir(page_dir) if entry.is_file())
    figures["download"] = size
    if size > DOWNLOAD_LIMIT:
        raise Failure(f"the page downloads {size} bytes (at most {DOWNLOAD_LIMIT})")


def test_idle_cpu(figures):
    page_share = figures["idle"].get("renderer", 0) if "idle" in figures else None
    if page_share is None or page_share > IDLE_CPU_LIMIT:
        raise Failure(f"the page's processes use {page_share} % of a core while the menu waits "
                      f"(at most {IDLE_CPU_LIMIT})")


def test_still_display_loop_cpu(figures):
    page_share = figures["still"].get("renderer", 0) if "still" in figures else None
    print(f"  the still display loop, % of a core: {figures.get('still') or 'none'}")
    if page_share is None or page_share > STILL_CPU_LIMIT:
        raise Failure(f"the page's processes use {page_share} % of a core while the display loop stands still "
                      f"(at most {STILL_CPU_LIMIT})")


def test_server_stops_on_sigterm(page, server):
    """Last: the page is closed first, as a user leaves it."""
    page.close()
    if not server.stop():
        raise Failure("the server did not end cleanly within 10 s of SIGTERM")
