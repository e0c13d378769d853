#!/usr/bin/python3
"""Serves Vev's web page with the two cross-origin isolation headers (the
program's worker sleeps on memory it shares with the page), on 127.0.0.1
unless --host says otherwise.

usage: serve-page.py [FOLDER] [--port N] [--host ADDRESS]
  FOLDER     the built page (default: the installed one, ../share/vev/page
             beside this program: installed, this is vev-page)
  --port N   the port (default 8000, where vev --link points; 0: any free one)
  --host A   the address to listen on: 0.0.0.0 offers the page to every
             machine of the network (a phone, say)

Prints "serving http://HOST:N/" once it listens, and stops cleanly on Ctrl+C
or SIGTERM.

Only files whose real path lies inside FOLDER are served, and a folder only
by its index.html. Connections that never finish their request cannot hold
the server: a connection has HEAD_SECONDS to send it, at most
OPEN_CONNECTIONS are taken at once (the later ones wait in the listen
queue), and a few threads answer the requests that have arrived.
"""

import argparse
import collections
import functools
import http.server
import io
import ipaddress
import os
import queue
import resource
import selectors
import signal
import socket
import sys
import threading
import time
import urllib.parse

NAME = os.path.basename(sys.argv[0]).removesuffix(".py")

HEAD_SECONDS = 5.0       # for a connection to send its whole request line and headers
SEND_SECONDS = 10.0      # for each part of an answer to leave (a client that reads nothing)
OPEN_CONNECTIONS = 512   # taken at once, at most: the rest wait in the listen queue
ANSWERING_THREADS = 8    # a page load is a few dozen small files
LONGEST_HEAD = 65536 + 8192  # bytes: Python's longest request line, and some headers

# The page needs its own scripts, module workers, styles and icon, fetches of
# its own files (vev.wasm), and to compile WebAssembly; nothing from anywhere
# else, no inline script or style, no eval. Any page may show it in a frame:
# that is what Share's HTML and vev --link --embed (whose default address is
# this server's) are for, and the page holds nothing a frame's page could
# take or trick out of it.
CONTENT_SECURITY_POLICY = "; ".join([
    "default-src 'none'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "worker-src 'self'",
    "connect-src 'self'",
    "style-src 'self'",
    "img-src 'self'",
    "base-uri 'none'",
    "form-action 'none'",
    "frame-ancestors *",
])


