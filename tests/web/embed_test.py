"""The web page in any page: served by a plain static host (no isolation
headers, no service worker), opened directly, in a frame of a page of its
own host and in a frame of another origin's page, where the program's waits
suspend it instead of sleeping on shared memory. In each the canvas shows
the headless pictures and typed keys reach the program; in a frame the page
fits it and still goes fullscreen; Share's HTML embeds the session.

Run by CTest (web_embed, in the plain build) once scripts/build-web has built
the page; alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/web/embed_test.py --page build-web/page --vev build/src/vev
"""

import html.parser
import os
import time
import urllib.parse

import pytest

from vevtest import Failure, browser
from vevtest.page import Server, expect_picture
from vevtest.runner import CLOCK, headless_shots
from vevtest.tools import require

MENU = "3{enter}10{enter}"
STEPS = [(MENU, "menu"), ("4{enter}1{enter}", "cube-question")]
TYPED = [("4", "Digit4", "4", 52), ("Enter", "Enter", "\r", 13), ("1", "Digit1", "1", 49), ("Enter", "Enter", "\r", 13)]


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


@pytest.fixture(scope="module")
def host(page_dir):
    """The plain host; `other` is its address under another origin (the
    same server as localhost rather than 127.0.0.1)."""
    server = Server(page_dir, "plain")
    server.other = server.url.replace("127.0.0.1", "localhost")
    yield server
    server.stop()


@pytest.fixture(scope="module")
def page(host):
    require(modules=["python3-websocket"])
    page = browser.Browser()
    yield page
    page.close()


@pytest.fixture(scope="module")
def reference(vev, tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("embed-reference"))
    headless_shots(vev, STEPS, "11{enter}  ", folder, timeout=120)
    return folder


def frame_page(origin, src):
    return origin + "frame.html?src=" + urllib.parse.quote(src, safe="")


# Where the page is opened: its address, and the frame page that shows it.
WAYS = {
    "directly": lambda host, src: None,
    "in a frame of its own host's page": lambda host, src: frame_page(host.url, src),
    "in a frame of another origin's page": lambda host, src: frame_page(host.other, src),
}


def opened(page, host, way, src):
    """The page at `src`, opened `way`: the view to evaluate in."""
    around = WAYS[way](host, src)
    page.navigate("about:blank")
    page.wait_for("location.href === 'about:blank'", 10, "a blank page")
    # The last page's frame, if still listed, would be taken for this one's.
    deadline = time.monotonic() + 10
    while page.frame_targets():
        if time.monotonic() > deadline:
            raise Failure(f"the last page's frames stay: {page.frame_targets()}")
        time.sleep(0.05)
    page.navigate(around or src)
    if not around:
        view = page
    else:
        page.wait_for("document.getElementById('vev') !== null", 10, "the frame")
        view = page.frame("#vev", src.split("?")[0].split("#")[0])
    view.wait_for("document.getElementById('screen') && window.vevPage && vevPage.counts.frames > 0", 20,
                  "the page to start")
    return view


def screen_point(page, view):
    """The middle of the canvas, in the top page's coordinates."""
    x, y = view.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect(); "
                         "return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    if view is not page:
        left, top = page.evaluate("(() => { const r = document.getElementById('vev').getBoundingClientRect(); "
                                  "return [r.x, r.y]; })()")
        x, y = x + left, y + top
    return x, y


# The page in view hears the mouse move over it.
HEARS_THE_MOUSE = ("window.vevMouseHeard = false; addEventListener('mousemove', () => { window.vevMouseHeard = true; }, "
                   "{ capture: true, once: true }); true")


def click(page, view, point, timeout=10):
    """A click at `point` of the top page, once `view` hears the mouse there:
    the browser routes input to another origin's frame (a process of its
    own) only after that frame's first pictures have reached it, which on a
    busy machine is a while after the page in it has started; a click before
    went to the frame's page around it."""
    view.evaluate(HEARS_THE_MOUSE)
    deadline = time.monotonic() + timeout
    nudge = 0
    while not view.evaluate("window.vevMouseHeard"):
        if time.monotonic() > deadline:
            raise Failure(f"the mouse at {point} never reached the page")
        nudge = 1 - nudge
        page.send("Input.dispatchMouseEvent", type="mouseMoved", x=point[0] + nudge, y=point[1])
        time.sleep(0.05)
    for kind in ("mousePressed", "mouseReleased"):
        page.send("Input.dispatchMouseEvent", type=kind, x=point[0], y=point[1], button="left", clickCount=1)


