"""The page's server answers hostile paths as a web server must: a path
outside its folder or with a NUL in it gets a status (404 or 400), never a
traceback and a closed connection, and the server goes on serving.

Run by CTest (web_page_server); needs no browser and no built page.
"""

import http.client
import os
import subprocess

import pytest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "serve-page.py")

# A path, and the statuses it may get.
CASES = [
    ("/index.html", {200}),
    ("/.%00./etc/passwd", {400}),
    ("/%00", {400}),
    ("/index.html%00.js", {400}),
    ("/../../../../etc/passwd", {404}),
    ("/..%2f..%2f..%2fetc/passwd", {404}),
    ("/%2e%2e/%2e%2e/etc/passwd", {404}),
]


@pytest.fixture(scope="module")
def server(tmp_path_factory):
    folder = tmp_path_factory.mktemp("page")
    (folder / "index.html").write_text("<p>page</p>\n")
    process = subprocess.Popen(["/usr/bin/python3", SERVER, str(folder), "--port", "0"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    assert line.startswith("serving http://127.0.0.1:"), f"the server did not start: {line!r}"
    port = int(line.split()[1].rsplit(":", 1)[1].strip("/"))
    yield port, process
    process.terminate()
    process.communicate(timeout=10)


@pytest.mark.parametrize("path,statuses", CASES, ids=[path for path, _ in CASES])
def test_a_path_gets_its_status(server, path, statuses):
    port, process = server
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        connection.request("GET", path)
        response = connection.getresponse()
        body = response.read()
    finally:
        connection.close()
    assert response.status in statuses
    assert b"root:" not in body, "a file outside the folder was served"
    assert process.poll() is None, "the server stopped"


def test_no_request_left_a_traceback(server):
    port, process = server
    for path, _ in CASES:
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        connection.request("GET", path)
        connection.getresponse().read()
        connection.close()
    process.terminate()
    _, errors = process.communicate(timeout=10)
    assert "Traceback" not in errors
