"""Pictures saved from the web page, in a real browser: a ?keys= link's
{shot NAME} is saved only once the viewer says yes, as the headless
snapshot's picture; the Screenshot button's 960 x 720 file.

Run by CTest (web_page_shots, in the plain build) once scripts/build-web
has built the page; alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/web/page_shots_test.py --page build-web/page
  --vev build/src/vev
(the options: tests/conftest.py; -k TEXT runs only the tests whose name holds
TEXT). The fixtures are in conftest.py beside this file.
"""

import glob
import os
import time

from vevtest import Failure
from vevtest import pictures as xshots  # the snapshots' PNG files and the comparison
from vevtest.page import expect_picture, open_link, tap
from vevtest.runner import CLOCK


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
