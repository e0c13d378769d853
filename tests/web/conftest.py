"""The fixtures of the browser tests (page_*_test.py beside this file): the
built page, its server (each way the page runs), one headless Chromium for
each test file and way, the headless snapshots of vevtest.page.SESSION,
scratch folders, axe-core's script, and the figures a file measured, printed
at its end. What the tests do on the
page (open it, type, tap, compare the canvas) is in vevtest.page.

Each file has a server and a browser of its own for each way, and its tests
run in their order in it: a test may go on from the page its predecessor
left.
"""

import os
import tempfile

import pytest

from vevtest import Failure, browser
from vevtest.page import LAST_KEY, SERVERS, SESSION, Server
from vevtest.runner import headless_shots
from vevtest.tools import require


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
    """The page served each way it runs (vevtest.page.SERVERS): isolated, and
    from a plain static host, where the program's waits suspend it. Every
    test that opens the page runs on both, a file's tests in their order on
    one and then on the other."""
    server = Server(page_dir, request.param)
    yield server
    server.stop()


@pytest.fixture(scope="module")
def page(server):
    """The browser; once a file's tests are done, whatever the server's
    Content-Security-Policy blocked in any of them fails the file."""
    require(modules=["python3-websocket"])
    page = browser.Browser()
    yield page
    messages = page.console_messages()
    blocked = page.policy_violations()
    page.close()
    if messages:
        print("the page's console:\n  " + "\n  ".join(messages[-20:]))
    if blocked:
        pytest.fail("the Content-Security-Policy blocked:\n  " + "\n  ".join(blocked[:20]))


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


def print_figures(figures):
    if not figures:
        return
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
