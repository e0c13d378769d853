"""The page's server (scripts/serve-page.py, installed as vev-page) as a
server open to a network must be: it serves only files that really lie in its
folder (not through a link out of it, not a folder's listing), answers a
hostile path with a status (404 or 400), never a traceback and a closed
connection, sends its security headers on every answer, cannot be held by
connections that never finish their request, and says when anyone on the
network can open the page however the loopback address is spelt.

Run by CTest (web_page_server); needs no browser and no built page.
"""

import http.client
import importlib.machinery
import os
import socket
import subprocess
import time
import types

import pytest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "serve-page.py")
SECRET = "a file outside the served folder"


def server_module():
    """The server's own settings (its timeout and limits), read without starting it."""
    module = types.ModuleType("serve_page")
    module.__file__ = SERVER
    importlib.machinery.SourceFileLoader("serve_page", SERVER).exec_module(module)
    return module


SETTINGS = server_module()

# A path, and the status it gets. The folder (see `folder`) holds the page,
# links into it and out of it, a folder with an index and one without.
CASES = [
    ("/", 200),
    ("/index.html", 200),
    ("/inside.html", 200),            # a link to the page's own index.html
    ("/sub/", 200),                   # a folder with its index.html
    ("/sub", 301),                    # ... which is asked for with its slash
    ("/sub/index.html", 200),
    ("/noindex/", 404),               # a folder without index: never listed
    ("/noindex", 404),
    ("/noindex/kept.txt", 200),       # its files are served all the same
    ("/link.txt", 404),               # a link to a file outside the folder
    ("/sub/up.txt", 404),             # the same through ../..
    ("/outside/", 404),               # a link to a folder outside, with an index
    ("/outside/index.html", 404),
    ("/outside/secret.txt", 404),
    ("/indexout/", 404),              # a folder whose index.html links outside
    ("/missing.html", 404),
    ("/../../../../etc/passwd", 404),
    ("/..%2f..%2f..%2fetc/passwd", 404),
    ("/%2e%2e/%2e%2e/etc/passwd", 404),
    ("/%2e%2e%2foutside%2fsecret.txt", 404),
    ("/.%00./etc/passwd", 400),
    ("/%00", 400),
    ("/index.html%00.js", 400),
    ("/" + "a" * 70000, 414),         # longer than any request line the server reads
]

# The headers of every answer, a page's and an error's alike.
SECURITY_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "X-Content-Type-Options": "nosniff",
    "Referrer-Policy": "no-referrer",
    "Content-Security-Policy": "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; "
                               "connect-src 'self'; style-src 'self'; img-src 'self'; base-uri 'none'; "
                               "form-action 'none'; frame-ancestors *",
}
# A path, its status and its Content-Type.
HEADER_CASES = [
    ("/index.html", 200, "text/html"),
    ("/page.js", 200, "text/javascript"),
    ("/vev.wasm", 200, "application/wasm"),
    ("/missing.html", 404, "text/html;charset=utf-8"),
    ("/%00", 400, "text/html;charset=utf-8"),
    ("/" + "a" * 70000, 414, "text/html;charset=utf-8"),
]


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    root = tmp_path_factory.mktemp("served")
    outside = root / "outside"
    outside.mkdir()
    (outside / "index.html").write_text(SECRET)
    (outside / "secret.txt").write_text(SECRET)
    page = root / "page"
    page.mkdir()
    (page / "index.html").write_text("<p>page</p>\n")
    (page / "page.js").write_text("export {};\n")
    (page / "vev.wasm").write_bytes(b"\0asm\1\0\0\0")
    (page / "inside.html").symlink_to("index.html")
    (page / "sub").mkdir()
    (page / "sub" / "index.html").write_text("<p>sub</p>\n")
    (page / "sub" / "up.txt").symlink_to("../../outside/secret.txt")
    (page / "noindex").mkdir()
    (page / "noindex" / "kept.txt").write_text("kept\n")
    (page / "link.txt").symlink_to(outside / "secret.txt")
    (page / "outside").symlink_to(outside)
    (page / "indexout").mkdir()
    (page / "indexout" / "index.html").symlink_to(outside / "index.html")
    return page


