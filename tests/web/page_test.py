"""The web page in a real browser: headless Chromium over the DevTools protocol.

Serves the built page from 127.0.0.1 on a free port, each way it runs (isolated,
sharing memory with its worker, and from a plain static host, the program's
waits suspending it: every test that opens the page runs on both), types a whole session as
key events and compares the canvas with the headless snapshots of the same
keys at each step, checks the page's state and exit status, a ?keys= link, a
refused parameter, the bell's tone, shared sessions (#r= links: replayed,
stopped, shared again, broken), the screen as text, axe-core's checks, the
browser's zoom and reduced motion, the idle CPU and the download. The page's
figures of speed (its start-up, its step rate and textured face against the
native run) are bench/figures.py's.

Run by CTest (web_page, in the plain build) once scripts/build-web has built
the page; alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/web/page_test.py --page build-web/page
  --vev build/src/vev [--keep DIR] [-k TEXT]
  --page DIR  the built page (build-web/page)
  --vev VEV   the native vev, for the reference snapshots and links
  --keep DIR  keeps the canvas pictures of the session there
  -k TEXT     runs only the tests whose name holds TEXT (pytest's own; -k shared: the shared sessions')
"""

import base64
import contextlib
import glob
import os
import re
import shutil
import subprocess
import tempfile
import time
import zlib

import pytest

from vevtest import Failure, browser
from vevtest import pictures as xshots  # the snapshots' PNG files and the comparison
from vevtest.links import sample_links
from vevtest.page import MATCH_TIMEOUT, SERVERS, Server, canvas_picture, expect_picture, open_page, page_run_seconds
from vevtest.runner import CLOCK, headless_shots
from vevtest.tools import require

HERE = os.path.dirname(os.path.abspath(__file__))
DOWNLOAD_LIMIT = 400_000 # bytes: page, styles, scripts and the program
IDLE_CPU_LIMIT = 2.0     # per cent of a core, the page's own (renderer) processes, while the menu waits

# The session: the keys as the keyboard types them, the same keys in the key
# script's notation (with waits where the program polls), and the snapshot
# both must show afterwards. A key is (key, code, text, Windows key code).
ENTER = ("Enter", "Enter", "\r", 13)
SPACE = (" ", "Space", " ", 32)
KEYPAD_4_NUMLOCK_OFF = ("ArrowLeft", "Numpad4", None, 37)
KEYPAD_8_NUMLOCK_ON = ("8", "Numpad8", "8", 104)


def typed(text):
    keys = []
    for c in text:
        if c == "\n":
            keys.append(ENTER)
        elif c == " ":
            keys.append(SPACE)
        elif c.isdigit():
            keys.append((c, "Digit" + c, c, ord(c)))
        else:
            keys.append((c, "Key" + c.upper(), c, ord(c.upper())))
    return keys


SESSION = [
    ([], "", "counts"),
    (typed("3\n10\n"), "3{enter}10{enter}", "menu"),
    (typed("4\n1\n"), "4{enter}1{enter}", "cube-question"),
    (typed("y\n"), "y{enter}", "cube-made"),
    (typed("12\n1\n1\n2\n"), "12{enter}1{enter}1{enter}2{enter}", "view-question"),
    (typed("y\n"), "y{enter}", "rainbow"),
    (typed(" "), " ", "menu-graphics"),
    (typed("8\n"), "8{enter}", "instructions"),
    (typed(" "), " {wait 3000}", "display-texture"),
    (typed("q"), "q", "menu-after-texture"),
    # The moves are made with the textures off: a move of a textured face
    # redraws it only if its key comes while the loop draws that very object,
    # which a person's key (or this test's) hits or misses by chance.
    (typed("13\n8\n"), "13{enter}8{enter}", "textures-off"),
    (typed(" "), " {wait 3000}", "display"),
    # The keypad steers whatever NumLock says: 4 with it off, 8 with it on.
    ([KEYPAD_4_NUMLOCK_OFF], "4{wait 3000}", "left"),
    ([KEYPAD_8_NUMLOCK_ON], "8{wait 3000}", "forwards"),
    (typed("q"), "q", "menu-after-display"),
    (typed("9\n"), "9{enter}", "editor-welcome"),
    (typed(" "), " ", "editor-menu"),
    (typed("1\n"), "1{enter}{wait 1000}", "editor"),
    (typed("66"), "66{wait 1000}", "editor-pointer"),
    (typed("q"), "q", "editor-left"),
    (typed("11\n"), "11{enter}", "turtle"),
    (typed(" "), " ", "credits"),
]
LAST_KEY = (typed(" "), " ")  # leaves the credits: the run ends
POLLING = {"display", "left", "forwards", "display-texture", "editor", "editor-pointer"}


