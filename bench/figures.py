#!/usr/bin/python3
"""Figures of time, measured and printed, never checked: how long the window
takes to show its first picture, how close --speed comes to its pace, what
presenting, filming and the announcer cost the display loop in the window
(and the announcer headless), how fast a headless film is made, and the web
page's start-up, a key's way to its picture, its pace, its step rate (with
and without its readers of the screen: the announcer and the screen's text)
and its textured face against the native run, and its download; the page's
each way it runs (isolated, and from a plain static host, where the
program's waits suspend it). The page's speed is its program's worker
thread's CPU time for a long run less a short one, against vev's natively,
in rounds taken in turns, each round printed with the machine's load, and
their medians. Each figure ends with the machine's load average (of the
last minute) when it was taken. A busy machine moves them all; the tests assert
only what holds on any machine (a pace is never faster than asked, the steps
happen, a prompt sleeps), so the figures are here, each beside the aim it is
read against. scripts/test runs this after build/'s tests.

usage: bench/figures.py --vev build/src/vev [--page build-web/page [--page-only] [--page-before DIR]]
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

# The costs of steps are of steps run: a still scene's passes go by unrun
# otherwise (--every-poll, everypoll=1 on the page).
EVERY_POLL = ["--every-poll"]
PACED_STEPS, PACED_SPEED = 1000, 500
BUSY_POLLS, BUSY_ROUNDS = 1_000_000, 7  # presenting's cost: display-loop steps, timed runs a side
CAPTURE_POLLS = 1_000_000
# The page against the native run: the display loop's steps of a long and a
# short run, the textured face's moves (two faces each), and the rounds.
LOOP_STEPS, LOOP_SHORT_STEPS, FACE_MOVES = 5_000_000, 1_000_000, 500
STEP_ROUNDS, READER_ROUNDS, FACE_ROUNDS = 5, 3, 5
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
                                                                "--clock", CLOCK] + EVERY_POLL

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
        command = [vev, "--keys", script, "--clock", CLOCK] + EVERY_POLL + (["--capture", "cost.gif"] if capture else [])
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
                                                                "--clock", CLOCK] + EVERY_POLL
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

def page_figures(vev, page_dir, before_dir=None):
    absent = missing(["chromium"], {"python3-websocket": "websocket"})
    if not page_dir or not os.path.exists(os.path.join(page_dir, "vev.wasm")):
        absent.append(f"the built page in {page_dir} (scripts/build-web)")
    if absent:
        print(f"  the page: not measured, missing {', '.join(absent)}")
        return
    from vevtest.page import SERVERS, Server
    servers = {path: Server(page_dir, path) for path in SERVERS}
    try:
        page_start_up(servers)
        page_key_latency(servers)
        page_pace(servers)
        page_step_rate(vev, servers)
        page_readers(servers)
        page_face(vev, servers)
    finally:
        for server in servers.values():
            server.stop()
    page_download(page_dir, before_dir)


# The page's two ways of waiting (vevtest.page.SERVERS): on memory shared
# with an isolated page, or suspended on promises on a plain static host.
PATH_NAMES = {"isolated": "isolated", "plain": "on a plain host"}


def page_start_up(servers, runs=5):
    """Navigation to the first picture, the two ways taking turns."""
    from vevtest import browser
    from vevtest.page import open_page
    starts = {path: [] for path in servers}
    page = browser.Browser()
    try:
        for _ in range(runs):
            for path, server in servers.items():
                page.navigate("about:blank")
                page.wait_for("location.href === 'about:blank'", 10, "a blank page")
                open_page(page, server.url + "?clock=" + CLOCK)
                starts[path].append(page.evaluate("window.vevPage.firstPictureAt") / 1000.0)
    finally:
        page.close()
    for path, seconds in starts.items():
        figure(f"page {PATH_NAMES[path]}: navigation to the first picture, from 127.0.0.1", spread(seconds),
               "under 1 s")
    figure("page on a plain host: its first picture against the isolated page's",
           f"{statistics.median(starts['plain']) / statistics.median(starts['isolated']):.2f} x (medians)",
           "at most 1.05 x")


# Each key typed, the moment the page hears of the next picture (the key's
# effect: nothing else changes the picture where it is typed), by the page's
# clock.
KEY_LATENCY = """window.vevLatencies = [];
const Original = window.Worker;
window.Worker = function (...args) {
  const worker = new Original(...args);
  worker.addEventListener('message', (event) => {
    if (window.vevKeyAt !== undefined && event.data.some((news) => news.type === 'show')) {
      window.vevLatencies.push(performance.now() - window.vevKeyAt);
      window.vevKeyAt = undefined;
    }
  });
  return worker;
};
window.addEventListener('keydown', () => { window.vevKeyAt = performance.now(); }, true);"""
DIGIT_AND_BACK = [("1", "Digit1", "1", 49), ("Backspace", "Backspace", None, 8)]
FASTER_AND_SLOWER = [("x", "KeyX", "x", 88), ("z", "KeyZ", "z", 90)]
# Where keys are typed: the menu's prompt (an edited line, the program
# asleep), and the running display loop (its accelerating factor, shown in
# its status line).
LATENCY_PLACES = {"at a prompt": ("3{enter}10{enter}", "waiting", DIGIT_AND_BACK),
                  "in the running display loop": ("2{enter}10{enter}4{enter}1{enter}n{enter}8{enter} ", "running",
                                                  FASTER_AND_SLOWER)}


def page_key_latency(servers, keys=40):
    """How long a key takes to come back as a picture, each way, at a prompt
    and in the display loop: the spread of `keys` keys."""
    from vevtest import browser
    from vevtest.page import open_page
    for place, (script, state, pair) in LATENCY_PLACES.items():
        for path, server in servers.items():
            page = browser.Browser()
            try:
                page.send("Page.addScriptToEvaluateOnNewDocument", source=KEY_LATENCY)
                open_page(page, server.url + "?keys=" + script.replace("{", "%7B").replace("}", "%7D") +
                          "&clock=" + CLOCK)
                page.wait_for(f"document.getElementById('screen').dataset.state === '{state}'", 20, place)
                time.sleep(0.5)
                for i in range(keys):
                    page.key(*pair[i % 2])
                    page.wait_for("window.vevKeyAt === undefined", 10, "the key's picture")
                    time.sleep(0.05)
                latencies = page.evaluate("window.vevLatencies")
            finally:
                page.close()
            figure(f"page {PATH_NAMES[path]}: a key {place} to its picture", spread(latencies, "ms", 1),
                   "a median under 20 ms")


def page_pace(servers, steps=PACED_STEPS):
    """speed=500 on the page: display-loop steps at 2 ms a poll, each way."""
    from vevtest import browser
    from vevtest.page import page_run_seconds
    script = "2{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait %d}q11{enter}  " % steps
    for path, server in servers.items():
        page = browser.Browser()
        try:
            took = [page_run_seconds(page, server, script, f"&speed={PACED_SPEED}") for _ in range(3)]
        finally:
            page.close()
        figure(f"page {PATH_NAMES[path]}: speed={PACED_SPEED}, {steps} display-loop steps", spread(took, digits=2),
               f"{steps / PACED_SPEED:.0f} s, the prompts' keys aside")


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
        open_page(page, server.url + "?keys=" + script.replace("%", "%25") + "&clock=" + CLOCK + "&everypoll=1")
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


def page_run_cpu(server, script, readers=ALL_READERS):
    """The CPU seconds the program's worker thread takes for a whole run of
    `script`, start-up included, in a browser of its own as a user's would
    be (a browser that has run many pages may give the next one slower
    code), its WebAssembly tiered as the browser does by default."""
    from vevtest import browser
    page = browser.Browser()
    try:
        worker = open_with_readers(page, server, script, readers)
        page.wait_for("document.getElementById('screen').dataset.state === 'ended'", 600, "the end of the run")
        cpu = thread_cpu(worker)
        check_readers(page, readers)
        return cpu
    finally:
        page.close()


def native_run_cpu(vev, script):
    return child_cpu([vev, "--headless", "--keys", script, "--clock", CLOCK] + EVERY_POLL, None)


def rounds_in_turns(sides, rounds, show):
    """Each round runs every side once, the sides taking turns (and the one
    that starts moving on each round), so that whatever else the machine
    does weighs on all alike; `show(round, results, load)` prints each
    round. Every side's results, by name."""
    results = {name: [] for name in sides}
    names = list(sides)
    for number in range(rounds):
        this = {}
        for name in names[number % len(names):] + names[:number % len(names)]:
            this[name] = sides[name]()
            results[name].append(this[name])
        show(number + 1, this, os.getloadavg()[0])
    return results


