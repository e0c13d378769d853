"""The web page's keys in a real browser: the on-screen keys type, a
touch-only session on a phone-sized screen has every key the program takes
and builds the README's textured face with them alone, and the page takes
the keys the program uses and leaves the browser's shortcuts.

Run by CTest (web_page_keys, in the plain build) once scripts/build-web
has built the page; alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/web/page_keys_test.py --page build-web/page
  --vev build/src/vev
(the options: tests/conftest.py; -k TEXT runs only the tests whose name holds
TEXT). The fixtures are in conftest.py beside this file.
"""

import re

from vevtest import Failure
from vevtest.page import ALT, CTRL, ENTER, SESSION, expect_picture, open_link, open_page, tap
from vevtest.runner import CLOCK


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


# Keys the page takes (no scrolling, no find, no reload) and keys it leaves
# to the browser: (key, code, text, Windows key code, modifiers, taken).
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


# A name a screen reader says whatever its punctuation setting: letters and
# digits, in words.
SAID = re.compile(r"[A-Za-z0-9]+( [A-Za-z0-9]+)*")


def accessible_names(page, selector):
    """The accessible name of each element `selector` finds, as the browser
    computes it for a screen reader."""
    document = page.send("DOM.getDocument", depth=0)["root"]["nodeId"]
    names = []
    for node in page.send("DOM.querySelectorAll", nodeId=document, selector=selector)["nodeIds"]:
        tree = page.send("Accessibility.getPartialAXTree", nodeId=node, fetchRelatives=False)["nodes"]
        names.append(tree[0].get("name", {}).get("value", "") if tree else "")
    return names


def test_on_screen_key_names(page, server):
    """Every on-screen key has a name of its own that a screen reader says:
    a letter, a digit or words, not a sign it may say as nothing"""
    open_page(page, server.url + "?clock=" + CLOCK)
    if page.evaluate("document.getElementById('keypad').hidden"):
        tap(page, "#keypad-toggle")
    names = accessible_names(page, "#keypad button")
    unsaid = [name for name in names if not SAID.fullmatch(name)]
    if unsaid or len({name.lower() for name in names}) != len(names):
        raise Failure(f"on-screen keys named {unsaid or names}")
