"""The window's --speak, through a speech-dispatcher of the test's own.

The speech service is started by vev itself, as on a desktop where it is
installed but not running, with a configuration in a folder of the test's:
its one output module is speech-dispatcher's generic module, which runs a
command for each message, here one that writes the text to a file, so that
what was said can be read back (and no sound device is needed: libao's null
driver takes the audio the service opens). What was said must be, line for
line, what --announce writes in the same run. Without a service vev says so
once, on one line, and the run goes on.

A service that never answers cannot be had of speech-dispatcher on demand:
for those tests a stand-in listens on a socket of its own and takes the
connection, and says nothing or answers only the greeting. With it the
window shows its first prompt at once, answers the keys, says once that
the service did not answer, and runs at its pace.

Run by CTest (window_speech); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/speech_window_test.py --vev build/src/vev
"""

import os
import select
import signal
import socket
import subprocess
import threading
import time

import pytest

from vevtest import Failure
from vevtest.display import Window
from vevtest.tools import require

SESSION = "3{enter}10{enter}11{enter}  "  # the start-up, the menu, the exit screens
SAY_LIMIT = 30.0  # seconds for the service to say the queued lines after vev has gone

GENERIC_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"

# vev's limits (src/announce/speech.h): how long a call may wait on the
# service, and what the end gives the queue.
ANSWER_SECONDS = 2.0
DRAIN_SECONDS = 1.0
# What a busy machine may add to a run of a second or two, far less than the
# limits above: a run that waited on the service at its start takes them.
PACE_SLACK = 0.7

NO_ANSWER = "vev: --speak: the speech service did not answer within 2 s; the run goes on without speech"
LEFT_UNSAID_START = "vev: --speak: the speech service did not take the last "
LEFT_UNSAID_END = " lines within 1 s of the end; they are not said"


@pytest.fixture
def speech_env(env, tmp_path, sanitized):
    """The window's environment with a speech-dispatcher configuration of
    the test's own: the runtime folder (its socket), the configuration and a
    home with libao's null driver all in `tmp_path`."""
    require("speech-dispatcher")
    if not os.path.exists(GENERIC_MODULE):
        pytest.skip(f"missing: {GENERIC_MODULE} (speech-dispatcher's generic module)")
    said = tmp_path / "said.txt"
    config = tmp_path / "config" / "speech-dispatcher"
    (config / "modules").mkdir(parents=True)
    (config / "speechd.conf").write_text('LogLevel 3\nLogDir "default"\nTimeout 2\nAudioOutputMethod "libao"\n'
                                         'AddModule "said" "sd_generic" "said.conf"\nDefaultModule said\n')
    # One line a message; the texts said are the program's own.
    (config / "modules" / "said.conf").write_text(
        f"GenericExecuteSynth \"printf '%s\\\\n' '$DATA' >> {said}\"\n"
        'GenericLanguage "en" "en" "utf-8"\nAddVoice "en" "MALE1" "default"\n')
    home = tmp_path / "home"
    home.mkdir()
    (home / ".libao").write_text("default_driver=null\n")
    runtime = tmp_path / "run"
    runtime.mkdir(mode=0o700)
    speech = dict(env, HOME=str(home), XDG_CONFIG_HOME=str(tmp_path / "config"), XDG_RUNTIME_DIR=str(runtime))
    # Under the sanitizers: the unwinder that finds libspeechd's own leak.
    speech["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0"]))
    if sanitized:
        # That unwinder would unwind each of the many allocations of SDL's
        # OpenGL renderer (Mesa compiles its shaders with LLVM): the run did
        # not end within two minutes. The software renderer allocates little.
        speech["SDL_RENDER_DRIVER"] = "software"
    speech.pop("SPEECHD_ADDRESS", None)
    yield speech, said
    # The service vev started ends by itself once idle; end it now if not.
    pid_file = runtime / "speech-dispatcher" / "pid" / "speech-dispatcher.pid"
    if pid_file.exists():
        try:
            os.kill(int(pid_file.read_text().split()[0]), signal.SIGTERM)
        except (ProcessLookupError, ValueError):
            pass


