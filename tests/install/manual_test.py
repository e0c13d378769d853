"""The manual page: it renders without a warning, documents every option that
vev --help lists with the same value name (and no option vev lacks), has the
sections a user looks for, and lists the key-script items of the key-script
page, each of which vev accepts.

Run by CTest (install_manual_page) with --vev; it reads docs/vev.1 and
docs/key-scripts.md.
"""

import os
import re
import subprocess
import tempfile

import pytest

from vevtest.runner import help_options

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEY SCRIPTS", "SNAPSHOTS", "TRACE",
            "THE WINDOW", "EXIT STATUS", "FILES"]

def unroff(text):
    """A roff line as it reads: fonts dropped, escapes resolved, quotes gone."""
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\&", "").replace("\\%", "").replace("\\c", "")
    return text.replace('"', "")


def tag_text(line):
    """A tag line as it reads: the alternating macros (.BI, .BR, ...) join
    their arguments without blanks, .B and .I with one."""
    match = re.match(r"^\.([A-Z]+) ?(.*)$", line)
    if not match:
        return unroff(line)
    macro, rest = match.groups()
    arguments = re.findall(r'"([^"]*)"|(\S+)', rest)
    words = [quoted or plain for quoted, plain in arguments]
    joiner = "" if len(macro) == 2 else " "
    return unroff(joiner.join(words))


def manual_options(manual):
    """The options of the OPTIONS section: the tag line after each .TP."""
    lines = open(manual, encoding="utf-8").read().splitlines()
    start = lines.index(".SH OPTIONS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    options = {}
    for i in range(start, end - 1):
        if lines[i] != ".TP":
            continue
        tag = tag_text(lines[i + 1])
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


# "{enter}" -> "enter", "{wait N}" -> "wait", "{{" -> "{", "{# text}" -> "#".
ITEM_HEAD = re.compile(r"\{(\{|#|[a-z0-9]+)")
# Sample values for the placeholders of the manual's items.
# A check must hold where it stands: this is the start screen's, which the
# program shows at its first keyboard read.
SAMPLES = {"N": "1", "NAME": "x", "HH:MM:SS.CC": "12:00:00.00", "S.CC": "1.50", "any text": "note",
           "HHHHHHHHHHHHHHHH": "060a18d3e9a64bb8"}


def manual_items(manual):
    """The key-script items of the manual: the tags of KEY SCRIPTS' list."""
    text = open(manual, encoding="utf-8").read()
    section = text.split(".SH KEY SCRIPTS", 1)[1].split("\n.SH ", 1)[0]
    lines = section.splitlines()
    tags = [tag_text(lines[i + 1]) for i in range(len(lines) - 1) if lines[i] == ".TP"]
    return [item for tag in tags for item in re.findall(r"\{[^{}]*\}|\{\{", tag)]


def page_heads(page):
    """The item heads of the key-script page's table (its first column)."""
    heads = set()
    for line in open(page, encoding="utf-8"):
        if line.startswith("| ") and not line.startswith("| write"):
            first_cell = line.split("|")[1]
            for span in re.findall(r"`([^`]*)`", first_cell):
                heads.update(ITEM_HEAD.findall(span))
    return heads


def check_key_scripts(vev, manual, page):
    items = manual_items(manual)
    in_manual = {head for item in items for head in ITEM_HEAD.findall(item)}
    in_page = page_heads(page)
    problems = [f"the key-script item {{{head}...}} of {page} is not under KEY SCRIPTS in {manual}"
                for head in sorted(in_page - in_manual)]
    problems += [f"the key-script item {{{head}...}} of {manual} is not in the table of {page}"
                 for head in sorted(in_manual - in_page)]
    with tempfile.TemporaryDirectory() as work:
        for item in items:
            script = item
            for placeholder, sample in SAMPLES.items():
                script = script.replace(" " + placeholder + "}", " " + sample + "}")
            run = subprocess.run([vev, "--headless", "--keys", script], capture_output=True, text=True,
                                 cwd=work, timeout=60)
            if run.returncode != 0:
                problems.append(f"vev refuses the manual's key-script item {item} (as {script}): "
                                f"status {run.returncode}, {run.stderr.strip()}")
    if len(in_manual) < 5:
        problems.append(f"too few key-script items found in {manual} to be parsed right: {sorted(in_manual)}")
    return problems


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


@pytest.fixture(scope="module")
def manual(source):
    return os.path.join(source, "docs", "vev.1")


def fail_on(problems):
    assert not problems, "\n".join(problems)


def test_options_agree_with_help(vev, manual):
    """OPTIONS and SYNOPSIS hold every option of vev --help, with its value's name, and no other."""
    problems, count = check_agreement(vev, manual)
    fail_on(problems)
    print(f"the manual page documents the {count} options of vev --help")


def test_renders_without_warnings(manual):
    fail_on(check_rendering(manual))


def test_key_script_items(vev, manual, source):
    """The items under KEY SCRIPTS are those of the key-script page's table, and vev takes each."""
    fail_on(check_key_scripts(vev, manual, os.path.join(source, "docs", "key-scripts.md")))
