"""The Debian package: scripts/package builds it, lintian finds no error and
no warning but the known ones, everything lies under /usr; then, as root (or
with passwordless sudo), apt-get installs it, vev runs from the PATH with its
manual page, vev-page serves the installed web page and Chromium replays
there what vev --link prints of the installed example recording, and
apt-get remove leaves none of its files behind.

Run by CTest (install_debian_package), not in the sanitizer build.
"""

import fcntl
import os
import shutil
import subprocess
import tempfile
import time

import pytest

from vevtest import Failure, browser
from vevtest.page import canvas_picture
from vevtest.pictures import differences, read_png

# Warnings lintian gives that we keep, each explained in the README.
KNOWN_WARNINGS = {
    # A package that is not uploaded to Debian has no bug to close.
    "initial-upload-closes-no-bugs",
}
EXPECTED = ["usr/bin/vev", "usr/share/man/man1/vev.1.gz", "usr/share/applications/vev.desktop",
            "usr/share/bash-completion/completions/vev", "usr/share/doc/vev/copyright",
            "usr/share/doc/vev/changelog.Debian.gz", "usr/share/doc/vev/README.md",
            "usr/share/icons/hicolor/16x16/apps/vev.png", "usr/share/icons/hicolor/256x256/apps/vev.png",
            "usr/bin/vev-page", "usr/share/man/man1/vev-page.1.gz", "usr/share/vev/page/index.html",
            "usr/share/vev/page/vev.wasm"]
EXAMPLE = "/usr/share/doc/vev/docs/examples/cube-session.keys"
LOOP_STEPS = 24  # the display loop's steps after the replay, one of which the page shows
MENU_KEYS = "3{enter}8{enter}{shot menu}11{enter} "
MENU_LINE = "| 4 - Create Cube              |"
# Another worktree's test may install and remove vev at the same time.
LOCK = "/tmp/vev-package-test.lock"
APT = ["apt-get", "-y", "-o", "DPkg::Lock::Timeout=300"]


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, timeout=options.pop("timeout", 600), **options)
    if result.returncode != 0:
        raise Failure(f"{' '.join(command)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result.stdout


def build_package(source, output):
    lines = run([os.path.join(source, "scripts/package"), output]).strip().splitlines()
    deb = lines[-1]
    if os.path.basename(deb) != "vev_1.0-1_amd64.deb" or not os.path.isfile(deb):
        raise Failure(f"scripts/package did not name vev_1.0-1_amd64.deb as its last line: {lines[-1:]}")
    return deb


def check_lintian(deb):
    output = subprocess.run(["lintian", deb], capture_output=True, text=True, timeout=300).stdout
    tags = [line.split()[:3] for line in output.splitlines() if line[:2] in ("E:", "W:")]
    unexplained = [" ".join(tag) for tag in tags if tag[0] == "E:" or tag[2] not in KNOWN_WARNINGS]
    if unexplained:
        raise Failure("lintian reports:\n" + "\n".join(unexplained) +
                      "\n(fix them, or explain a kept warning in the README and in KNOWN_WARNINGS)")
    print(f"ok: lintian: no errors; warnings kept: {sorted(tag[2] for tag in tags) or 'none'}")


def package_paths(deb):
    listing = run(["dpkg-deb", "--contents", deb]).splitlines()
    paths = [line.split(maxsplit=5)[5].removeprefix("./") for line in listing]
    files = [path for path in paths if not path.endswith("/")]
    outside = [path for path in paths if not path.startswith("usr/") or path.startswith("usr/local/")]
    missing = [path for path in EXPECTED if path not in files]
    if outside or missing:
        raise Failure(f"dpkg-deb --contents: outside /usr: {outside}, missing: {missing}")
    print(f"ok: dpkg-deb --contents: {len(files)} files, all under /usr")
    return files


def as_root():
    """The prefix that runs a command as root, or None when there is none."""
    if os.geteuid() == 0:
        return []
    if shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0:
        return ["sudo", "-n"]
    return None


def installed_version():
    query = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}${Version}", "vev"],
                           capture_output=True, text=True)
    status = query.stdout
    return status[3:] if status.startswith("ii") else None


def check_installed_program(work):
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": work, "LC_ALL": "C.UTF-8"}
    if shutil.which("vev", path=env["PATH"]) != "/usr/bin/vev":
        raise Failure(f"vev on the PATH is {shutil.which('vev', path=env['PATH'])}, not /usr/bin/vev")
    shots = os.path.join(work, "shots")
    run(["vev", "--headless", "--keys", MENU_KEYS, "--snapshots", shots], env=env, cwd=work, timeout=60)
    menu = open(os.path.join(shots, "menu.txt"), encoding="latin-1").read()
    if MENU_LINE not in menu:
        raise Failure(f"the installed vev's snapshot shows no main menu:\n{menu}")
    manual = subprocess.run(["man", "--warnings", "vev"], capture_output=True, text=True,
                            env=dict(env, MANWIDTH="80"), timeout=60)
    if manual.returncode != 0 or manual.stderr.strip() or "KEY SCRIPTS" not in manual.stdout:
        raise Failure(f"man vev: status {manual.returncode}, {manual.stderr.strip()}")
    print("ok: vev --headless runs from the PATH, man vev renders")


