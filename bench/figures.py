#!/usr/bin/python3
"""Figures of time, measured and printed, never checked: how long the window
takes to show its first picture, how close --speed comes to its pace, what
presenting, filming and the announcer cost the display loop in the window
(and the announcer headless), how fast a headless film is made, and the web
page's start-up, step rate (with and without its readers of the screen: the
announcer and the screen's text) and textured face against the native run,
and its download. Each figure ends with the machine's load average (of the
last minute) when it was taken. A busy machine moves them all; the tests assert
only what holds on any machine (a pace is never faster than asked, the steps
happen, a prompt sleeps), so the figures are here, each beside the aim it is
read against. scripts/test runs this after build/'s tests.

usage: bench/figures.py --vev build/src/vev [--page build-web/page]
The window's figures need Xvfb, xdotool and python3-xlib; the page's its
build (scripts/build-web), chromium and python3-websocket. What cannot be
measured here is said and left out. The status is 1 only when a measured run
itself failed.
"""

import argparse
import glob
import gzip
import importlib.util
import itertools
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The tests' own helpers (the X display, the window, the browser, the page).
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from vevtest import Failure  # noqa: E402
from vevtest.pictures import gif_seconds  # noqa: E402
from vevtest.runner import CLOCK, display_loop_script, paced_run  # noqa: E402

PACED_STEPS, PACED_SPEED = 1000, 500
BUSY_POLLS, BUSY_ROUNDS = 1_000_000, 7  # presenting's cost: display-loop steps, timed runs a side
CAPTURE_POLLS = 1_000_000
# The page against the native run: steps of the display loop natively, and
# on the page (long enough for several windows of its steady rate), tries.
LOOP_STEPS, PAGE_LOOP_STEPS, STEADY_TRIES, FACE_MOVES = 2_000_000, 6_000_000, 5, 100
TEXTURED_SETUP = "3{enter}10{enter}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}"
# The README's film: the textured display, shots at the screens that wait.
FILM_SCRIPT = ("3{enter}10{enter}{shot menu}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}{shot view}"
               "{enter} 8{enter}{shot instructions} {wait 2600}{shot display-texture}q11{enter}{shot turtle}  ")


def figure(what, value, aim):
    print(f"  {what}: {value}  [aim: {aim}; load {os.getloadavg()[0]:.1f}]")


def spread(values, unit="s", digits=3):
    return (f"best {min(values):.{digits}f} {unit}, median {statistics.median(values):.{digits}f} {unit}, "
            f"worst {max(values):.{digits}f} {unit} of {len(values)}")


