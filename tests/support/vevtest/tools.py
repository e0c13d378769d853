"""The programs and modules a test needs: it is skipped without them, or
fails when the environment variable CI says a missing one is a fault."""

import importlib.util
import os
import shutil

import pytest


def require(*tools, modules=()):
    """Skips the calling test (fails it under CI) unless every program in
    `tools` is on the PATH and every Python module in `modules` (by its
    Debian package's name: python3-xlib imports Xlib) can be imported."""
    import_names = {"python3-xlib": "Xlib", "python3-websocket": "websocket"}
    missing = [tool for tool in tools if not shutil.which(tool)]
    missing += [module for module in modules if importlib.util.find_spec(import_names[module]) is None]
    if missing:
        message = "missing: " + ", ".join(missing) + " (scripts/debian-packages.txt lists them)"
        if os.environ.get("CI"):
            pytest.fail(message)
        pytest.skip(message)