def check_installed_page(work, env):
    """vev-page serves the installed page, and the link vev --link prints of
    the installed example replays there to the example's headless end."""
    link = run(["vev", "--link", EXAMPLE], env=env, cwd=work, timeout=60).strip()
    default = "http://127.0.0.1:8000/"
    if not link.startswith(default + "#r=1."):
        raise Failure(f"vev --link points elsewhere than vev-page's default address {default}: {link[:60]}")
    # Port 8000 may be taken on a shared machine: a free port, the link's
    # base moved there.
    server = subprocess.Popen(["vev-page", "--port", "0"], env=env, cwd=work, stdout=subprocess.PIPE, text=True)
    try:
        line = server.stdout.readline()
        if not line.startswith("serving http://127.0.0.1:"):
            raise Failure(f"vev-page did not start: {line!r}")
        served = line.split()[1]
        help_text = run(["vev-page", "--help"], env=env, timeout=30)
        if "default 8000" not in help_text:
            raise Failure(f"vev-page --help names no default port 8000:\n{help_text}")
        # The example ends in the display loop, which the page runs on after
        # the replay: its end, or one of the loop's next steps.
        shots = tempfile.mkdtemp(dir=work)
        with open(EXAMPLE) as f:
            script = f.read() + "".join(f"{{shot after-{k}}}{{wait 1}}" for k in range(LOOP_STEPS))
        run(["vev", "--headless", "--keys", script, "--snapshots", shots], env=env, cwd=work, timeout=120)
        expected = [read_png(os.path.join(shots, f"after-{k}.png")) for k in range(LOOP_STEPS)]
        page = browser.Browser()
        try:
            page.navigate(served + link[len(default):])
            page.wait_for("document.getElementById('replay') && "
                          "document.getElementById('replay').dataset.state === 'done'", 60, "the end of the replay")
            deadline = time.monotonic() + 10
            while True:
                shown = canvas_picture(page)
                if any((shown.width, shown.height) == (e.width, e.height) and differences(e, shown)[0] == 0
                       for e in expected):
                    break
                if time.monotonic() > deadline:
                    raise Failure(f"the replayed page ({shown.width} x {shown.height}) never showed the headless "
                                  "end of the example")
                time.sleep(0.05)
        finally:
            page.close()
    finally:
        server.terminate()
        server.wait(10)
    print(f"ok: vev-page serves the page, and {link[:40]}... replays the example there to its end")


def install_and_remove(deb, files, root, work):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    run(root + ["env", "DEBIAN_FRONTEND=noninteractive"] + APT + ["install", deb], env=env)
    try:
        if installed_version() != "1.0-1":
            raise Failure("apt-get install left vev 1.0-1 not installed")
        print("ok: apt-get install ./vev_1.0-1_amd64.deb")
        check_installed_program(work)
        check_installed_page(work, {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": work, "LC_ALL": "C.UTF-8"})
    finally:
        run(root + ["env", "DEBIAN_FRONTEND=noninteractive"] + APT + ["remove", "vev"], env=env)
    left = [path for path in files if os.path.lexists("/" + path)]
    if os.path.exists("/usr/share/doc/vev"):
        left.append("usr/share/doc/vev/")
    if installed_version() or left:
        raise Failure(f"after apt-get remove vev: still installed {installed_version()}, files left {left}")
    print(f"ok: apt-get remove vev removed all {len(files)} files")


@pytest.fixture(scope="module")
def deb(source, work):
    # apt reads the package as its own user: the folder must be open to it.
    os.chmod(work, 0o755)
    return build_package(source, work)


def test_lintian(deb):
    check_lintian(deb)


@pytest.fixture(scope="module")
def files(deb):
    return package_paths(deb)


def test_contents(files):
    """The files a user needs, all under /usr (package_paths checks them)."""
    assert files


def test_installs_and_removes(deb, files, work):
    root = as_root()
    if root is None:
        pytest.skip("installing the package needs root or passwordless sudo; built and checked it, not installed")
    with open(LOCK, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if installed_version():
            message = (f"vev {installed_version()} is installed on this system; the test leaves it "
                       "alone (apt-get remove vev to let it run)")
            if os.environ.get("CI"):
                raise Failure(message)
            pytest.skip(message)
        install_and_remove(deb, files, root, work)
