"""The window's tests share one virtual X display a file, and the
environment that puts vev's window on it."""

import pytest

from vevtest.display import start_xvfb, window_env
from vevtest.tools import require


@pytest.fixture(scope="module")
def server():
    require("Xvfb", "xdotool", modules=["python3-xlib"])
    server = start_xvfb()
    yield server
    server.stop()


@pytest.fixture(scope="module")
def env(server):
    return window_env(server.name)