@pytest.fixture(scope="module")
def page_dir(pytestconfig):
    """The built page; without it the test is skipped (failed under CI)."""
    folder = pytestconfig.getoption("page")
    if not folder or not os.path.exists(os.path.join(folder, "vev.wasm")):
        message = f"no page built in {folder} (scripts/build-web builds it)"
        if os.environ.get("CI"):
            pytest.fail(message)
        pytest.skip(message)
    return os.path.realpath(folder)


@pytest.fixture(scope="module", params=SERVERS)
def server(page_dir, request):
    """The page served each way it runs (vevtest.page.SERVERS): every test
    that opens it runs on both."""
    server = Server(page_dir, request.param)
    yield server
    server.stop()


@pytest.fixture(scope="module")
def page(server):
    require(modules=["python3-websocket"])
    page = browser.Browser()
    yield page
    messages = page.console_messages()
    page.close()
    if messages:
        print("the page's console:\n  " + "\n  ".join(messages[-20:]))


def scratch_folder(prefix):
    return tempfile.TemporaryDirectory(prefix=prefix, ignore_cleanup_errors=True)


@pytest.fixture(scope="module")
def reference(vev):
    """The headless snapshots of the session's steps."""
    with scratch_folder("vev-page-reference-") as folder:
        headless_shots(vev, [(keys, name) for _, keys, name in SESSION], LAST_KEY[1], folder, timeout=120)
        yield folder


@pytest.fixture(scope="module")
def downloads(page):
    """Where the browser saves the page's downloads."""
    with scratch_folder("vev-page-downloads-") as folder:
        page.save_downloads(folder)
        yield folder


@pytest.fixture(scope="module")
def scratch():
    with scratch_folder("vev-page-links-") as folder:
        yield folder


@pytest.fixture(scope="module")
def figures():
    """What the tests measured, printed at the end."""
    figures = {}
    yield figures
    print_figures(figures)


def state(page):
    return page.evaluate("document.getElementById('screen').dataset.state")


def press(page, keys):
    for key, code, text, key_code in keys:
        page.key(key, code, text, key_code)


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


