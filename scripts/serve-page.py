#!/usr/bin/python3
"""Serves the built page on 127.0.0.1 with the two cross-origin isolation
headers (the program's worker sleeps on memory it shares with the page).

usage: serve-page.py FOLDER [--port N]   (N 0: any free port)

Prints "serving http://127.0.0.1:N/" once it listens, and stops cleanly on
Ctrl+C or SIGTERM.
"""

import argparse
import functools
import http.server
import signal
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass  # a page load is a dozen requests; nobody reads them


def main():
    parser = argparse.ArgumentParser(description="Serve Vev's page.")
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error(f"--port: expected 0 to 65535, got {args.port}")

    handler = functools.partial(IsolatedHandler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as error:
        sys.exit(f"serve-page: cannot listen on 127.0.0.1:{args.port}: {error.strerror}")
    server.daemon_threads = True

    def stop(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, stop)

    print(f"serving http://127.0.0.1:{server.server_address[1]}/  (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