def child_cpu(command, env, cwd=None):
    """The CPU seconds `command` used, which other work on the machine adds little to."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run = subprocess.run(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if run.returncode != 0:
        raise Failure(f"{' '.join(command[:3])}...: status {run.returncode}: {run.stderr.decode().strip()}")
    return after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime


def missing(tools, modules):
    absent = [tool for tool in tools if not shutil.which(tool)]
    return absent + [m for m, name in modules.items() if importlib.util.find_spec(name) is None]


# ---- the window ----

def window_start_up(vev, env, display_name, runs=5):
    from vevtest.display import Window
    starts = []
    for _ in range(runs):
        window = Window([vev], env, display_name)
        starts.append(window.first_picture)
        window.stop()
    figure("window: start-up to the first picture", spread(starts), "under 0.3 s")


def window_pace(vev, env, runs=3):
    took = []
    for _ in range(runs):
        seconds, run = paced_run(vev, env, PACED_STEPS, PACED_SPEED)
        if run.returncode != 0:
            raise Failure(f"the paced run ended with status {run.returncode}")
        took.append(seconds)
    figure(f"window: --speed {PACED_SPEED}, {PACED_STEPS} display-loop steps", spread(took, digits=2),
           f"{PACED_STEPS / PACED_SPEED:.0f} s, the prompts' keys aside")


def presenting_cost(vev, env):
    """How much slower the display loop steps in the window than headless.

    A run with one step gives the cost of everything else (start-up, menus),
    which is taken off. Each run is timed by the CPU time vev itself used,
    which other work on a busy machine leaves alone (its wall time does not).
    The machine still has slow spells of seconds, so the headless and window
    runs take turns, and each side's best of BUSY_ROUNDS counts: both sides
    meet the same spells, and a spell only ever adds time."""
    def command(polls, headless):
        return [vev] + (["--headless"] if headless else []) + ["--keys", display_loop_script(polls),
                                                                "--clock", CLOCK]

    def best(polls, rounds):
        times = {True: [], False: []}
        for _ in range(rounds):
            for headless in (True, False):
                times[headless].append(child_cpu(command(polls, headless), env))
        return min(times[True]), min(times[False])

    headless_busy, window_busy = best(BUSY_POLLS, BUSY_ROUNDS)
    headless_rest, window_rest = best(1, 3)
    headless, window = headless_busy - headless_rest, window_busy - window_rest
    figure(f"window: presenting's cost to the display loop ({BUSY_POLLS} steps, vev's CPU time)",
           f"{100.0 * (1.0 - headless / window):.1f} % ({headless:.3f} s headless, {window:.3f} s in the window, "
           f"best of {BUSY_ROUNDS} a side)", "under 20 %")


def filming_cost(vev, env, work):
    """How much slower the display loop steps in the window while filmed: the
    cube moved every 10,000 steps so that the film gets new pictures; best of
    three, taken in turn."""
    moves = "{wait 10000}4{wait 10000}6" * (CAPTURE_POLLS // 20000)

    def cpu(steps, capture):
        script = "2{enter}10{enter}4{enter}1{enter}n{enter}8{enter} %sq11{enter}  " % (moves if steps > 1 else "")
        command = [vev, "--keys", script, "--clock", CLOCK] + (["--capture", "cost.gif"] if capture else [])
        return child_cpu(command, env, cwd=work)

    best = {}
    for _ in range(3):
        for steps in (CAPTURE_POLLS, 1):
            for capture in (False, True):
                took = cpu(steps, capture)
                best[steps, capture] = min(best.get((steps, capture), took), took)
    plain = best[CAPTURE_POLLS, False] - best[1, False]
    filmed = best[CAPTURE_POLLS, True] - best[1, True]
    figure(f"window: filming's cost to the display loop ({CAPTURE_POLLS} steps, vev's CPU time)",
           f"{100.0 * (1.0 - plain / filmed):.1f} % ({plain:.3f} s, {filmed:.3f} s filmed, best of 3)", "under 10 %")


def announcing_cost(vev, env, work, headless):
    """How much slower the display loop steps with the announcer than without
    (--announce FILE against nothing), in the window or headless, by vev's
    CPU time as presenting_cost does: the two take turns, each one's best of
    BUSY_ROUNDS counts, and a run of one step is taken off."""
    names = itertools.count()

    def cpu(polls, announce):
        command = [vev] + (["--headless"] if headless else []) + ["--keys", display_loop_script(polls),
                                                                "--clock", CLOCK]
        heard = os.path.join(work, f"heard-{next(names)}.txt")
        try:
            return child_cpu(command + (["--announce", heard] if announce else []), env)
        finally:
            if os.path.exists(heard):
                os.remove(heard)

    best = {}
    for rounds, polls in ((BUSY_ROUNDS, BUSY_POLLS), (3, 1)):
        for _ in range(rounds):
            for announce in (False, True):
                took = cpu(polls, announce)
                best[polls, announce] = min(best.get((polls, announce), took), took)
    plain = best[BUSY_POLLS, False] - best[1, False]
    heard = best[BUSY_POLLS, True] - best[1, True]
    where = "headless" if headless else "window"
    figure(f"{where}: the announcer's cost to the display loop ({BUSY_POLLS} steps, vev's CPU time)",
           f"{100.0 * (1.0 - plain / heard):.1f} % ({plain:.3f} s, {heard:.3f} s with --announce, best of "
           f"{BUSY_ROUNDS} a side: {BUSY_POLLS / plain / 1e6:.2f} and {BUSY_POLLS / heard / 1e6:.2f} million "
           f"steps a second)", "none, said for reading")


def window_figures(vev, work):
    absent = missing(["Xvfb", "xdotool"], {"python3-xlib": "Xlib"})
    if absent:
        print(f"  the window: not measured, missing {', '.join(absent)}")
        return
    from vevtest.display import start_xvfb, window_env
    server = start_xvfb()
    try:
        env = window_env(server.name)
        window_start_up(vev, env, server.name)
        window_pace(vev, env)
        presenting_cost(vev, env)
        filming_cost(vev, env, work)
        announcing_cost(vev, env, work, headless=False)
    finally:
        server.stop()


# ---- headless ----

def headless_film(vev, work):
    """The README's film made headless, against the time it plays for."""
    cpu = []
    for _ in range(3):
        cpu.append(child_cpu([vev, "--headless", "--keys", FILM_SCRIPT, "--capture", "film.gif"], None, cwd=work))
    playing = gif_seconds(os.path.join(work, "film.gif"))
    figure("headless: the README's film made in", f"{spread(cpu)} of CPU, 1/{playing / min(cpu):.0f} of its "
           f"{playing:.1f} s", "under 1/20 of its playing time")


