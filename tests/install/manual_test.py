#!/usr/bin/python3
"""The manual page: it renders without a warning, documents every option that
vev --help lists with the same value name (and no option vev lacks), and has
the sections a user looks for.

usage: manual_test.py VEV MANUAL
"""

import os
import re
import subprocess
import sys

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEY SCRIPTS", "SNAPSHOTS", "TRACE",
            "THE WINDOW", "EXIT STATUS", "FILES"]

# An option line of vev --help: "  -h,--help ...", "  --keys SCRIPT Excludes: ...",
# "  --snapshots DIR=. ...". A value's name is in capitals, perhaps with an
# extension (FILE.gif); "Excludes:" and the like are not values.
HELP_OPTION = re.compile(r"^  (?:(-[a-zA-Z]),)?(--[a-z][a-z0-9-]*)(?: ([A-Z][A-Z0-9_:]*(?:\.[A-Za-z0-9]+)?)(?=[ =]|$))?")


def help_options(vev):
    text = subprocess.run([vev, "--help"], capture_output=True, text=True, check=True, timeout=30).stdout
    options = {}
    for line in text.splitlines():
        match = HELP_OPTION.match(line)
        if match:
            short, name, value = match.groups()
            options[name] = value
            if short:
                options[short] = None
    return options


def unroff(text):
    """A roff line as it reads: fonts dropped, escapes resolved, quotes gone."""
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\&", "").replace("\\%", "").replace("\\c", "")
    return text.replace('"', "")


def manual_options(manual):
    """The options of the OPTIONS section: the tag line after each .TP."""
    lines = open(manual, encoding="utf-8").read().splitlines()
    start = lines.index(".SH OPTIONS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    options = {}
    for i in range(start, end - 1):
        if lines[i] != ".TP":
            continue
        tag = unroff(re.sub(r"^\.[A-Z]+ ?", "", lines[i + 1]))
        names = re.findall(r"(?<![\w-])(--?[a-zA-Z][a-z0-9-]*)", tag)
        value = re.search(r"\s([A-Z][A-Z0-9_:]*(?:\.[A-Za-z0-9]+)?)\s*$", tag)
        for name in names:
            options[name] = value.group(1) if value and name.startswith("--") else None
    return options


def synopsis_options(manual):
    text = open(manual, encoding="utf-8").read()
    synopsis = text.split(".SH SYNOPSIS", 1)[1].split("\n.SH ", 1)[0]
    return set(re.findall(r"--[a-z][a-z0-9-]*", unroff(synopsis)))


def check_agreement(vev, manual):
    in_help = help_options(vev)
    in_manual = manual_options(manual)
    problems = []
    for name in sorted(n for n in set(in_help) - synopsis_options(manual) if n.startswith("--")):
        problems.append(f"{name} is in vev --help but not in the SYNOPSIS of {manual}")
    for name in sorted(set(in_help) - set(in_manual)):
        problems.append(f"{name} is in vev --help but not under OPTIONS in {manual}: add a .TP entry for it")
    for name in sorted(set(in_manual) - set(in_help)):
        problems.append(f"{name} is documented in {manual} but vev --help does not list it")
    for name in sorted(set(in_help) & set(in_manual)):
        if in_help[name] != in_manual[name]:
            problems.append(f"{name}: vev --help names its value {in_help[name]}, {manual} names it "
                            f"{in_manual[name]}")
    if len(in_help) < 3:
        problems.append(f"vev --help lists too few options to be parsed right: {sorted(in_help)}")
    return problems, len(in_help)


def check_rendering(manual):
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    run = subprocess.run(["man", "--warnings", "-l", manual], capture_output=True, text=True, env=env, timeout=60)
    problems = []
    if run.returncode != 0:
        problems.append(f"man -l {manual} failed with status {run.returncode}")
    if run.stderr.strip():
        problems.append(f"man --warnings -l {manual} warns:\n{run.stderr.rstrip()}")
    for section in SECTIONS:
        if not re.search(rf"^{section}$", run.stdout, re.M):
            problems.append(f"the rendered page has no section {section}")
    return problems


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    vev, manual = sys.argv[1:]
    agreement, count = check_agreement(vev, manual)
    problems = agreement + check_rendering(manual)
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print(f"the manual page documents the {count} options of vev --help and renders without warnings")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
