"""Cheap checks that keep the docs true where they state what the program or
the project has: the text font's cell, the files the manual says vev writes,
the examples' snapshot folders, and the script that makes the pictures.

Run by CTest (docs_true); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/docs/docs_test.py --vev build/src/vev
"""

import glob
import os
import re

from vevtest.runner import help_options

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGES = sorted(glob.glob(os.path.join(SOURCE, "docs", "*.md")) + [os.path.join(SOURCE, "README.md")])
MANUAL = os.path.join(SOURCE, "docs", "vev.1")
TEXT_PICTURE_WIDTH, COLUMNS = 720, 80  # picture/picture.h: 80 columns of a 720-pixel picture


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def unroff(text):
    text = re.sub(r"\\f[BIRP]", "", text)
    return text.replace("\\-", "-").replace("\\&", "").replace("\\%", "").replace("\\c", "").replace("\\(mu", "×")


def test_the_text_font_is_as_wide_as_its_cells():
    """Every "N × 16 font" says the width of a cell: 80 columns of 720 pixels are 9 wide."""
    wrong = []
    for path in PAGES + [MANUAL]:
        for width in re.findall(r"(\d+) ?× ?16 font", unroff(read(path))):
            if int(width) != TEXT_PICTURE_WIDTH // COLUMNS:
                wrong.append(f"{os.path.relpath(path, SOURCE)}: {width} × 16")
    assert not wrong, f"the text font is {TEXT_PICTURE_WIDTH // COLUMNS} × 16: {wrong}"


def test_the_manuals_files_name_every_file_an_option_writes_or_reads(vev):
    """FILES names every option of vev --help that takes a file or folder."""
    section = unroff(read(MANUAL).split(".SH FILES", 1)[1].split("\n.SH ", 1)[0])
    named = set(re.findall(r"--[a-z][a-z0-9-]*", section))
    with_files = {name for name, value in help_options(vev).items()
                  if value and (value.startswith("FILE") or value == "DIR")}
    assert with_files - named == set(), f"FILES of {MANUAL} leaves out {sorted(with_files - named)}"


def test_the_examples_write_their_snapshots_into_a_folder():
    """A headless example with {shot} names its --snapshots folder, so that
    it writes nothing into the project's root."""
    loose = []
    for path in PAGES:
        for line in read(path).splitlines():
            if re.search(r"(vev|scripts/run) --headless", line) and "{shot" in line and "--snapshots" not in line:
                loose.append(f"{os.path.relpath(path, SOURCE)}: {line.strip()[:70]}")
    assert not loose, "examples that write snapshots into the current folder:\n" + "\n".join(loose)


def test_every_picture_of_the_docs_is_made_by_the_pictures_script():
    script = read(os.path.join(SOURCE, "scripts", "docs-pictures.py"))
    pictures = sorted(os.path.basename(path) for path in glob.glob(os.path.join(SOURCE, "docs", "images", "*")))
    missing = [name for name in pictures if os.path.splitext(name)[0] not in script]
    assert pictures and not missing, f"scripts/docs-pictures.py makes no {missing}"
