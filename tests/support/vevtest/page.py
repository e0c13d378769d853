"""The built web page served from 127.0.0.1 and opened in the browser: by
scripts/serve-page.py, with the isolation headers (the program's worker
shares memory with the page), or by a plain static host (plain_host.py),
where the program's waits suspend it instead."""

import base64
import os
import subprocess
import time

from . import Failure
from . import pictures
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
    """The canvas's pixels in `view` (a page, or a frame of one)."""
    width, height, data = view.evaluate(CANVAS_PIXELS)
    return pictures.Picture(width, height, base64.b64decode(data))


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