def run_window(vev, env, folder, *options):
    run = subprocess.run([vev, "--keys", SESSION, *options], env=env, cwd=folder, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise Failure(f"vev {' '.join(options)} ended with status {run.returncode}: {run.stderr.strip()}")
    return run


def test_speak_says_what_announce_writes(vev, speech_env, tmp_path):
    env, said = speech_env
    run = run_window(vev, env, tmp_path, "--speak", "--announce", "heard.txt")
    heard = (tmp_path / "heard.txt").read_text().splitlines()
    assert run.stderr == f"vev: announced heard.txt ({len(heard)} lines)\n"
    assert heard[:3] == ["the Rizudav Eroriv v1.0", "Number of Objects:", "3"]
    assert "Faites Voitre Choix:" in heard and heard[-1] == "Zevu Studios 2003"
    # The service says the queued lines on its own time, after vev has gone.
    deadline = time.monotonic() + SAY_LIMIT
    while time.monotonic() < deadline:
        spoken = said.read_text().splitlines() if said.exists() else []
        if len(spoken) >= len(heard):
            break
        time.sleep(0.2)
    assert spoken == heard


def test_without_a_speech_service_the_run_goes_on_after_one_line(vev, speech_env, tmp_path):
    env, said = speech_env
    # A socket where there is none, which the service vev would start cannot serve.
    env = dict(env, SPEECHD_ADDRESS=f"unix_socket:{tmp_path / 'none.sock'}")
    run = run_window(vev, env, tmp_path, "--speak", "--announce", "heard.txt")
    lines = run.stderr.splitlines()
    heard = (tmp_path / "heard.txt").read_text().splitlines()
    assert len(lines) == 2 and lines[0].startswith("vev: --speak: no speech service (") and \
        lines[0].endswith("); the run goes on without speech"), run.stderr
    assert lines[1] == f"vev: announced heard.txt ({len(heard)} lines)", run.stderr
    assert heard[-1] == "Zevu Studios 2003"
    assert not said.exists()


class SilentService:
    """A stand-in for speech-dispatcher that takes every connection on the
    socket `path` and never answers a line (`greets` False), or answers
    libspeechd's commands (its greeting, its settings) as the service does
    but never a SPEAK. speech-dispatcher cannot be made to do either, and a
    test needs both: vev must neither wait on it nor hang."""

    def __init__(self, path, greets):
        self.path, self.greets = str(path), greets
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(4)
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return  # closed
            self.connections.append(connection)
            if self.greets:
                threading.Thread(target=self._greet, args=(connection,), daemon=True).start()

    def _greet(self, connection):
        with connection.makefile("rb") as lines:
            for line in lines:
                if line.strip().lower().startswith(b"speak"):
                    return  # and never a word more
                connection.sendall(b"200 OK\r\n")

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


SILENT = {"takes the connection, says nothing": False, "answers the greeting, never a SPEAK": True}


@pytest.fixture(params=SILENT.values(), ids=SILENT.keys())
def silent_env(env, tmp_path, request):
    """The window's environment with SPEECHD_ADDRESS at a silent stand-in."""
    service = SilentService(tmp_path / "silent.sock", request.param)
    yield dict(env, SPEECHD_ADDRESS=f"unix_socket:{service.path}")
    service.close()


def timed_run(vev, env, folder, *options):
    started = time.monotonic()
    run = run_window(vev, env, folder, *options)
    return run, time.monotonic() - started


def test_a_silent_service_leaves_the_session_at_its_pace(vev, env, silent_env, tmp_path):
    """The start-up, the menu and the exit screens, typed by --keys, take
    as long as without speech, but for the end's bounded wait for the queue;
    one line says the speech was given up on."""
    _, plain = timed_run(vev, env, tmp_path)
    run, speaking = timed_run(vev, silent_env, tmp_path, "--speak", "--announce", "heard.txt", "--quiet")
    print(f"the session: {plain:.2f} s without speech, {speaking:.2f} s with a silent service")
    lines = run.stderr.splitlines()
    # Which line depends on whether the run outlasts ANSWER_SECONDS.
    assert len(lines) == 1 and (lines[0] == NO_ANSWER or (
        lines[0].startswith(LEFT_UNSAID_START) and lines[0].endswith(LEFT_UNSAID_END))), run.stderr
    assert (tmp_path / "heard.txt").read_text().splitlines()[-1] == "Zevu Studios 2003"
    assert speaking < plain + DRAIN_SECONDS + PACE_SLACK, \
        f"{speaking:.2f} s with a silent service against {plain:.2f} s without speech"


def stderr_line(process, seconds):
    """The next line vev writes on standard error within `seconds`, or None."""
    ready, _, _ = select.select([process.stderr], [], [], seconds)
    return process.stderr.readline().decode().rstrip("\n") if ready else None


def test_a_silent_service_never_holds_the_first_prompt_or_a_key(vev, server, silent_env, tmp_path):
    """The window shows its first prompt before the service is given up on,
    says so once, answers the keys typed then, and ends at once."""
    window = Window([vev, "--speak", "--announce", "heard.txt", "--quiet"], silent_env, server.name, cwd=tmp_path)
    try:
        assert stderr_line(window.process, 0) is None, "the first prompt came after the speech was given up on"
        print(f"  the first prompt in {window.first_picture:.2f} s")
        assert stderr_line(window.process, ANSWER_SECONDS + 10) == NO_ANSWER
        window.press([("type", "3"), ("key", "Return"), ("type", "10"), ("key", "Return"),
                      ("type", "11"), ("key", "Return"), ("key", "space"), ("key", "space")])
        assert window.wait_end(10) == 0
        assert window.process.stderr.read().decode() == ""
        heard = (tmp_path / "heard.txt").read_text().splitlines()
        assert heard[:5] == ["the Rizudav Eroriv v1.0", "Number of Objects:", "3", "Number of Lines:", "10"]
        assert heard[-1] == "Zevu Studios 2003"
    finally:
        window.stop()