def long_less_short(run, long_script, short_script):
    """What `long_script` costs beyond `short_script`: their whole runs'
    difference, which leaves the start-up out."""
    return lambda: run(long_script) - run(short_script)


def ratios(results, over, under):
    return [o / u for o, u in zip(results[over], results[under])]


def page_step_rate(vev, servers):
    """The display loop's step rate on the page against the native run's, as
    a user's machine spends it: the CPU time of a long run less that of a
    short one (the start-up, which varies from run to run, cancels), the
    program's worker thread on the page, vev natively, in rounds taken in
    turns, each round printed, and their medians."""
    long_script, short_script = (display_loop_script(n, counts="3") for n in (LOOP_STEPS, LOOP_SHORT_STEPS))
    per_million = 1e6 / (LOOP_STEPS - LOOP_SHORT_STEPS)
    sides = {"native": long_less_short(lambda s: native_run_cpu(vev, s), long_script, short_script)}
    for path, server in servers.items():
        sides[path] = long_less_short(lambda s, server=server: page_run_cpu(server, s), long_script, short_script)

    def show(number, this, load):
        native = this["native"]
        print(f"    round {number}: a million steps natively {native * per_million:.3f} s, isolated "
              f"{this['isolated'] * per_million:.3f} s ({native / this['isolated']:.2f} x the native rate), on a plain "
              f"host {this['plain'] * per_million:.3f} s ({native / this['plain']:.2f} x; "
              f"{this['isolated'] / this['plain']:.2f} x isolated)  [load {load:.1f}]")

    print(f"  page: display loop, the CPU time of {LOOP_STEPS:,} steps less that of {LOOP_SHORT_STEPS:,} "
          f"(the worker thread's, vev's natively), rounds in turns:")
    results = rounds_in_turns(sides, STEP_ROUNDS, show)
    median = lambda name: statistics.median(results[name]) * per_million  # noqa: E731
    figure("page: display loop, a million steps (medians)",
           f"native {median('native'):.3f} s, isolated {median('isolated'):.3f} s: "
           f"{statistics.median(ratios(results, 'native', 'isolated')):.2f} x the native step rate; on a plain host "
           f"{median('plain'):.3f} s: {statistics.median(ratios(results, 'native', 'plain')):.2f} x native, "
           f"{statistics.median(ratios(results, 'isolated', 'plain')):.2f} x isolated",
           "at least 0.9 x native; a plain host at least 0.97 x isolated")