def downloaded(folder, name, timeout=10):
    """The file `name` (a glob) once the browser has finished saving it."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = [f for f in glob.glob(os.path.join(folder, name)) if not f.endswith(".crdownload")]
        if found:
            return found[0]
        time.sleep(0.05)
    raise Failure(f"no download {name} within {timeout} s")


def test_keys_parameter(page, server, reference, downloads):
    """a ?keys= link types its script first, and {shot} saves the picture
    once the viewer says yes"""
    # A link from anyone saves nothing by itself: the page asks first.
    open_link(page, server.url + "?keys=3%7Benter%7D10{enter}{shot nothing}&clock=" + CLOCK)
    page.wait_for("!document.getElementById('shots').hidden", 10, "the question")
    tap(page, "#shots-skip")
    if page.evaluate("window.vevPage.counts.shots") != 0 or glob.glob(os.path.join(downloads, "nothing.png*")):
        raise Failure("a shot was saved after Don't save")
    # {shot NAME} saves the picture as the download NAME.png: the headless
    # snapshot's picture, pixel for pixel.
    open_link(page, server.url + "?keys=3%7Benter%7D10{enter}{shot menu}&clock=" + CLOCK)
    expect_picture(page, reference, "menu", None)
    page.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 5, "data-state waiting")
    question = page.evaluate("document.getElementById('shots').hidden ? '' : "
                             "document.getElementById('shots-text').textContent")
    if "menu.png" not in question or glob.glob(os.path.join(downloads, "menu.png*")):
        raise Failure(f"the page saved before asking, or asked {question!r}")
    tap(page, "#shots-save")
    shot = xshots.read_png(downloaded(downloads, "menu.png"))
    expected = xshots.read_png(os.path.join(reference, "menu.png"))
    count, first = xshots.differences(expected, shot) if (shot.width, shot.height) == (720, 400) else (-1, None)
    if count:
        raise Failure(f"the shot menu.png differs from the headless snapshot ({count} pixels, {first})")


def test_screenshot(page, downloads):
    """The Screenshot button saves the picture at 4:3, 960 x 720."""
    tap(page, "#screenshot")
    shot = xshots.read_png(downloaded(downloads, "vev-*.png"))
    if (shot.width, shot.height) != (960, 720):
        raise Failure(f"the screenshot is {shot.width} x {shot.height}, not 960 x 720")


def tap(page, selector):
    """A press of the mouse (or a finger) on the element's centre."""
    x, y = page.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect(); "
                         "return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector)
    for kind in ("mousePressed", "mouseReleased"):
        page.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)


def test_keypad(page, server, reference):
    """the on-screen keys type"""
    open_page(page, server.url + "?clock=" + CLOCK)
    if page.evaluate("document.getElementById('keypad').hidden"):
        tap(page, "#keypad-toggle")
    for code in (51, 13, 49, 48, 13):  # 3, Enter, 1, 0, Enter
        tap(page, f"#keypad button[data-key='{code}']")
    expect_picture(page, reference, "menu", None)


# Every key some prompt or screen of the program takes, as the on-screen
# keys must have them: the digits (and the keypad's moves), Enter,
# Backspace, space, the answers, and the letters of the display loop, the
# textures and the point editor.
PROGRAM_KEYS = "0123456789\r\b +-.ynqbamxzvgph"


