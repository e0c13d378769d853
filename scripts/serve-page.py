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
"""

import argparse
import functools
import http.server
import ipaddress
import os
import signal
import socket
import sys
import urllib.parse

NAME = os.path.basename(sys.argv[0]).removesuffix(".py")


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def send_head(self):
        # A NUL in the decoded path makes the file system calls raise (and
        # the connection close with a traceback): no file has one, so it is
        # a bad request.
        if "\0" in urllib.parse.unquote(urllib.parse.urlsplit(self.path).path):
            self.send_error(400, "Bad request: a NUL in the path")
            return None
        return super().send_head()

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass  # a page load is a dozen requests; nobody reads them


def installed_page():
    here = os.path.dirname(os.path.realpath(sys.argv[0]))
    return os.path.join(os.path.dirname(here), "share", "vev", "page")


def loopback(host):
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return host == "localhost"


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
    server_class = http.server.ThreadingHTTPServer
    if ":" in args.host:
        server_class = type("ThreadingHTTPServer6", (server_class,), {"address_family": socket.AF_INET6})
    try:
        server = server_class((args.host, args.port), handler)
    except (OSError, OverflowError) as error:
        sys.exit(f"{NAME}: cannot listen on {args.host}:{args.port}: {getattr(error, 'strerror', None) or error}")
    server.daemon_threads = True

    def stop(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, stop)

    host = f"[{args.host}]" if ":" in args.host else args.host
    print(f"serving http://{host}:{server.server_address[1]}/  (Ctrl+C stops)", flush=True)
    if not loopback(args.host):
        print(f"{NAME}: anyone on the network can open the page, at port {server.server_address[1]} of this machine",
              flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
