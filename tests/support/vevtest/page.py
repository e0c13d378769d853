"""The built web page served from 127.0.0.1 (scripts/serve-page.py) and
opened in the browser."""

import os
import subprocess

from . import Failure
from .runner import CLOCK

SERVE_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts", "serve-page.py")


class Server:
    """The page's folder served on a free port; `url` is its address."""

    def __init__(self, page_dir):
        self.process = subprocess.Popen(["/usr/bin/python3", SERVE_PAGE, page_dir, "--port", "0"],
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
