"""The bash completion: options complete from what vev --help lists, and each
option's value completes by its kind (files, folders, or nothing).

Run by CTest (install_bash_completion) with --vev; it completes with
packaging/vev.bash-completion.
"""

import os
import subprocess

import pytest

from vevtest.runner import help_options

# Completes the words given as arguments, the last one being the word under
# the cursor, as bash does on Tab.
COMPLETE = """
source "$COMPLETION"
complete -p vev >/dev/null || { echo "no completion registered for vev"; exit 3; }
COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
_vev
printf '%s\\0' "${COMPREPLY[@]}"
"""


def complete(vev, completion, words, folder):
    env = dict(os.environ, COMPLETION=completion, PATH=os.path.dirname(vev) + os.pathsep + os.environ["PATH"])
    run = subprocess.run(["bash", "-c", COMPLETE, "bash", "vev", *words], capture_output=True, text=True,
                         env=env, cwd=folder, timeout=30)
    if run.returncode != 0:
        return None, run.stdout + run.stderr
    # One name a NUL: a name may hold a newline.
    return sorted(name for name in run.stdout.split("\0") if name), ""


LONG = "every long option of vev --help"
CASES = [
    (["--"], [LONG]),
    (["--k"], ["--keys", "--keys-file", "--keys-link"]),
    (["-"], [LONG, "-h"]),
    (["--trace", ""], ["FILM.GIF", "film.gif", "keys.txt", "new\nline.txt", "shots", "trace.txt"]),
    (["--keys-file", "k"], ["keys.txt"]),
    (["--trace", "new"], ["new\nline.txt"]),
    (["--capture", ""], ["FILM.GIF", "film.gif", "shots"]),
    (["--capture", "f"], ["film.gif"]),
    (["--capture", "k"], []),
    (["--snapshots", ""], ["shots"]),
    (["--headless", "--snapshots", "s"], ["shots"]),
    (["--scale", ""], []),
    (["--keys", ""], []),
    (["--clock", "1"], []),
    (["--headless", ""], []),
]


@pytest.fixture(scope="module")
def folder(work):
    """Where Tab is pressed: files (films, a name with a newline) and a folder to complete."""
    for name in ("keys.txt", "trace.txt", "film.gif", "FILM.GIF", "new\nline.txt"):
        open(os.path.join(work, name), "w").close()
    os.mkdir(os.path.join(work, "shots"))
    return work


@pytest.fixture(scope="module")
def long_options(vev):
    return [name for name in help_options(vev) if name.startswith("--")]


@pytest.mark.parametrize("words, expected", CASES,
                         ids=["vev " + " ".join(words).replace("\n", "\\n") + "<Tab>" for words, _ in CASES])
def test_completes(vev, source, folder, long_options, words, expected):
    expected = sorted(name for item in expected for name in (long_options if item == LONG else [item]))
    got, errors = complete(vev, os.path.join(source, "packaging", "vev.bash-completion"), words, folder)
    line = "vev " + " ".join(words) + "<Tab>"
    assert got == expected, f"{line}: expected {expected}, got {got} {errors}".rstrip()
