"""The web page for everyone, in a real browser: the screen as text (the
live region, the text layer over the canvas, selecting and copying, F6),
the browser's zoom, reduced motion, the display loop heard sparingly, and
axe-core's checks.

Run by CTest (web_page_access, in the plain build) once scripts/build-web
has built the page; alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/web/page_access_test.py --page build-web/page
  --vev build/src/vev
(the options: tests/conftest.py; -k TEXT runs only the tests whose name holds
TEXT). The fixtures are in conftest.py beside this file.
"""

import contextlib
import time

from vevtest import Failure
from vevtest.page import CTRL, axe_violations, open_link, open_page, press, tap, typed
from vevtest.runner import CLOCK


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
ZOOMS = (1.5, 2.0, 4.0)
# The screen where its text is 40 columns over the picture.
GRAPHICS_MENU = "3{enter}10{enter}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}y{enter} "
# The screen's size on the display, in device pixels.
SCREEN_ON_DISPLAY = """(() => {
  const box = document.getElementById('screen').getBoundingClientRect();
  return [box.width * devicePixelRatio, box.height * devicePixelRatio];
})()"""


@contextlib.contextmanager
def zoomed(page, zoom, at_100=False):
    """The browser's window as at the zoom `zoom` (1.5 for 150 %); with
    `at_100`, the window of the same device pixels at 100 %."""
    page.send("Emulation.clearDeviceMetricsOverride")
    page.navigate("about:blank")
    page.wait_for("location.href === 'about:blank'", 10, "a blank page")
    width, height = page.evaluate("[innerWidth, innerHeight]")
    width, height = round(width / zoom), round(height / zoom)
    if at_100:
        width, height, zoom = round(width * zoom), round(height * zoom), 1
    page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=zoom, mobile=False)
    try:
        yield
    finally:
        page.send("Emulation.clearDeviceMetricsOverride")


def scroll_tap(page, selector):
    page.evaluate("document.querySelector(%r).scrollIntoView({ block: 'nearest' })" % selector)
    tap(page, selector)


def zoom_states(page, server, check):
    """The states the zoom test looks at, `check(state, columns)` in each:
    the main menu, with the on-screen keys and the share panel open (whose
    keys then type), the menu over the picture and a refusal notice."""
    open_page(page, server.url + "?keys=3%7Benter%7D10%7Benter%7D&clock=" + CLOCK)
    page.wait_for("document.getElementById('screen-text').textContent.includes('Faites Voitre Choix:')", 10,
                  "the main menu")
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


def test_zoom(page, server, axe_source):
    """At 150 %, 200 % and 400 % zoom the screen is at least as large on the
    display as at 100 % (the page scrolls down to the controls instead),
    every control is in view, the page does not scroll sideways, the screen
    keeps its 4:3 and its text layer's characters lie over their cells, with
    the on-screen keys and the share panel open too, in 80 and in 40
    columns; the keys type, and axe-core finds no violation"""
    for zoom in ZOOMS:
        at_100 = {}
        with zoomed(page, zoom, at_100=True):
            zoom_states(page, server, lambda state, columns: at_100.__setitem__(state, page.evaluate(SCREEN_ON_DISPLAY)))
        with zoomed(page, zoom):
            problems = {}

            def check(state, columns):
                # Within a device pixel: the zoomed window's CSS pixels are whole.
                shown = page.evaluate(SCREEN_ON_DISPLAY)
                found = [f"the screen is {shown[0]:.1f} x {shown[1]:.1f} device pixels, at 100 % "
                         f"{at_100[state][0]:.1f} x {at_100[state][1]:.1f}"] \
                    if any(now < then - 1 for now, then in zip(shown, at_100[state])) else []
                found += page.evaluate(LAYOUT_PROBLEMS)
                miss, where = page.evaluate(TEXT_OVER_CELLS % columns)
                if miss > 0.25:
                    found.append(f"the text layer's {where} is {miss:.2f} cells off its cell")
                found += axe_violations(page, axe_source)
                if found:
                    problems[state] = found

            zoom_states(page, server, check)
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