def page_readers(servers):
    """What the readers of the screen cost the page's display loop: the same
    measurement with both of them, one or neither (isolated)."""
    server = servers["isolated"]
    long_script, short_script = (display_loop_script(n, counts="3") for n in (LOOP_STEPS, LOOP_SHORT_STEPS))
    per_million = 1e6 / (LOOP_STEPS - LOOP_SHORT_STEPS)
    sides = {readers: long_less_short(lambda s, readers=readers: page_run_cpu(server, s, readers), long_script,
                                      short_script) for readers in READERS}

    def show(number, this, load):
        print(f"    round {number}: " + ", ".join(f"readers {readers} {seconds * per_million:.3f} s"
                                                  for readers, seconds in this.items()) + f"  [load {load:.1f}]")

    print("  page: display loop with and without its readers of the screen, a million steps, rounds in turns:")
    results = rounds_in_turns(sides, READER_ROUNDS, show)
    for readers, name in READERS.items():
        seconds = statistics.median(results[readers]) * per_million
        figure(f"page: display loop {name}", f"{seconds:.3f} s a million steps, {1 / seconds:.2f} million steps a "
               f"second, {statistics.median(ratios(results, 0, readers)):.2f} x the rate without them",
               "none, said for reading")


def face_script(moves):
    return TEXTURED_SETUP + "{enter} 8{enter} {wait 2600}" + "4{wait 2600}6{wait 2600}" * moves + "q11{enter}  "