def touch(page, selector):
    """A finger's tap on the element's centre."""
    x, y = page.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect(); "
                         "return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector)
    page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def test_touch_only_session(page, server, reference):
    """On a phone-sized touch screen the on-screen keys are there from the
    start, hold every key the program takes, and alone build the README's
    textured face."""
    page.send("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=2, mobile=True)
    page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    try:
        open_link(page, server.url + "?clock=" + CLOCK)
        page.wait_for("!document.getElementById('keypad').hidden", 5, "the on-screen keys")
        codes = page.evaluate("[...document.querySelectorAll('#keypad button')].map((b) => Number(b.dataset.key))")
        missing = [c for c in PROGRAM_KEYS if ord(c) not in codes]
        if missing:
            raise Failure(f"no on-screen key for {missing}")
        for keys, _, name in SESSION[1:9]:  # the counts to the textured display
            for key in keys:
                code = 13 if key == ENTER else ord(key[2])
                touch(page, f"#keypad button[data-key='{code}']")
            expect_picture(page, reference, name, None)
    finally:
        page.send("Emulation.setTouchEmulationEnabled", enabled=False)
        page.send("Emulation.clearDeviceMetricsOverride")


def test_title_icon_and_hint(page, server):
    """The page says what it is and what to do, and has the program's icon."""
    open_link(page, server.url)
    title, hint, icon = page.evaluate("(async () => [document.title, document.getElementById('hint').textContent, "
                                      "Array.from(new Uint8Array(await (await fetch(document.querySelector("
                                      "'link[rel=icon]').href)).arrayBuffer())).slice(0, 8)])()")
    if not title.startswith("Vev") or "keyboard" not in hint or icon[:4] != [0, 0, 1, 0] or icon[6:8] != [32, 32]:
        raise Failure(f"title {title!r}, hint {hint!r}, icon starts {icon}")


# Keys the page takes (no scrolling, no find, no reload) and keys it leaves
# to the browser: (key, code, text, Windows key code, modifiers, taken).
CTRL, ALT = 2, 1
SHORTCUTS = [
    (" ", "Space", " ", 32, 0, True),
    ("PageDown", "PageDown", None, 34, 0, True),
    ("ArrowDown", "ArrowDown", None, 40, 0, True),
    ("Tab", "Tab", None, 9, 0, True),
    ("Backspace", "Backspace", None, 8, 0, True),
    ("F5", "F5", None, 116, 0, True),
    ("/", "Slash", "/", 191, 0, True),
    ("f", "KeyF", None, 70, CTRL, False),
    ("l", "KeyL", None, 76, CTRL, False),
    ("d", "KeyD", None, 68, ALT, False),
    ("F12", "F12", None, 123, 0, False),
]


def test_shortcuts(page, server):
    """the page takes the keys the program uses and leaves the browser's shortcuts"""
    open_page(page, server.url + "?clock=" + CLOCK)
    page.evaluate("window.seen = []; window.addEventListener('keydown', "
                  "(e) => window.seen.push([e.key, e.defaultPrevented]))")
    for key, code, text, key_code, modifiers, _ in SHORTCUTS:
        page.key(key, code, text, key_code, modifiers)
    seen = page.evaluate("window.seen")
    wanted = [[key, taken] for key, _, _, _, _, taken in SHORTCUTS]
    if seen != wanted:
        wrong = [f"{w[0]} (modifiers {m[4]}) {'taken' if w[1] else 'left to the browser'}"
                 for w, s, m in zip(wanted, seen, SHORTCUTS) if w != s]
        raise Failure(f"keys not handled as they should be: {', '.join(wrong) or seen}")


MENU_ROWS = ["+==============================+", "| Basic Option Menu            |",
             "+------------------------------+", "| 1 - All Random Color         |"]


def test_screen_as_text(page, server):
    """the live region says the main menu's prompt, the text layer over the
    canvas holds the menu's rows, selecting them with the mouse and Ctrl+C
    puts them in the clipboard as lines, Copy the whole screen, and F6 moves
    the keyboard out of the screen and back"""
    open_page(page, server.url + "?keys=3%7Benter%7D10%7Benter%7D&clock=" + CLOCK)
    page.wait_for("[...document.querySelectorAll('#spoken p')].some((p) => p.textContent === "
                  "'Faites Voitre Choix:')", 10, "the live region saying the menu's prompt")
    if page.evaluate("document.getElementById('spoken').getAttribute('aria-live')") != "polite":
        raise Failure("the live region is not polite")
    page.wait_for("document.getElementById('screen-text').textContent.includes('Faites Voitre Choix:')", 10,
                  "the menu in the text layer")
    rows = page.evaluate("document.getElementById('screen-text').textContent.split('\\n')")
    if len(rows) != 25 or rows[6:10] != MENU_ROWS:
        raise Failure(f"the text layer holds {rows!r}")
    # Laid over the canvas: the same box, 25 rows of text in its height.
    box = page.evaluate("(() => { const c = document.getElementById('screen').getBoundingClientRect(); "
                        "const t = document.getElementById('screen-text').getBoundingClientRect(); "
                        "return [c.left, c.top, c.width, c.height, t.left, t.top, t.width, t.height]; })()")
    if any(abs(a - b) > 1 for a, b in zip(box[:4], box[4:])):
        raise Failure(f"the text layer is not over the canvas: canvas {box[:4]}, text {box[4:]}")
    # The mouse dragged over the picture from the menu's top left corner to
    # beyond the end of its fourth row, and Ctrl+C: those rows in the
    # clipboard, as lines without their trailing blanks.
    page.browser_send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
                      origin=server.url.rstrip("/"))
    drag(page, cell_point(page, 6, 0, 0.2), cell_point(page, 9, 40, 0.5))
    page.key("c", "KeyC", None, 67, CTRL)
    wanted = "\n".join(row.rstrip() for row in MENU_ROWS)
    page.wait_for(f"navigator.clipboard.readText().then((text) => text === {wanted!r})", 5,
                  "the selected rows in the clipboard")
    # The Copy button without a selection: the whole screen.
    page.evaluate("getSelection().removeAllRanges()")
    tap(page, "#copy")
    page.wait_for("navigator.clipboard.readText().then((text) => text.includes('Faites Voitre Choix:'))", 5,
                  "the screen in the clipboard")
    whole = page.evaluate("navigator.clipboard.readText()").split("\n")
    if whole[6:10] != MENU_ROWS or whole[-1] != "Faites Voitre Choix:" or any(line != line.rstrip() for line in whole):
        raise Failure(f"the screen copies as {whole!r}")
    # F6 to the buttons, and back to the screen.
    page.key("F6", "F6", None, 117)
    if page.evaluate("document.activeElement.id") != "fullscreen":
        raise Failure("F6 did not move the keyboard to the first button")
    page.key("F6", "F6", None, 117)
    if page.evaluate("document.activeElement.id") != "screen":
        raise Failure("F6 did not move the keyboard back to the screen")


