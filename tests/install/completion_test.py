#!/usr/bin/python3
"""The bash completion: options complete from what vev --help lists, and each
option's value completes by its kind (files, folders, or nothing).

usage: completion_test.py VEV COMPLETION
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from manual_test import help_options  # noqa: E402

# Completes the words given as arguments, the last one being the word under
# the cursor, as bash does on Tab.
COMPLETE = """
source "$COMPLETION"
complete -p vev >/dev/null || { echo "no completion registered for vev"; exit 3; }
COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
_vev
printf '%s\\n' "${COMPREPLY[@]}"
"""


def complete(vev, completion, words, folder):
    env = dict(os.environ, COMPLETION=completion, PATH=os.path.dirname(vev) + os.pathsep + os.environ["PATH"])
    run = subprocess.run(["bash", "-c", COMPLETE, "bash", "vev", *words], capture_output=True, text=True,
                         env=env, cwd=folder, timeout=30)
    if run.returncode != 0:
        return None, run.stdout + run.stderr
    return sorted(line for line in run.stdout.splitlines() if line), ""


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    vev, completion = (os.path.abspath(path) for path in sys.argv[1:])
    long_options = sorted(name for name in help_options(vev) if name.startswith("--"))
    cases = [
        (["--"], long_options),
        (["--k"], ["--keys", "--keys-file"]),
        (["-"], sorted(long_options + ["-h"])),
        (["--trace", ""], ["keys.txt", "shots", "trace.txt"]),
        (["--keys-file", "k"], ["keys.txt"]),
        (["--snapshots", ""], ["shots"]),
        (["--headless", "--snapshots", "s"], ["shots"]),
        (["--scale", ""], []),
        (["--keys", ""], []),
        (["--clock", "1"], []),
        (["--headless", ""], []),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name in ("keys.txt", "trace.txt"):
            open(os.path.join(folder, name), "w").close()
        os.mkdir(os.path.join(folder, "shots"))
        for words, expected in cases:
            got, errors = complete(vev, completion, words, folder)
            line = "vev " + " ".join(words) + "<Tab>"
            if got != expected:
                failures += 1
                print(f"FAIL: {line}: expected {expected}, got {got} {errors}".rstrip())
            else:
                print(f"ok: {line} -> {expected}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