# ---- the page ----

def page_figures(vev, page_dir):
    absent = missing(["chromium"], {"python3-websocket": "websocket"})
    if not page_dir or not os.path.exists(os.path.join(page_dir, "vev.wasm")):
        absent.append(f"the built page in {page_dir} (scripts/build-web)")
    if absent:
        print(f"  the page: not measured, missing {', '.join(absent)}")
        return
    from vevtest import browser
    from vevtest.page import Server, open_page, page_run_seconds
    server = Server(page_dir)
    try:
        page = browser.Browser()
        try:
            starts = []
            for _ in range(3):
                page.navigate("about:blank")
                open_page(page, server.url + "?clock=" + CLOCK)
                starts.append(page.evaluate("window.vevPage.firstPictureAt") / 1000.0)
            figure("page: navigation to the first picture, from 127.0.0.1", spread(starts), "under 1 s")
        finally:
            page.close()
        # The program's steady speed: V8 runs the page's code optimised from
        # the start (no baseline tier), as it does after about the first
        # second of a run; otherwise, on a loaded machine, the measurement
        # would time the baseline code while the optimising compiler waits.
        options = ["--js-flags=--no-liftoff"]

        def steady(steps, readers):
            # A browser of its own: each page run leaves its WebAssembly
            # memory's address space to the collector, and a renderer that
            # has run many may give the next one slower code.
            fresh = browser.Browser(options=options)
            try:
                return page_steady_seconds(fresh, server, steps, readers)
            finally:
                fresh.close()

        page = browser.Browser(options=options)
        try:
            page_speed(vev, lambda script: page_run_seconds(page, server, script), steady)
        finally:
            page.close()
    finally:
        server.stop()
    page_download(page_dir)


# The page's readers of the screen (vevPageReaders, page_messages.cpp): 1 the
# announcer, 2 the screen's text; the page runs both.
ALL_READERS = 3
READERS = {0: "without the announcer and the screen's text", 1: "with the announcer only",
           2: "with the screen's text only", ALL_READERS: "with both, as the page runs"}