# Where the text layer puts each written character of the screen, as a cell
# of the canvas's own grid: the column and row its box's centre falls in,
# against the character's own. The worst miss, in cells, and where.
TEXT_OVER_CELLS = """((columns) => {
  const canvas = document.getElementById('screen');
  const text = document.getElementById('screen-text').firstChild;
  const box = canvas.getBoundingClientRect();
  const range = document.createRange();
  let worst = [0, 'no character'], at = 0;
  if (text === null) return worst;
  text.textContent.split('\\n').forEach((line, row) => {
    for (let column = 0; column < line.length; ++column) {
      if (line[column] === ' ') continue;
      range.setStart(text, at + column);
      range.setEnd(text, at + column + 1);
      const cell = range.getBoundingClientRect();
      const x = (cell.left + cell.width / 2 - box.left) / box.width * columns - column - 0.5;
      const y = (cell.top + cell.height / 2 - box.top) / box.height * 25 - row - 0.5;
      const miss = Math.max(Math.abs(x), Math.abs(y));
      if (miss > worst[0]) worst = [miss, `${JSON.stringify(line[column])} of row ${row + 1}, column ${column + 1}`];
    }
    at += line.length + 1;
  });
  return worst;
})(%d)"""

# What a person at this zoom cannot see or reach: the page scrolling
# sideways, a control outside the viewport's width or covered once scrolled
# to, and a screen that lost its 4:3 or shrank to nothing.
LAYOUT_PROBLEMS = """(() => {
  const problems = [];
  const root = document.documentElement;
  const width = root.clientWidth, height = root.clientHeight;
  if (root.scrollWidth > width) problems.push(`the page is ${root.scrollWidth} px wide in ${width}`);
  const canvas = document.getElementById('screen');
  const layer = document.getElementById('screen-text');
  for (const control of document.querySelectorAll('button, input, #screen')) {
    if (control.getClientRects().length === 0 || getComputedStyle(control).visibility === 'hidden') continue;
    control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const box = control.getBoundingClientRect();
    const name = control.id || control.textContent;
    if (box.left < 0 || box.right > width + 0.5 || box.top < -0.5 || box.bottom > height + 0.5 || box.width < 1) {
      problems.push(`${name} at ${[box.left, box.top, box.width, box.height].map(Math.round)}`);
      continue;
    }
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    if (!hit || (hit !== control && !control.contains(hit) && !(control === canvas && hit === layer)))
      problems.push(`${name} is under ${hit ? hit.id || hit.tagName : 'nothing'}`);
  }
  window.scrollTo(0, 0);
  const screen = canvas.getBoundingClientRect();
  if (Math.abs(screen.width * 3 / 4 - screen.height) > 1) problems.push(`the screen is ${screen.width} x ${screen.height}`);
  if (screen.height < height / 3 && screen.width < width - 1) problems.push(`the screen is ${screen.height} px of ${height}`);
  return problems;
})()"""

