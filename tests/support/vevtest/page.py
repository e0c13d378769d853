"""The built web page served from 127.0.0.1 and opened in the browser
(browser.Browser), each way it runs (SERVERS): by scripts/serve-page.py, with
the isolation headers (the program's worker shares memory with the page), or
by a plain static host (plain_host.py), where the program's waits suspend it
instead; and what the browser tests do there: open it, type and tap, read the
canvas's picture and compare it with a headless snapshot, ask axe-core.
tests/web/conftest.py has the fixtures that start the server and the browser;
SESSION is the session they type, whose headless snapshots its `reference`
fixture makes."""

import base64
import os
import subprocess
import time

from . import Failure, pictures
from .runner import CLOCK

MATCH_TIMEOUT = 15.0  # seconds for the canvas to show a step's picture
HERE = os.path.dirname(os.path.abspath(__file__))
# The two ways the page runs, by the server that serves it.
SERVERS = {"isolated": [os.path.join(HERE, "..", "..", "..", "scripts", "serve-page.py"), "--port", "0"],
           "plain": [os.path.join(HERE, "plain_host.py")]}


class Server:
    """The page's folder served on a free port, as `path` (a key of SERVERS)
    has it; `url` is its address."""

    def __init__(self, page_dir, path="isolated"):
        self.path = path
        script, *options = SERVERS[path]
        self.process = subprocess.Popen(["/usr/bin/python3", script, page_dir, *options],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("serving "):
            self.stop()
            raise Failure(f"the server did not start: {line!r}")
        self.url = line.split()[1]

    def stop(self):
        """SIGTERM; True if the server ended cleanly within 10 s."""
        if self.process.poll() is not None:
            return False
        self.process.terminate()
        try:
            return self.process.wait(10) == 0
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return False


def open_page(page, url):
    """Navigates to `url` and waits until the program shows a picture (or has ended)."""
    page.navigate(url)
    page.wait_for("document.getElementById('screen') && document.getElementById('screen').dataset.state !== "
                  "'loading' && (window.vevPage.counts.frames > 0 || document.getElementById('screen')"
                  ".dataset.state === 'ended')", 20, "the page to start")


def page_run_seconds(page, server, script, parameters=""):
    """From navigation to the end of the run, as the page's own clock says."""
    open_page(page, server.url + "?keys=" + script.replace("%", "%25") + "&clock=" + CLOCK + parameters)
    page.wait_for("document.getElementById('screen').dataset.state === 'ended'", 120, "the end of the script")
    return page.evaluate("window.vevPage.endedAt") / 1000.0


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

# The canvas's pixels, as RGB in base64.
CANVAS_PIXELS = """(() => {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const rgb = new Uint8Array(canvas.width * canvas.height * 3);
  for (let i = 0, j = 0; i < data.length; i += 4, j += 3) {
    rgb[j] = data[i]; rgb[j + 1] = data[i + 1]; rgb[j + 2] = data[i + 2];
  }
  let text = '';
  for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return [canvas.width, canvas.height, btoa(text)];
})()"""


def canvas_picture(view):
    """The canvas's picture as it is now, at its own size, in `view` (a page,
    or a frame of one)."""
    width, height, data = view.evaluate(CANVAS_PIXELS)
    return pictures.Picture(width, height, base64.b64decode(data))


def state(page):
    return page.evaluate("document.getElementById('screen').dataset.state")


def expect_picture(view, reference, name, keep):
    """`view`'s canvas shows the headless snapshot `name` of `reference` (its
    cursor's cell aside) within MATCH_TIMEOUT; kept in `keep` if given."""
    expected = pictures.read_png(os.path.join(reference, name + ".png"))
    with open(os.path.join(reference, name + ".txt")) as f:
        masked = pictures.cursor_mask(f.read(), expected.width, expected.height)
    deadline = time.monotonic() + MATCH_TIMEOUT
    while True:
        shown = canvas_picture(view)
        if (shown.width, shown.height) == (expected.width, expected.height):
            count, first = pictures.differences(expected, shown, masked)
            if count == 0:
                break
            what = f"{count} pixels differ, the first at {first[:2]}: expected {first[2]}, page {first[3]}"
        else:
            what = f"the canvas is {shown.width} x {shown.height}, not {expected.width} x {expected.height}"
        if time.monotonic() > deadline:
            if keep:
                pictures.write_png(os.path.join(keep, name + "-page.png"), shown)
            raise Failure(f"step {name}: the canvas never showed the headless picture ({what})")
        time.sleep(0.03)
    if keep:
        pictures.write_png(os.path.join(keep, name + ".png"), shown)


def press(page, keys):
    for key, code, text, key_code in keys:
        page.key(key, code, text, key_code)


def tap(page, selector):
    """A press of the mouse (or a finger) on the element's centre."""
    x, y = page.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect(); "
                         "return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector)
    for kind in ("mousePressed", "mouseReleased"):
        page.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)


# The modifiers of a key event, as the DevTools protocol numbers them.
CTRL, ALT = 2, 1


def axe_violations(page, axe_source):
    """axe-core's violations on the page as it is now: rule, impact and the
    first element of each."""
    if not page.evaluate("typeof window.axe === 'object'"):
        page.evaluate(axe_source)
    return page.evaluate("axe.run(document, { resultTypes: ['violations'] }).then((r) => r.violations.map("
                         "(v) => `${v.id} (${v.impact}): ${v.nodes[0] ? v.nodes[0].target.join(' ') : ''}`))")


def open_link(page, url):
    """Opens `url` afresh: a link that differs only after the # would not load."""
    page.navigate("about:blank")
    page.wait_for("location.href === 'about:blank'", 10, "a blank page")
    page.navigate(url)
    page.wait_for("document.getElementById('screen') && !['loading', 'reading-link']"
                  ".includes(document.getElementById('screen').dataset.state)", 20, "the page to start")
