#!/usr/bin/python3
"""cmake --install, as a user runs it: into a DESTDIR with the default prefix
and into a --prefix of its own. Checks the installed files, runs the installed
vev (--version and a headless script) with the source and build trees out of
reach, validates the desktop entry and has its Exec line open the window on a
virtual X display.

usage: install_test.py BUILD SOURCE [--sanitized]
  --sanitized   the build uses the sanitizers (their leak report knows SDL's
                D-Bus connection, which lives to the end)
"""

import argparse
import configparser
import os
import random
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# The keys that show the main menu; the snapshot must show it.
MENU_KEYS = "3{enter}8{enter}{shot menu}11{enter} "
MENU_LINE = "| 4 - Create Cube              |"


class Failure(Exception):
    pass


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


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG file")
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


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


def start_xvfb():
    """An Xvfb on a display of its own, checked to take connections. Other
    programs on the machine start and stop X servers too, so the display is
    picked at random among high numbers, and another is tried when one is
    taken or does not answer."""
    for _ in range(10):
        number = random.randrange(100, 900)
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                   "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=f":{number}")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and server.poll() is None:
            probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True, timeout=10)
            if probe.returncode == 0:
                return server, f":{number}"
            time.sleep(0.05)
        server.kill()
        server.wait()
    raise Failure("no Xvfb display could be started")


def check_menu_launch(command, root, work, env, sanitized):
    """Runs the desktop entry's command as the menu would, with the installed
    bin/ first on the PATH, and waits for vev's window."""
    server, display = start_xvfb()
    env = dict(env, DISPLAY=display, SDL_RENDER_DRIVER="software",
               PATH=os.path.join(root, "bin") + os.pathsep + env["PATH"])
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    if sanitized:
        here = os.path.dirname(os.path.abspath(__file__))
        suppressions = os.path.join(here, "..", "window", "lsan.supp")
        env["LSAN_OPTIONS"] = f"suppressions={suppressions}:print_suppressions=0"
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
        server.terminate()
        server.wait()


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("build")
    parser.add_argument("source")
    parser.add_argument("--sanitized", action="store_true")
    args = parser.parse_args()
    build, source = os.path.realpath(args.build), os.path.realpath(args.source)
    missing = [tool for tool in ("desktop-file-validate", "Xvfb", "xdotool") if not shutil.which(tool)]
    if missing:
        print("missing: " + ", ".join(missing) + " (scripts/debian-packages.txt lists them)")
        return 1 if os.environ.get("CI") else SKIP
    env = dict(os.environ)
    try:
        with tempfile.TemporaryDirectory() as work:
            destdir = os.path.join(work, "dest")
            install(build, destdir=destdir)
            root = os.path.join(destdir, "usr/local")
            check_file_list(root, source, "DESTDIR with the default prefix /usr/local")
            if installed_files(destdir) != [os.path.join("usr/local", f) for f in installed_files(root)]:
                raise Failure(f"files installed outside DESTDIR/usr/local: {installed_files(destdir)}")
            prefix = os.path.join(work, "opt")
            install(build, prefix=prefix)
            check_file_list(prefix, source, "--prefix")
            check_installed_runs(os.path.join(root, "bin/vev"), build, source, work, env)
            command = check_desktop_entry(root)
            check_menu_launch(command, root, work, env, args.sanitized)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