# The page at the browser's zoom: Ctrl+plus makes CSS pixels larger, so the
# viewport holds fewer of them and the device more pixels per one.
ZOOMS = (1.5, 2.0)
# The screen where its text is 40 columns over the picture.
GRAPHICS_MENU = "3{enter}10{enter}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}y{enter} "


@contextlib.contextmanager
def zoomed(page, zoom):
    """The browser's window as at the zoom `zoom` (1.5 for 150 %)."""
    page.send("Emulation.clearDeviceMetricsOverride")
    page.navigate("about:blank")
    page.wait_for("location.href === 'about:blank'", 10, "a blank page")
    width, height = page.evaluate("[innerWidth, innerHeight]")
    page.send("Emulation.setDeviceMetricsOverride", width=round(width / zoom), height=round(height / zoom),
              deviceScaleFactor=zoom, mobile=False)
    try:
        yield
    finally:
        page.send("Emulation.clearDeviceMetricsOverride")


def scroll_tap(page, selector):
    page.evaluate("document.querySelector(%r).scrollIntoView({ block: 'nearest' })" % selector)
    tap(page, selector)


def test_zoom(page, server, axe_source):
    """At 150 % and 200 % zoom every control is in view, the page does not
    scroll sideways, the screen keeps its 4:3 and its text layer's characters
    lie over their cells, with the on-screen keys and the share panel open
    too, in 80 and in 40 columns; the keys type, and axe-core finds no
    violation"""
    for zoom in ZOOMS:
        with zoomed(page, zoom):
            problems = {}
            open_page(page, server.url + "?keys=3%7Benter%7D10%7Benter%7D&clock=" + CLOCK)
            page.wait_for("document.getElementById('screen-text').textContent.includes('Faites Voitre Choix:')", 10,
                          "the main menu")

            def check(state, columns):
                found = page.evaluate(LAYOUT_PROBLEMS)
                miss, where = page.evaluate(TEXT_OVER_CELLS % columns)
                if miss > 0.25:
                    found.append(f"the text layer's {where} is {miss:.2f} cells off its cell")
                found += axe_violations(page, axe_source)
                if found:
                    problems[state] = found

            check("main menu", 80)
            scroll_tap(page, "#keypad-toggle")
            page.wait_for("!document.getElementById('keypad').hidden", 5, "the on-screen keys")
            scroll_tap(page, "#share")
            page.wait_for("document.getElementById('share-link').value !== ''", 10, "the shared link")
            check("on-screen keys and share panel", 80)
            # The menu's choice 11 and Enter on the on-screen keys: the turtle.
            for code in (49, 49, 13):
                scroll_tap(page, f"#keypad button[data-key='{code}']")
            page.wait_for("document.getElementById('screen-text').textContent.includes('Behold the turtle')", 10,
                          "the turtle")
            open_page(page, server.url + "?keys=" + GRAPHICS_MENU.replace(" ", "%20") + "&clock=" + CLOCK)
            page.wait_for("document.getElementById('screen').width === 320 && document.getElementById('screen-text')"
                          ".textContent.includes('Faites Voitre Choix:')", 20, "the menu over the picture")
            check("menu over the picture", 40)
            open_link(page, server.url + "?speed=fast")
            page.wait_for("!document.getElementById('notice').hidden", 20, "the refusal")
            check("refusal notice", 80)
            if problems:
                raise Failure(f"at {zoom * 100:.0f} %: " + "; ".join(f"{state}: {', '.join(found)}"
                                                                     for state, found in problems.items()))


# What moves on the page itself (not in the program's picture): running
# animations and transitions, and elements that would start one.
MOVING = """(() => {
  const moving = document.getAnimations().map((a) => a.animationName || a.transitionProperty || 'an animation');
  for (const element of document.querySelectorAll('*')) {
    for (const pseudo of [null, '::before', '::after']) {
      const style = getComputedStyle(element, pseudo);
      const lasts = (durations) => durations.split(',').some((d) => parseFloat(d) > 0);
      if ((style.animationName !== 'none' && lasts(style.animationDuration)) || lasts(style.transitionDuration))
        moving.push((element.id || element.tagName) + (pseudo || ''));
    }
  }
  return moving;
})()"""