@pytest.mark.parametrize("way", WAYS)
def test_keys_session_anywhere(page, host, reference, way):
    """A ?keys= session shows the headless picture, without isolation; a
    click on the screen gives it the keyboard, and the keys typed there
    reach the program"""
    view = opened(page, host, way, host.url + "?keys=" + MENU.replace("{", "%7B").replace("}", "%7D") +
                  "&clock=" + CLOCK)
    if view.evaluate("crossOriginIsolated"):
        raise Failure("the plain host's page is cross-origin isolated")
    expect_picture(view, reference, "menu", None)
    view.wait_for("document.getElementById('screen').dataset.state === 'waiting'", 10, "the menu's prompt")
    click(page, view, screen_point(page, view))
    for key, code, text, key_code in TYPED:
        page.key(key, code, text, key_code)
    expect_picture(view, reference, "cube-question", None)


# What a frame would cut off or scroll: the page wider or taller than its
# window, the screen off its 4:3 or outside the window, a control out of view.
FITS = """(() => {
  const problems = [];
  const root = document.documentElement;
  if (root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight)
    problems.push(`the page is ${root.scrollWidth} x ${root.scrollHeight} in ${root.clientWidth} x ${root.clientHeight}`);
  for (const element of document.querySelectorAll('#screen, #controls button')) {
    const box = element.getBoundingClientRect();
    if (box.left < 0 || box.top < 0 || box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5)
      problems.push(`${element.id} at ${[box.left, box.top, box.width, box.height].map(Math.round)}`);
  }
  const screen = document.getElementById('screen').getBoundingClientRect();
  if (Math.abs(screen.width * 3 / 4 - screen.height) > 1) problems.push(`the screen is ${screen.width} x ${screen.height}`);
  return problems;
})()"""


def test_frame_fits_and_goes_fullscreen(page, host):
    """In another origin's frame the page fits the frame, and Fullscreen
    makes it fill the screen"""
    view = opened(page, host, "in a frame of another origin's page", host.url + "?clock=" + CLOCK)
    problems = view.evaluate(FITS)
    if problems:
        raise Failure("in a frame of 800 x 600: " + ", ".join(problems))
    x, y = view.evaluate("(() => { const r = document.getElementById('fullscreen').getBoundingClientRect(); "
                         "return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    left, top = page.evaluate("(() => { const r = document.getElementById('vev').getBoundingClientRect(); "
                              "return [r.x, r.y]; })()")
    click(page, view, (x + left, y + top))
    view.wait_for("document.fullscreenElement !== null", 10, "the page in fullscreen")


class FrameTag(html.parser.HTMLParser):
    def handle_starttag(self, tag, attrs):
        if tag == "iframe":
            self.attributes = dict(attrs)


def test_share_embeds(page, host, reference):
    """Share offers, beside the link, HTML that shows the session in another
    page: a frame of the link that may go fullscreen, which replays there"""
    view = opened(page, host, "directly", host.url + "?clock=" + CLOCK)
    for key, code, text, key_code in [("3", "Digit3", "3", 51), ("Enter", "Enter", "\r", 13), ("1", "Digit1", "1", 49),
                                      ("0", "Digit0", "0", 48), ("Enter", "Enter", "\r", 13)]:
        page.key(key, code, text, key_code)
    expect_picture(view, reference, "menu", None)
    page.evaluate("document.getElementById('share').click()")
    link, snippet = page.wait_for("document.getElementById('share-embed').value && "
                                  "[document.getElementById('share-link').value, "
                                  "document.getElementById('share-embed').value]", 10, "the shared link")
    tag = FrameTag()
    tag.feed(snippet)
    attributes = getattr(tag, "attributes", {})
    if attributes.get("src") != link or "fullscreen" not in attributes.get("allow", "") or \
            "allowfullscreen" not in attributes:
        raise Failure(f"the HTML to embed is {snippet!r}, for the link {link!r}")
    shown = opened(page, host, "in a frame of another origin's page", link)
    shown.wait_for("document.getElementById('replay').dataset.state === 'done'", 30, "the replay in the frame")
    expect_picture(shown, reference, "menu", None)


def test_own_server_in_a_frame(page_dir, page, host, reference):
    """The page as vev-page serves it (isolation headers, its
    Content-Security-Policy) in a frame of another origin's page: not
    isolated there, it runs the session with its waits suspended"""
    server = Server(page_dir, "isolated")
    try:
        src = server.url + "?keys=" + MENU.replace("{", "%7B").replace("}", "%7D") + "&clock=" + CLOCK
        page.navigate("about:blank")
        page.wait_for("location.href === 'about:blank'", 10, "a blank page")
        page.navigate(frame_page(host.other, src))
        page.wait_for("document.getElementById('vev') !== null", 10, "the frame")
        view = page.frame("#vev", server.url)
        view.wait_for("document.getElementById('screen') && window.vevPage && vevPage.counts.frames > 0", 20,
                      "the page to start in the frame")
        if view.evaluate("crossOriginIsolated"):
            raise Failure("the framed page is cross-origin isolated")
        expect_picture(view, reference, "menu", None)
    finally:
        server.stop()