def worker_threads(page):
    """The threads of the page's Web Workers (where the program runs) in the
    browser's renderer processes: their /proc folders."""
    threads = set()
    for process in page.browser_send("SystemInfo.getProcessInfo")["processInfo"]:
        if process["type"] == "renderer":
            for task in glob.glob(f"/proc/{process['id']}/task/*"):
                try:
                    with open(os.path.join(task, "comm")) as comm:
                        if comm.read().startswith("DedicatedWorker"):
                            threads.add(task)
                except OSError:
                    pass  # ended meanwhile
    return threads


def thread_cpu(task):
    with open(os.path.join(task, "schedstat")) as stat:
        return int(stat.read().split()[0]) / 1e9  # nanoseconds on a CPU


def open_with_readers(page, server, script, readers):
    """Starts `script` on the page with only some of its readers of the
    screen (the page's own switch for this measurement); the program's
    worker thread's /proc folder, once it runs."""
    from vevtest.page import open_page
    page.navigate("about:blank")
    page.wait_for("location.href === 'about:blank'", 10, "a blank page")
    before = worker_threads(page)
    added = page.send("Page.addScriptToEvaluateOnNewDocument",
                      source=f"window.vevBenchReaders = {readers};")["identifier"]
    try:
        open_page(page, server.url + "?keys=" + script.replace("%", "%25") + "&clock=" + CLOCK)
        deadline = time.monotonic() + 30
        while not (workers := worker_threads(page) - before):
            if time.monotonic() > deadline:
                raise Failure("the page started no worker")
            time.sleep(0.01)
    finally:
        page.send("Page.removeScriptToEvaluateOnNewDocument", identifier=added)
    if len(workers) != 1:
        raise Failure(f"the page has {len(workers)} new workers, not the program's one")
    return workers.pop()


def check_readers(page, readers):
    """A switch that did nothing would make the figure a lie."""
    spoken, text = page.evaluate("[document.querySelectorAll('#spoken p').length, "
                                 "document.getElementById('screen-text').textContent.length]")
    if bool(spoken) != bool(readers & 1) or bool(text) != bool(readers & 2):
        raise Failure(f"the page with readers {readers} said {spoken} lines and showed {text} characters")


# The polls the session has made so far, as the page's Share would record
# them: the recording's waits and its polls not sent yet.
POLLS_SO_FAR = ("(() => { const script = new TextDecoder().decode(vevPage.recordedScript()); let polls = 0; "
                "for (const wait of script.matchAll(/\\{wait (\\d+)\\}/g)) polls += Number(wait[1]); return polls; })()")
RATE_WINDOW = 0.3  # seconds of the worker's CPU time


def page_steady_seconds(page, server, steps, readers):
    """The CPU seconds the program's worker takes for a million steps of the
    display loop once it runs: samples of the worker thread's own time and of
    the polls done while the loop runs, the best window of RATE_WINDOW
    seconds. Its start (compiling the WebAssembly, about half a second of
    CPU that varies by more than a tenth) stays out of it, as does whatever
    else the machine does: the thread's own time, not the wall clock."""
    worker = open_with_readers(page, server, display_loop_script(steps, counts="3"), readers)
    samples = []
    while page.evaluate("document.getElementById('screen').dataset.state") != "ended":
        before = thread_cpu(worker)
        polls = page.evaluate(POLLS_SO_FAR)
        samples.append(((before + thread_cpu(worker)) / 2, polls))
        time.sleep(0.05)
    check_readers(page, readers)
    best = None
    for i, (cpu, polls) in enumerate(samples):
        later = next(((c, p) for c, p in samples[i + 1:] if c - cpu >= RATE_WINDOW), None)
        if polls > 0 and later and later[1] > polls:
            rate = (later[0] - cpu) / (later[1] - polls) * 1e6
            best = rate if best is None else min(best, rate)
    if best is None:
        raise Failure(f"{steps} steps on the page ran too short to measure")
    return best