class Request:
    """A connection whose request has arrived: its socket, the peer's
    address, the bytes of its request line and headers, and whether they are
    whole (or were longer than LONGEST_HEAD)."""

    def __init__(self, connection, address, head, whole):
        self.connection, self.address, self.head, self.whole = connection, address, head, whole


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    """Answers one Request (HTTP/1.0: the connection closes after it)."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def setup(self):
        self.connection = self.request.connection
        self.connection.settimeout(SEND_SECONDS)
        self.rfile = io.BytesIO(self.request.head)
        self.wfile = self.connection.makefile("wb")

    def handle(self):
        if self.request.whole:
            self.handle_one_request()
            return
        # Longer than any request the page makes: an answer, then the close.
        self.command, self.request_version, self.requestline = None, self.protocol_version, ""
        self.close_connection = True
        if b"\n" in self.request.head:
            self.send_error(431, "Request header fields too large")
        else:
            self.send_error(414, "Request-URI too long")

    def send_head(self):
        # A NUL in the decoded path makes the file system calls raise (and
        # the connection close with a traceback): no file has one, so it is
        # a bad request.
        if "\0" in urllib.parse.unquote(urllib.parse.urlsplit(self.path).path):
            self.send_error(400, "Bad request: a NUL in the path")
            return None
        if not self.servable(self.translate_path(self.path)):
            self.send_error(404, "File not found")
            return None
        return super().send_head()

    def servable(self, path):
        """Whether `path` (a folder: with its index) really lies in the
        served folder once its links are followed. A folder without an
        index is not shown, nor said to be one."""
        candidates = [path]
        if os.path.isdir(path):
            index = [os.path.join(path, name) for name in ("index.html", "index.htm")]
            candidates += [name for name in index if os.path.isfile(name)][:1]
            if len(candidates) == 1:
                return False
        folder = os.path.realpath(self.directory)
        return all(os.path.commonpath([folder, os.path.realpath(candidate)]) == folder
                   for candidate in candidates if os.path.lexists(candidate))

    def list_directory(self, path):
        # Only reached if the folder's index went away since servable().
        self.send_error(404, "File not found")
        return None

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Content-Security-Policy", CONTENT_SECURITY_POLICY)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass  # a page load is a dozen requests; nobody reads them


class Arriving:
    """A connection whose request has not arrived whole yet."""

    def __init__(self, connection, address, deadline):
        self.connection, self.address, self.deadline = connection, address, deadline
        self.head = b""
        self.done = False


class PageServer(http.server.HTTPServer):
    """One thread (serve_forever's) reads every arriving request at once
    without blocking; the requests that arrived whole are answered by
    ANSWERING_THREADS threads. A connection that has not sent its request
    within HEAD_SECONDS is closed; past OPEN_CONNECTIONS no more are taken
    until some close."""

    request_queue_size = socket.SOMAXCONN  # the system may allow fewer

    def __init__(self, address, handler):
        super().__init__(address, handler)
        self.selector = selectors.DefaultSelector()
        self.arriving = collections.deque()  # in the order of their deadlines
        self.answers = queue.Queue()
        self.open = 0
        # The answering threads say on this pair that they closed a connection.
        self.closed_in, self.closed_out = socket.socketpair()
        self.closed_in.setblocking(False)
        self.most_open = min(OPEN_CONNECTIONS, resource.getrlimit(resource.RLIMIT_NOFILE)[0] - 64)
        for _ in range(ANSWERING_THREADS):
            threading.Thread(target=self.answer_forever, daemon=True).start()

    def serve_forever(self, poll_interval=0.5):
        self.socket.setblocking(False)
        self.selector.register(self.socket, selectors.EVENT_READ, None)
        self.selector.register(self.closed_in, selectors.EVENT_READ, None)
        listening = True
        while True:
            for key, _ in self.selector.select(self.next_deadline(poll_interval)):
                if key.fileobj is self.socket:
                    self.take_connections()
                elif key.fileobj is self.closed_in:
                    self.count_closed()
                else:
                    self.read_head(key.data)
            self.close_late()
            if listening != (self.open < self.most_open):
                listening = not listening
                if listening:
                    self.selector.register(self.socket, selectors.EVENT_READ, None)
                else:
                    self.selector.unregister(self.socket)

    def next_deadline(self, poll_interval):
        while self.arriving and self.arriving[0].done:
            self.arriving.popleft()
        if not self.arriving:
            return poll_interval
        return max(0.0, self.arriving[0].deadline - time.monotonic())

    def take_connections(self):
        while self.open < self.most_open:
            try:
                connection, address = self.socket.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError:  # the peer gave up meanwhile, or no descriptor is left
                return
            connection.setblocking(False)
            arriving = Arriving(connection, address, time.monotonic() + HEAD_SECONDS)
            self.open += 1
            self.arriving.append(arriving)
            self.selector.register(connection, selectors.EVENT_READ, arriving)

    def read_head(self, arriving):
        try:
            data = arriving.connection.recv(16384)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data = b""
        if not data:
            self.drop(arriving)
            return
        arriving.head += data
        ended = [arriving.head.find(end) for end in (b"\r\n\r\n", b"\n\n") if end in arriving.head]
        if not ended and len(arriving.head) <= LONGEST_HEAD:
            return
        if ended:  # what follows the headers (a body: no request of the page has one) is not read
            first = min(ended)
            arriving.head = arriving.head[:first] + (b"\r\n\r\n" if arriving.head[first] == 13 else b"\n\n")
        self.selector.unregister(arriving.connection)
        arriving.done = True
        arriving.connection.setblocking(True)
        self.answers.put(Request(arriving.connection, arriving.address, arriving.head, bool(ended)))

    def close_late(self):
        now = time.monotonic()
        while self.arriving and (self.arriving[0].done or self.arriving[0].deadline <= now):
            arriving = self.arriving.popleft()
            if not arriving.done:
                self.drop(arriving)

    def drop(self, arriving):
        self.selector.unregister(arriving.connection)
        arriving.done = True
        arriving.connection.close()
        self.open -= 1

    def count_closed(self):
        try:
            self.open -= len(self.closed_in.recv(4096))
        except BlockingIOError:
            pass

    def answer_forever(self):
        while True:
            request = self.answers.get()
            try:
                self.finish_request(request, request.address)
            except OSError:  # a peer that went away or stopped reading mid-answer
                pass
            except Exception:
                self.handle_error(request.connection, request.address)
            finally:
                self.shutdown_request(request.connection)
                self.closed_out.send(b".")

    def server_close(self):
        super().server_close()
        self.selector.close()


def installed_page():
    here = os.path.dirname(os.path.realpath(sys.argv[0]))
    return os.path.join(os.path.dirname(here), "share", "vev", "page")


def loopback(address):
    """Whether the address a socket is bound to is this machine's alone."""
    ip = ipaddress.ip_address(address.split("%", 1)[0])
    if ip.version == 6 and ip.ipv4_mapped:
        ip = ip.ipv4_mapped
    return ip.is_loopback


def main():
    parser = argparse.ArgumentParser(prog=NAME, description="Serve Vev's web page.")
    parser.add_argument("folder", nargs="?", help="the built page (default: the installed one)")
    parser.add_argument("--port", type=int, default=8000, help="the port (default 8000; 0: any free one)")
    parser.add_argument("--host", default="127.0.0.1",
                        help="the address to listen on (default 127.0.0.1; 0.0.0.0: the whole network)")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error(f"--port: expected 0 to 65535, got {args.port}")
    folder = args.folder or installed_page()
    if not os.path.isfile(os.path.join(folder, "index.html")):
        sys.exit(f"{NAME}: no built page in {folder}")

    handler = functools.partial(IsolatedHandler, directory=folder)
    server_class = PageServer
    if ":" in args.host:
        server_class = type("PageServer6", (server_class,), {"address_family": socket.AF_INET6})
    try:
        server = server_class((args.host, args.port), handler)
    except (OSError, OverflowError) as error:
        sys.exit(f"{NAME}: cannot listen on {args.host}:{args.port}: {getattr(error, 'strerror', None) or error}")

    def stop(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, stop)

    host = f"[{args.host}]" if ":" in args.host else args.host
    # What the socket is bound to, not how --host spelt it (127.1, localhost, ::ffff:127.0.0.1).
    bound, port = server.socket.getsockname()[:2]
    try:
        print(f"serving http://{host}:{port}/  (Ctrl+C stops)", flush=True)
        if not loopback(bound):
            print(f"{NAME}: anyone on the network can open the page, at port {port} of this machine", flush=True)
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
