"""A headless Chromium driven over the DevTools protocol, for the page's tests.

Chromium is found on PATH, or named by the environment variable
VEV_CHROMIUM. It runs with a new, empty profile that is removed afterwards.
"""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


class BrowserError(Exception):
    pass


def find_chromium():
    named = os.environ.get("VEV_CHROMIUM")
    if named:
        if not os.access(named, os.X_OK):
            raise BrowserError(f"VEV_CHROMIUM={named} is not an executable")
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    raise BrowserError("no chromium on PATH (install the Debian package chromium, or set VEV_CHROMIUM)")


class Browser:
    def __init__(self, width=1000, height=800, options=()):
        self.profile = tempfile.mkdtemp(prefix="vev-chromium-")
        command = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--remote-debugging-port=0", f"--user-data-dir={self.profile}",
                   f"--window-size={width},{height}", "--autoplay-policy=no-user-gesture-required",
                   *options, "about:blank"]
        # Chromium's sandbox needs user namespaces that root does not get.
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            self.port = port = self._debugging_port()
            self.socket = websocket.create_connection(self._page_socket(port), timeout=60,
                                                      suppress_origin=True)
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version", timeout=10) as answer:
                browser_url = json.load(answer)["webSocketDebuggerUrl"]
            self.browser_socket = websocket.create_connection(browser_url, timeout=60, suppress_origin=True)
        except Exception:
            self.close()
            raise
        self.next_id = 0
        self.events = []
        self.send("Page.enable")
        self.send("Runtime.enable")
        # What the browser itself says (its workers' console included), and
        # the issues it finds: where a Content-Security-Policy blocked something.
        self.send("Log.enable")
        self.send("Audits.enable")

    def _debugging_port(self):
        marker = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise BrowserError(f"chromium ended at start with status {self.process.returncode}")
            try:
                with open(marker) as file:
                    first = file.readline().strip()
                if first:
                    return int(first)
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        raise BrowserError("chromium did not open its DevTools port")

    def _page_socket(self, port):
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as answer:
            targets = json.load(answer)
        for target in targets:
            if target.get("type") == "page":
                return target["webSocketDebuggerUrl"]
        raise BrowserError("chromium has no page to drive")

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == ident:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def browser_send(self, method, **params):
        """A command to the browser itself rather than to the page."""
        self.next_id += 1
        ident = self.next_id
        self.browser_socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            reply = json.loads(self.browser_socket.recv())
            if reply.get("id") == ident:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})

    def save_downloads(self, folder):
        self.browser_send("Browser.setDownloadBehavior", behavior="allow", downloadPath=folder)

    def cpu_seconds(self):
        """CPU time so far of each kind of browser process ("browser",
        "renderer", "GPU", ...), as the browser counts it."""
        kinds = {}
        for process in self.browser_send("SystemInfo.getProcessInfo")["processInfo"]:
            kinds[process["type"]] = kinds.get(process["type"], 0) + process.get("cpuTime", 0)
        return kinds

    def renderer_bytes(self):
        """The resident memory of the browser's renderer processes (where a
        page, its scripts and its workers run), from /proc."""
        total = 0
        for process in self.browser_send("SystemInfo.getProcessInfo")["processInfo"]:
            if process["type"] != "renderer":
                continue
            try:
                with open(f"/proc/{process['id']}/status") as status:
                    total += next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmRSS:"))
            except (OSError, StopIteration):
                pass
        return total

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression[:60]}...: {result['exceptionDetails'].get('text')}"
                               f" {result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result["result"].get("value")

    def navigate(self, url):
        self.send("Page.navigate", url=url)

    def wait_for(self, expression, timeout, what):
        return _wait_for(self.evaluate, expression, timeout, what)

    def key(self, key, code, text=None, key_code=0, modifiers=0):
        """Presses and releases one key as the keyboard sends it."""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": key_code, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=key_code, modifiers=modifiers)

    def frame_targets(self):
        """The addresses of the frames of other sites that run in processes
        of their own, as the browser lists its targets."""
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=10) as answer:
            return [target["url"] for target in json.load(answer) if target.get("type") == "iframe"]

    def frame(self, selector, url):
        """The page shown in the frame `selector` of this page, at `url`, to
        evaluate in as in a page of its own: through the frame's window where
        it is of this page's origin, else through the browser's own target
        for it (a frame of another site runs in a process of its own)."""
        if self.evaluate("new URL(%r).origin === location.origin" % url):
            return SameOriginFrame(self, selector)
        return OtherOriginFrame(self, url)

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))

    def console_messages(self):
        lines = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"]))
            elif event["method"] == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                lines.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))
        return lines

    def policy_violations(self):
        """What the page's Content-Security-Policy blocked, in its own
        thread or its workers, as the browser said it."""
        found = []
        for event in self.events:
            if event["method"] == "Log.entryAdded":
                entry = event["params"]["entry"]
                if entry.get("source") == "security" or "content security policy" in entry.get("text", "").lower():
                    found.append(entry["text"])
            elif event["method"] == "Audits.issueAdded":
                issue = event["params"]["issue"]
                if issue["code"] == "ContentSecurityPolicyIssue":
                    details = issue["details"]["contentSecurityPolicyIssueDetails"]
                    found.append(f"{details.get('violatedDirective')} blocked {details.get('blockedURL', 'inline code')}")
        return found

    def close(self):
        for name in ("socket", "browser_socket"):
            try:
                if getattr(self, name, None):
                    getattr(self, name).close()
            except Exception:
                pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class SameOriginFrame:
    def __init__(self, page, selector):
        self.page, self.selector = page, selector

    def evaluate(self, expression):
        return self.page.evaluate("document.querySelector(%r).contentWindow.eval(%s)"
                                  % (self.selector, json.dumps(expression)))

    def wait_for(self, expression, timeout, what):
        return _wait_for(self.evaluate, expression, timeout, what)


class OtherOriginFrame:
    """A frame's own DevTools target, found by its address."""

    def __init__(self, page, url, timeout=20):
        deadline = time.monotonic() + timeout
        while True:
            with urllib.request.urlopen(f"http://127.0.0.1:{page.port}/json/list", timeout=10) as answer:
                found = [t for t in json.load(answer) if t.get("type") == "iframe" and t["url"].startswith(url)]
            if found:
                break
            if time.monotonic() > deadline:
                raise BrowserError(f"no frame at {url}")
            time.sleep(0.05)
        self.socket = websocket.create_connection(found[0]["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.next_id = 0

    def evaluate(self, expression):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": "Runtime.evaluate",
                                     "params": {"expression": expression, "returnByValue": True, "awaitPromise": True}}))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == self.next_id:
                result = reply.get("result", {})
                if "error" in reply or "exceptionDetails" in result:
                    raise BrowserError(f"{expression[:60]}...: {reply.get('error') or result['exceptionDetails']}")
                return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        return _wait_for(self.evaluate, expression, timeout, what)

    def close(self):
        self.socket.close()


def _wait_for(evaluate, expression, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = evaluate(expression)
        if value:
            return value
        if time.monotonic() > deadline:
            raise BrowserError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.02)
