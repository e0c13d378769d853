"""cmake --install, as a user runs it: into a DESTDIR with the default prefix
and into a --prefix of its own. Checks the installed files, runs the installed
vev (--version and a headless script) with the source and build trees out of
reach, validates the desktop entry and has its Exec line open the window on a
virtual X display.

Run by CTest (install_tree) with --build, the build folder to install from.
"""

import configparser
import os
import shlex
import signal
import subprocess
import time

import pytest

from vevtest import Failure
from vevtest.display import start_xvfb, window_env
from vevtest.pictures import png_size
from vevtest.tools import require

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# The keys that show the main menu; the snapshot must show it.
MENU_KEYS = "3{enter}8{enter}{shot menu}11{enter} "
MENU_LINE = "| 4 - Create Cube              |"


def expected_files(source):
    """The files an install must hold, relative to the prefix."""
    files = ["bin/vev", "share/man/man1/vev.1", "share/applications/vev.desktop",
             "share/bash-completion/completions/vev",
             "share/doc/vev/README.md", "share/doc/vev/LICENSE", "share/doc/vev/copyright"]
    files += [f"share/icons/hicolor/{n}x{n}/apps/vev.png" for n in ICON_SIZES]
    docs = os.path.join(source, "docs")
    for folder, _, names in os.walk(docs):
        for name in names:
            if name.endswith((".md", ".png", ".gif", ".keys")):
                relative = os.path.relpath(os.path.join(folder, name), docs)
                files.append(os.path.join("share/doc/vev/docs", relative))
    return sorted(files)


def installed_files(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, name), root) for name in names]
    return sorted(found)


def install(build, destdir=None, prefix=None):
    command = ["cmake", "--install", build]
    if prefix:
        command += ["--prefix", prefix]
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    run = subprocess.run(command, capture_output=True, text=True, env=env, timeout=120)
    if run.returncode != 0:
        raise Failure(f"{' '.join(command)} failed ({run.returncode}): {run.stderr.strip()}")


def check_file_list(root, source, where):
    expected = expected_files(source)
    found = installed_files(root)
    missing = sorted(set(expected) - set(found))
    extra = sorted(set(found) - set(expected))
    if missing or extra:
        raise Failure(f"{where}: missing {missing}, unexpected {extra}")
    if not os.access(os.path.join(root, "bin/vev"), os.X_OK):
        raise Failure(f"{where}: bin/vev is not executable")
    for size in ICON_SIZES:
        icon = os.path.join(root, f"share/icons/hicolor/{size}x{size}/apps/vev.png")
        width, height = png_size(icon)
        if (width, height) != (size, size):
            raise Failure(f"{icon} is {width}x{height}, not {size}x{size}")
    print(f"ok: {where}: the {len(expected)} files, icons of the sizes their folders name")


def hidden(command, trees):
    """command, run where the given folders are empty: a mount namespace with
    an empty tmpfs over each (as root, or as a user through a user namespace).
    Returns the command unchanged, and why, when namespaces are not allowed."""
    trees = [tree for tree in trees if not any(tree != other and tree.startswith(other + os.sep) for other in trees)]
    mounts = " && ".join(f"mount -t tmpfs tmpfs {shlex.quote(tree)}" for tree in trees)
    script = f"{mounts} && exec \"$@\""
    for unshare in (["unshare", "--mount", "--propagation", "private"],
                    ["unshare", "--map-root-user", "--mount", "--propagation", "private"]):
        probe = subprocess.run(unshare + ["sh", "-c", script, "sh", "true"], capture_output=True, timeout=30)
        if probe.returncode == 0:
            return unshare + ["sh", "-c", script, "sh"] + command, None
    return command, probe.stderr.decode().strip() or "unshare failed"