def page_download(page_dir):
    """Every file of the page, as served and as gzip -9 would send them."""
    files = [entry.path for entry in os.scandir(page_dir) if entry.is_file()]
    size = sum(os.path.getsize(path) for path in files)
    packed = 0
    for path in files:
        with open(path, "rb") as f:
            packed += len(gzip.compress(f.read(), 9))
    figure("page: its download, every file", f"{size} bytes, {packed} gzipped, in {len(files)} files",
           "under 400,000 bytes, the browser test's limit")


def native_run_seconds(vev, script):
    start = time.perf_counter()
    subprocess.run([vev, "--headless", "--keys", script, "--clock", CLOCK], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    return time.perf_counter() - start


def best_differences(sides, tries=5):
    """For each side (run, long script, short script): the time the long script
    takes beyond the short one, the best of a few tries. The sides take turns
    within each try, so that whatever else loads the machine meanwhile weighs
    on all of them alike."""
    best = {}
    for _ in range(tries):
        for name, (run, long_script, short_script) in sides.items():
            difference = run(long_script) - run(short_script)
            best[name] = min(best.get(name, difference), difference)
    return best


def native_steady_seconds(vev, steps, runs=3):
    """vev's CPU seconds for a million steps of the display loop: a long run
    less a run of one step (its start is a hundredth of a second), the best
    of a few, as the page's rate is the best of the windows of its run."""
    run = lambda n: child_cpu([vev, "--headless", "--keys", display_loop_script(n, counts="3"),  # noqa: E731
                               "--clock", CLOCK], None)
    return min(run(steps) - run(1) for _ in range(runs)) / steps * 1e6


def page_speed(vev, in_page, steady_on_page):
    native = lambda script: native_run_seconds(vev, script)  # noqa: E731
    face = lambda moves: TEXTURED_SETUP + "{enter} 8{enter} {wait 2600}" + \
        "4{wait 2600}6{wait 2600}" * moves + "q11{enter}  "  # noqa: E731
    # Each side's best over the tries, the sides taking turns: a busy
    # machine, or a virtual one whose processors run slower for seconds at a
    # time, slows every side alike within a try.
    steady = {}
    for _ in range(STEADY_TRIES):
        for name, measure in [("native", lambda: native_steady_seconds(vev, LOOP_STEPS)),
                              *[(count, lambda count=count: steady_on_page(PAGE_LOOP_STEPS, count))
                                for count in READERS]]:
            seconds = measure()
            steady[name] = min(steady.get(name, seconds), seconds)
    figure("page: display loop, the CPU time of a million steps once running",
           f"native {steady['native']:.3f} s, page {steady[ALL_READERS]:.3f} s: "
           f"{steady['native'] / steady[ALL_READERS]:.2f} x the native step rate", "at least 0.9 x")
    for count, name in READERS.items():
        seconds = steady[count]
        figure(f"page: display loop {name}", f"{seconds:.3f} s a million steps, {1 / seconds:.2f} million steps a "
               f"second, {steady[0] / seconds:.2f} x the rate without them", "none, said for reading")
    best = best_differences({
        "native face": (native, face(FACE_MOVES), face(0)),
        "page face": (in_page, face(FACE_MOVES), face(0)),
    })
    native_face, page_face = best["native face"] / (2 * FACE_MOVES), best["page face"] / (2 * FACE_MOVES)
    figure("page: the textured face", f"native {native_face * 1000:.2f} ms, page {page_face * 1000:.2f} ms: "
           f"{page_face / native_face:.2f} x the native time", "under 3 x")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--vev", required=True)
    parser.add_argument("--page")
    args = parser.parse_args()
    vev = os.path.realpath(args.vev)
    print("figures (printed, not checked; a busy machine moves them):")
    try:
        with tempfile.TemporaryDirectory(prefix="vev-figures-") as work:
            window_figures(vev, work)
            announcing_cost(vev, None, work, headless=True)
            headless_film(vev, work)
            page_figures(vev, args.page and os.path.realpath(args.page))
    except Failure as failure:
        print(f"a measured run failed: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