def page_face(vev, servers):
    """The textured face of the README's example, drawn FACE_MOVES x 2 times
    by moves, against none: CPU time as for the step rate."""
    per_face = 1 / (2 * FACE_MOVES)
    long_script, short_script = face_script(FACE_MOVES), face_script(0)
    sides = {"native": long_less_short(lambda s: native_run_cpu(vev, s), long_script, short_script)}
    for path, server in servers.items():
        sides[path] = long_less_short(lambda s, server=server: page_run_cpu(server, s), long_script, short_script)

    def show(number, this, load):
        native = this["native"]
        print(f"    round {number}: a face natively {native * per_face * 1000:.3f} ms, isolated "
              f"{this['isolated'] * per_face * 1000:.3f} ms ({native / this['isolated']:.2f} x the native rate), on a "
              f"plain host {this['plain'] * per_face * 1000:.3f} ms ({native / this['plain']:.2f} x)  [load {load:.1f}]")

    print(f"  page: the textured face, the CPU time of {2 * FACE_MOVES} faces drawn less none, rounds in turns:")
    results = rounds_in_turns(sides, FACE_ROUNDS, show)
    median = lambda name: statistics.median(results[name]) * per_face * 1000  # noqa: E731
    figure("page: the textured face (medians)",
           f"native {median('native'):.3f} ms, isolated {median('isolated'):.3f} ms: "
           f"{statistics.median(ratios(results, 'native', 'isolated')):.2f} x the native rate; on a plain host "
           f"{median('plain'):.3f} ms: {statistics.median(ratios(results, 'native', 'plain')):.2f} x native",
           "at least 0.9 x native")


def download_bytes(page_dir):
    """Every file of the page, as served and as gzip -9 would send them: bytes,
    gzipped bytes, files."""
    files = [entry.path for entry in os.scandir(page_dir) if entry.is_file()]
    packed = 0
    for path in files:
        with open(path, "rb") as f:
            packed += len(gzip.compress(f.read(), 9))
    return sum(os.path.getsize(path) for path in files), packed, len(files)


def page_download(page_dir, before_dir=None):
    size, packed, count = download_bytes(page_dir)
    figure("page: its download, every file", f"{size} bytes, {packed} gzipped, in {count} files",
           "under 400,000 bytes, the browser test's limit")
    if before_dir:
        old_size, old_packed, _ = download_bytes(before_dir)
        figure(f"page: its download against {before_dir}'s", f"{size - old_size:+} bytes, "
               f"{packed - old_packed:+} gzipped", "at most 4 KB more for a new way of running")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--vev", required=True)
    parser.add_argument("--page")
    parser.add_argument("--page-only", action="store_true", help="only the page's figures (needs --page)")
    parser.add_argument("--page-before", help="another build of the page, whose download the page's is set against")
    args = parser.parse_args()
    vev = os.path.realpath(args.vev)
    print("figures (printed, not checked; a busy machine moves them):")
    try:
        with tempfile.TemporaryDirectory(prefix="vev-figures-") as work:
            if not args.page_only:
                window_figures(vev, work)
                announcing_cost(vev, None, work, headless=True)
                headless_film(vev, work)
            page_figures(vev, args.page and os.path.realpath(args.page), args.page_before)
    except Failure as failure:
        print(f"a measured run failed: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
