"""What the Python tests share: the X server and the window, the browser,
pictures and PNG files, and runs of vev. pytest finds this package through
tests/pytest.ini; the tests' options and fixtures are in tests/conftest.py."""


class Failure(AssertionError):
    """A check that did not hold, said in a sentence."""
