"""Options and fixtures of the Python tests, for pytest (see pytest.ini).

Each test file is registered with CTest, which passes what it needs: the
built vev, the build folder, the page's folder, whether vev was built with
the sanitizers."""

import os
import tempfile

import pytest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP = 77  # CTest's SKIP_RETURN_CODE for the Python tests


def pytest_addoption(parser):
    group = parser.getgroup("vev")
    group.addoption("--vev", help="the built vev (for the browser test: the native one)")
    group.addoption("--build", help="the CMake build folder that made vev (install tests)")
    group.addoption("--page", help="the built web page (build-web/page)")
    group.addoption("--sanitized", action="store_true",
                    help="vev was built with the sanitizers: figures of time are printed, not held to limits")
    group.addoption("--no-window", action="store_true",
                    help="vev was built without the window (VEV_WINDOW=OFF): nothing opens it")
    group.addoption("--keep", help="a folder that receives the pictures the window or page showed")
    group.addoption("--runs", type=int, default=24, help="lost-display test: the runs that kill the server")


def _path_option(config, name):
    value = config.getoption(name)
    if not value:
        raise pytest.UsageError(f"--{name} is needed")
    return os.path.realpath(value)


@pytest.fixture(scope="session")
def vev(pytestconfig):
    return _path_option(pytestconfig, "vev")


@pytest.fixture(scope="session")
def build(pytestconfig):
    return _path_option(pytestconfig, "build")


@pytest.fixture(scope="session")
def source():
    return SOURCE


@pytest.fixture(scope="session")
def sanitized(pytestconfig):
    return pytestconfig.getoption("sanitized")


@pytest.fixture(scope="session")
def keep(pytestconfig):
    folder = pytestconfig.getoption("keep")
    if folder:
        os.makedirs(folder, exist_ok=True)
    return folder


@pytest.fixture(scope="module")
def work():
    """A scratch folder for the tests of one file."""
    with tempfile.TemporaryDirectory(prefix="vev-test-") as folder:
        yield folder


def pytest_sessionfinish(session, exitstatus):
    """A file whose every test was skipped (a missing tool) tells CTest so;
    one that collected no test at all fails (pytest's status 5), so that a
    test renamed out of pytest's sight is not taken for a pass."""
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    stats = reporter.stats if reporter else {}
    if exitstatus == pytest.ExitCode.OK and stats.get("skipped") and not stats.get("passed"):
        session.exitstatus = SKIP
    elif exitstatus == pytest.ExitCode.NO_TESTS_COLLECTED:
        print("no tests collected: a failure, not a pass")