def test_reduced_motion(page, server):
    """With prefers-reduced-motion nothing of the page's own moves: no
    animation or transition at the start, at the menu, and in the display
    loop with the on-screen keys and the share panel (the loop's picture is
    the program's, the same as the window's)"""
    page.send("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
    try:
        open_page(page, server.url + "?clock=" + CLOCK)
        if not page.evaluate("matchMedia('(prefers-reduced-motion: reduce)').matches"):
            raise Failure("the browser does not say that motion is to be reduced")
        found = {"start": page.evaluate(MOVING)}
        press(page, typed("3\n10\n"))
        page.wait_for("document.getElementById('screen-text').textContent.includes('Faites Voitre Choix:')", 10,
                      "the main menu")
        found["main menu"] = page.evaluate(MOVING)
        press(page, typed("8\n "))
        page.wait_for("document.getElementById('screen').dataset.state === 'running'", 10, "the display loop")
        tap(page, "#keypad-toggle")
        page.wait_for("!document.getElementById('keypad').hidden", 5, "the on-screen keys")
        tap(page, "#share")
        page.wait_for("document.getElementById('share-link').value !== ''", 10, "the shared link")
        found["display loop, keys and share panel"] = page.evaluate(MOVING)
    finally:
        page.send("Emulation.setEmulatedMedia", features=[])
    moving = {state: what for state, what in found.items() if what}
    if moving:
        raise Failure("moving under reduced motion: " + "; ".join(f"{s}: {', '.join(w)}" for s, w in moving.items()))


HEARD_LOOP_SECONDS = 10
HEARD_LOOP_LINES = 6  # a handful: the loop's status lines and their changes


def test_display_loop_heard_sparingly(page, server):
    """Ten seconds of the display loop, with a key that changes its status
    half way, add only a handful of lines to the live region, among them
    the status line the key changed"""
    open_page(page, server.url + "?keys=3%7Benter%7D10%7Benter%7D8%7Benter%7D&clock=" + CLOCK)
    page.wait_for("[...document.querySelectorAll('#spoken p')].some((p) => p.textContent === 'M - Return to Main Menu')",
                  10, "the instructions said")
    page.evaluate("window.heard = []; new MutationObserver((changes) => { for (const change of changes) "
                  "for (const node of change.addedNodes) window.heard.push(node.textContent); })"
                  ".observe(document.getElementById('spoken'), { childList: true })")
    press(page, typed(" "))
    page.wait_for("document.getElementById('screen').dataset.state === 'running'", 10, "the display loop")
    time.sleep(HEARD_LOOP_SECONDS / 2)
    press(page, typed("x"))
    time.sleep(HEARD_LOOP_SECONDS / 2)
    heard = page.evaluate("window.heard")
    if len(heard) > HEARD_LOOP_LINES or "Accel Factor : 5" not in heard:
        raise Failure(f"{HEARD_LOOP_SECONDS} s of the display loop said {len(heard)} lines: {heard[:20]}")


def cell_point(page, row, column, across=0.5):
    """A point of the screen's cell at `row` and `column` (from 0) of its 80 x
    25, `across` of the way through it from its left."""
    left, top, width, height = page.evaluate("(() => { const b = document.getElementById('screen')"
                                             ".getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; })()")
    return left + (column + across) * width / 80, top + (row + 0.5) * height / 25


def drag(page, start, end, steps=10):
    """The mouse's left button pressed at `start`, moved to `end` and let go."""
    page.send("Input.dispatchMouseEvent", type="mouseMoved", x=start[0], y=start[1])
    page.send("Input.dispatchMouseEvent", type="mousePressed", x=start[0], y=start[1], button="left", clickCount=1)
    for step in range(1, steps + 1):
        x, y = (a + (b - a) * step / steps for a, b in zip(start, end))
        page.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1)
    page.send("Input.dispatchMouseEvent", type="mouseReleased", x=end[0], y=end[1], button="left", clickCount=1)