def check_installed_runs(vev, build, source, work, env):
    version, why = hidden([vev, "--version"], [source, build])
    run = subprocess.run(version, capture_output=True, text=True, env=env, timeout=30)
    if run.returncode != 0 or run.stdout.strip() != "vev 1.0":
        raise Failure(f"installed vev --version: status {run.returncode}, {run.stdout!r} {run.stderr!r}")
    shots = os.path.join(work, "shots")
    script, _ = hidden([vev, "--headless", "--clock", "12:00:00.00", "--keys", MENU_KEYS, "--snapshots", shots],
                       [source, build])
    run = subprocess.run(script, capture_output=True, text=True, env=env, cwd=work, timeout=60)
    if run.returncode != 0:
        raise Failure(f"installed vev --headless: status {run.returncode}: {run.stderr.strip()}")
    menu = open(os.path.join(shots, "menu.txt"), encoding="latin-1").read()
    if MENU_LINE not in menu:
        raise Failure(f"the installed vev's snapshot shows no main menu:\n{menu}")
    if why:
        print(f"note: the source tree stayed visible ({why}); the installed vev ran from {work}")
    else:
        print("ok: the installed vev runs --version and a headless script with the source and build trees hidden")


def check_desktop_entry(root):
    entry = os.path.join(root, "share/applications/vev.desktop")
    run = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True, timeout=30)
    if run.returncode != 0 or run.stdout.strip():
        raise Failure(f"desktop-file-validate {entry}:\n{run.stdout}{run.stderr}")
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(entry, encoding="utf-8")
    fields = parser["Desktop Entry"]
    icon = fields["Icon"]
    if not os.path.exists(os.path.join(root, f"share/icons/hicolor/48x48/apps/{icon}.png")):
        raise Failure(f"the desktop entry's icon {icon} is not installed")
    if fields.get("Terminal", "false") != "false":
        raise Failure("the desktop entry asks for a terminal; vev opens its own window")
    print("ok: the desktop entry validates and names the installed icon")
    # A launcher drops the field codes (%f, %U, ...) and runs the rest.
    return [word for word in shlex.split(fields["Exec"]) if not word.startswith("%")]


def check_menu_launch(command, root, work):
    """Runs the desktop entry's command as the menu would, with the installed
    bin/ first on the PATH, and waits for vev's window."""
    server = start_xvfb()
    env = window_env(server.name)
    env["PATH"] = os.path.join(root, "bin") + os.pathsep + env["PATH"]
    program = None
    try:
        program = subprocess.Popen(command, env=env, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True)
        deadline = time.monotonic() + 20
        found = ""
        while time.monotonic() < deadline and not found and program.poll() is None:
            search = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vev$"], env=env,
                                    capture_output=True, text=True, timeout=20)
            found = search.stdout.strip()
            time.sleep(0.1)
        if not found:
            program.kill()
            _, errors = program.communicate(timeout=20)
            raise Failure(f"the desktop entry's command {command} opened no window titled Vev: {errors.strip()}")
        program.send_signal(signal.SIGINT)
        status = program.wait(timeout=20)
        if status != 0:
            raise Failure(f"vev, opened from the desktop entry, ended with status {status} on Ctrl+C")
        print(f"ok: the desktop entry's command {shlex.join(command)} opens the window on a virtual display")
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        server.stop()


@pytest.fixture(scope="module")
def destdir_root(build, work):
    """cmake --install into a DESTDIR with the default prefix: the prefix's folder in it."""
    destdir = os.path.join(work, "dest")
    install(build, destdir=destdir)
    return os.path.join(destdir, "usr/local")


def test_destdir_default_prefix(destdir_root, source, work):
    check_file_list(destdir_root, source, "DESTDIR with the default prefix /usr/local")
    destdir = os.path.join(work, "dest")
    if installed_files(destdir) != [os.path.join("usr/local", f) for f in installed_files(destdir_root)]:
        raise Failure(f"files installed outside DESTDIR/usr/local: {installed_files(destdir)}")


def test_prefix(build, source, work):
    prefix = os.path.join(work, "opt")
    install(build, prefix=prefix)
    check_file_list(prefix, source, "--prefix")


def test_installed_vev_runs_alone(destdir_root, build, source, work):
    check_installed_runs(os.path.join(destdir_root, "bin/vev"), build, source, work, dict(os.environ))


def test_desktop_entry_opens_the_window(destdir_root, work, pytestconfig):
    require("desktop-file-validate", "Xvfb", "xdotool", modules=["python3-xlib"])
    command = check_desktop_entry(destdir_root)
    if pytestconfig.getoption("--no-window"):
        pytest.skip("vev is built without the window: the entry is validated, not launched")
    check_menu_launch(command, destdir_root, work)
