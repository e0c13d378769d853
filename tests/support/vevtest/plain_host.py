#!/usr/bin/python3
"""The built page as a plain static host serves it, for the tests: no
isolation headers and no service worker (its script is not found), on
127.0.0.1 at a free port. /frame.html?src=URL is a page of the host's own
that shows URL in a frame, as a blog post that embeds Vev would.

usage: plain_host.py FOLDER
Prints "serving http://127.0.0.1:N/" once it listens; SIGTERM stops it.
"""

import functools
import html
import http.server
import signal
import sys
import urllib.parse

FRAME_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>A page that embeds Vev</title></head>
<body><p>Some text before the frame.</p>
<iframe id="vev" src="{src}" width="800" height="600" title="Vev" allow="fullscreen" allowfullscreen></iframe>
<p>Some text after it.</p></body></html>
"""


class PlainHandler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        parts = urllib.parse.urlsplit(self.path)
        if parts.path == "/frame.html":
            src = urllib.parse.parse_qs(parts.query).get("src", [""])[0]
            body = FRAME_PAGE.format(src=html.escape(src, quote=True)).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return None
        if parts.path.endswith("coi-serviceworker.min.js"):
            self.send_error(404, "No service worker on this host")
            return None
        return super().send_head()

    def log_message(self, format, *args):
        pass


def main():
    folder = sys.argv[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(PlainHandler, directory=folder))
    server.daemon_threads = True

    def stop(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, stop)
    print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