class Served:
    """The server started on `folder` with `options`, on a free port."""

    def __init__(self, folder, *options):
        self.process = subprocess.Popen(["/usr/bin/python3", SERVER, str(folder), "--port", "0", *options],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.line = self.process.stdout.readline()
        if not self.line.startswith("serving http://"):
            self.stop()
            raise AssertionError(f"the server did not start: {self.line!r} {self.process.stderr.read()!r}")
        self.port = int(self.line.split()[1].rsplit(":", 1)[1].strip("/"))

    def stop(self):
        """SIGTERM; what the server printed after its first line, and its errors."""
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the server did not end within 10 s of SIGTERM")
        return self.process.stdout.read(), self.process.stderr.read()


@pytest.fixture(scope="module")
def server(folder):
    served = Served(folder)
    assert served.line.startswith("serving http://127.0.0.1:")
    yield served
    served.stop()


def get(port, path, host="127.0.0.1"):
    connection = http.client.HTTPConnection(host, port, timeout=10)
    try:
        connection.request("GET", path)
        response = connection.getresponse()
        return response, response.read()
    finally:
        connection.close()


@pytest.mark.parametrize("path,status", CASES, ids=[path[:40] for path, _ in CASES])
def test_a_path_gets_its_status(server, path, status):
    response, body = get(server.port, path)
    assert response.status == status
    assert SECRET.encode() not in body, "a file outside the folder was served"
    assert server.process.poll() is None, "the server stopped"


@pytest.mark.parametrize("path,status,kind", HEADER_CASES, ids=[path[:40] for path, _, _ in HEADER_CASES])
def test_every_answer_has_the_headers(server, path, status, kind):
    response, _ = get(server.port, path)
    assert response.status == status
    assert response.getheader("Content-Type") == kind
    for name, value in SECURITY_HEADERS.items():
        assert response.getheader(name) == value, name


def half_sent(port, count):
    """`count` connections that each send half a request and then wait."""
    connections = []
    for _ in range(count):
        connection = socket.create_connection(("127.0.0.1", port), timeout=30)
        connection.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
        connections.append(connection)
    return connections


def closed_within(connections, seconds):
    """Waits up to `seconds` for the server to close each connection; the
    number it left open."""
    deadline = time.monotonic() + seconds
    left = 0
    for connection in connections:
        connection.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            while connection.recv(4096):
                pass
        except TimeoutError:
            left += 1
        except ConnectionResetError:
            pass
        connection.close()
    return left


def threads(process):
    with open(f"/proc/{process.pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))


def test_half_sent_requests_are_closed_while_others_are_answered(folder):
    """200 connections that never finish their request hold no thread each,
    a normal request is answered meanwhile, and the server closes each of
    them once its time to send the request is up, not before."""
    served = Served(folder)
    try:
        start = time.monotonic()
        connections = half_sent(served.port, 200)
        time.sleep(0.5)  # for the server to have taken them all
        held = threads(served.process)
        response, body = get(served.port, "/index.html")
        answered = time.monotonic() - start
        assert (response.status, body) == (200, b"<p>page</p>\n")
        assert answered < SETTINGS.HEAD_SECONDS, "the normal request waited for the half-sent ones"
        assert held <= SETTINGS.ANSWERING_THREADS + 2, f"{held} threads for 200 waiting connections"
        left = closed_within(connections, SETTINGS.HEAD_SECONDS + 10 - (time.monotonic() - start))
        assert left == 0, f"{left} of 200 half-sent requests still open {SETTINGS.HEAD_SECONDS + 10} s on"
        assert time.monotonic() - start >= SETTINGS.HEAD_SECONDS, "closed before their time was up"
    finally:
        _, errors = served.stop()
    assert "Traceback" not in errors


def open_descriptors(process):
    return len(os.listdir(f"/proc/{process.pid}/fd"))


def test_connections_beyond_the_limit_wait_their_turn(folder):
    """More half-sent connections than the server takes at once: the server
    holds no more than its limit open (the rest wait in the listen queue), and
    once the first ones have timed out it takes and closes the rest, and
    answers again."""
    served = Served(folder)
    count = SETTINGS.OPEN_CONNECTIONS + 150
    try:
        start = time.monotonic()
        connections = half_sent(served.port, count)
        time.sleep(0.5)
        held = open_descriptors(served.process)
        assert held <= SETTINGS.OPEN_CONNECTIONS + 16, f"{held} descriptors for {count} connections"
        left = closed_within(connections, 2 * SETTINGS.HEAD_SECONDS + 15 - (time.monotonic() - start))
        assert left == 0, f"{left} of {count} half-sent requests still open"
        response, _ = get(served.port, "/index.html")
        assert response.status == 200
    finally:
        _, errors = served.stop()
    assert "Traceback" not in errors


def test_no_request_left_a_traceback(folder):
    served = Served(folder)
    for path, _ in CASES:
        get(served.port, path)
    _, errors = served.stop()
    assert "Traceback" not in errors


WARNING = "anyone on the network can open the page"
# Every spelling of this machine's loopback address that the system takes,
# and addresses that are the whole network's: whether the server warns, and
# where this test reaches it.
HOSTS = [("127.0.0.1", False, "127.0.0.1"), ("127.1", False, "127.0.0.1"), ("127.0.1", False, "127.0.0.1"),
         ("2130706433", False, "127.0.0.1"), ("0x7f.1", False, "127.0.0.1"),
         ("127.255.255.254", False, "127.255.255.254"), ("localhost", False, "127.0.0.1"), ("::1", False, "::1"),
         ("0:0:0:0:0:0:0:1", False, "::1"), ("::ffff:127.0.0.1", False, "127.0.0.1"),
         ("0.0.0.0", True, "127.0.0.1"), ("0", True, "127.0.0.1"), ("::", True, "::1")]


@pytest.mark.parametrize("host,warned,reached", HOSTS, ids=[host for host, _, _ in HOSTS])
def test_the_network_warning(folder, host, warned, reached):
    if ":" in host and not socket.has_ipv6:
        pytest.skip("no IPv6 here")
    served = Served(folder, "--host", host)
    # Once it answers, it has said all it says at its start.
    assert get(served.port, "/", reached)[0].status == 200
    output, _ = served.stop()
    assert (WARNING in output) == warned, f"--host {host}: {served.line!r} {output!r}"