def axe_violations(page, axe_source):
    """axe-core's violations on the page as it is now: rule, impact and the
    first element of each."""
    if not page.evaluate("typeof window.axe === 'object'"):
        page.evaluate(axe_source)
    return page.evaluate("axe.run(document, { resultTypes: ['violations'] }).then((r) => r.violations.map("
                         "(v) => `${v.id} (${v.impact}): ${v.nodes[0] ? v.nodes[0].target.join(' ') : ''}`))")


@pytest.fixture(scope="module")
def axe_source(page_dir):
    """axe-core's script, as scripts/build-web installed it beside the page."""
    axe_file = os.path.join(os.path.dirname(page_dir), "npm", "node_modules", "axe-core", "axe.min.js")
    if not os.path.exists(axe_file):
        message = f"missing: {axe_file} (scripts/build-web installs the page's npm packages)"
        if os.environ.get("CI"):
            raise Failure(message)
        pytest.skip(message)
    with open(axe_file) as f:
        return f.read()


def test_accessibility(page, server, axe_source):
    """axe-core finds no violation at the start, at the main menu, in the
    display loop, with the on-screen keys, with the share panel open and with
    a refusal notice"""
    found = {}

    def check(state):
        found[state] = axe_violations(page, axe_source)

    open_page(page, server.url + "?clock=" + CLOCK)
    check("start")
    press(page, typed("3\n10\n"))
    page.wait_for("document.getElementById('screen-text').textContent.includes('Faites Voitre Choix:')", 10,
                  "the main menu")
    check("main menu")
    press(page, typed("8\n "))
    page.wait_for("document.getElementById('screen').dataset.state === 'running'", 10, "the display loop")
    check("display loop")
    tap(page, "#keypad-toggle")
    page.wait_for("!document.getElementById('keypad').hidden", 5, "the on-screen keys")
    check("on-screen keys")
    tap(page, "#share")
    page.wait_for("!document.getElementById('share-panel').hidden", 5, "the share panel")
    check("share panel")
    open_link(page, server.url + "?speed=fast")
    page.wait_for("!document.getElementById('notice').hidden", 20, "the refusal")
    check("refusal notice")
    bad = {state: violations for state, violations in found.items() if violations}
    if bad:
        raise Failure("axe-core: " + "; ".join(f"{state}: {', '.join(v)}" for state, v in bad.items()))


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


# ---- shared sessions: #r=1.CRC.DATA links ----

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


def open_link(page, url):
    """Opens `url` afresh: a link that differs only after the # would not load."""
    page.navigate("about:blank")
    page.wait_for("location.href === 'about:blank'", 10, "a blank page")
    page.navigate(url)
    page.wait_for("document.getElementById('screen') && !['loading', 'reading-link']"
                  ".includes(document.getElementById('screen').dataset.state)", 20, "the page to start")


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


def test_server_stops_on_sigterm(page, server):
    """Last: the page is closed first, as a user leaves it."""
    page.close()
    if not server.stop():
        raise Failure("the server did not end cleanly within 10 s of SIGTERM")


def print_figures(figures):
    print("figures:")
    if "download" in figures:
        print(f"  download: {figures['download']} bytes")
    if "idle" in figures:
        shares = ", ".join(f"{kind} {share:.2f} %" for kind, share in sorted(figures["idle"].items()) if share)
        print(f"  idle CPU at the menu prompt, % of a core: {shares or 'none'}")
    if "typed link" in figures:
        print(f"  the Share link of a session typed on the page (cube, colours, a second of display): "
              f"{figures['typed link']} characters")
    for name, length, seconds, longest, slowest, memory in figures.get("long links", []):
        print(f"  the {name} link ({length} characters): replayed in {seconds:.1f} s; the page's longest task "
              f"{longest:.0f} ms, its slowest answer to the test {slowest * 1000:.0f} ms; its renderer's memory "
              f"grew by {memory:.0f} MiB at most")
