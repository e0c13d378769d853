#!/usr/bin/env python3
"""Where the page's program spends its time: runs a key script in the page in
headless Chromium and samples the program's worker with the DevTools
protocol's profiler from its first instruction to the run's end; prints the
self time of the functions that took the most and the shares of the
program (WebAssembly), the page's scripts and the calls between them.

usage: bench/page_profile.py PAGE_DIR [--steps N] [--top N] [--save FILE]

By default the script is the display loop of figures.py's page measurement
(N steps, 2,000,000 unless told). The program's functions have names only in
a page linked with them (`--profiling-funcs`), e.g. a build folder of its
own configured with `-DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs`; the
WebAssembly's callers in the samples are not to be trusted (V8 names the
innermost function well, its callers in inlined code less so). --save writes
the profile for Chromium's DevTools (a .cpuprofile file).
"""

import argparse
import collections
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))

from vevtest import browser  # noqa: E402
from vevtest.page import Server  # noqa: E402
from vevtest.runner import CLOCK, display_loop_script  # noqa: E402


class WorkerSession:
    """Commands to the page's worker, a target of its own that the page's
    connection reaches once it attaches to the page's targets."""

    def __init__(self, page, timeout=30):
        self.page = page
        self.session = None
        self.next_id = 1_000_000
        deadline = time.monotonic() + timeout
        while self.session is None:
            for event in page.events:
                if event.get("method") == "Target.attachedToTarget" and \
                        event["params"]["targetInfo"]["type"] == "worker":
                    self.session = event["params"]["sessionId"]
            if self.session is None:
                if time.monotonic() > deadline:
                    raise browser.BrowserError("the page started no worker")
                reply = json.loads(page.socket.recv())
                if "method" in reply:
                    page.events.append(reply)

    def send(self, method, **params):
        self.next_id += 1
        self.page.socket.send(json.dumps({"id": self.next_id, "sessionId": self.session, "method": method,
                                          "params": params}))
        while True:
            reply = json.loads(self.page.socket.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise browser.BrowserError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            if "method" in reply:
                self.page.events.append(reply)


def profile_run(page_dir, script):
    server = Server(page_dir)
    # As figures.py measures: V8's optimising tier from the start.
    page = browser.Browser(options=["--js-flags=--no-liftoff"])
    try:
        # The worker waits for the profiler before its first instruction.
        page.send("Target.setAutoAttach", autoAttach=True, waitForDebuggerOnStart=True, flatten=True)
        page.navigate(server.url + "?keys=" + script.replace("%", "%25") + "&clock=" + CLOCK)
        worker = WorkerSession(page)
        worker.send("Profiler.enable")
        worker.send("Profiler.setSamplingInterval", interval=200)  # microseconds
        worker.send("Profiler.start")
        worker.send("Runtime.runIfWaitingForDebugger")
        page.wait_for("document.getElementById('screen') && "
                      "document.getElementById('screen').dataset.state === 'ended'", 300, "the end of the script")
        return worker.send("Profiler.stop")["profile"]
    finally:
        page.close()
        server.stop()


def self_times(profile):
    """Microseconds of samples whose innermost frame is each node."""
    times = collections.Counter()
    for node, delta in zip(profile["samples"], profile["timeDeltas"]):
        times[node] += delta
    return times


def report(profile, top):
    nodes = {node["id"]: node["callFrame"] for node in profile["nodes"]}
    times = self_times(profile)
    total = sum(times.values()) or 1
    functions, places = collections.Counter(), collections.Counter()
    for node, spent in times.items():
        frame = nodes[node]
        name = frame["functionName"] or "(anonymous)"
        url = frame["url"]
        functions[name if url else f"({name})"] += spent
        places["the program (WebAssembly)" if url.endswith(".wasm") or url.startswith("wasm")
               else f"script {url.rsplit('/', 1)[-1]}" if url else f"({name})"] += spent
    print(f"{total / 1e6:.3f} s sampled")
    for place, spent in places.most_common():
        print(f"  {100 * spent / total:6.2f} %  {place}")
    print("self time by function:")
    for name, spent in functions.most_common(top):
        print(f"  {100 * spent / total:6.2f} %  {name[:140]}")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("page_dir")
    parser.add_argument("--steps", type=int, default=2_000_000)
    parser.add_argument("--top", type=int, default=30)
    parser.add_argument("--save")
    args = parser.parse_args()
    profile = profile_run(os.path.realpath(args.page_dir), display_loop_script(args.steps, counts="3"))
    if args.save:
        with open(args.save, "w") as file:
            json.dump(profile, file)
    report(profile, args.top)


if __name__ == "__main__":
    main()
