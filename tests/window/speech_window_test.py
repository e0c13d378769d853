"""The window's --speak, through a speech-dispatcher of the test's own.

The speech service is started by vev itself, as on a desktop where it is
installed but not running, with a configuration in a folder of the test's:
its one output module is speech-dispatcher's generic module, which runs a
command for each message, here one that writes the text to a file, so that
what was said can be read back (and no sound device is needed: libao's null
driver takes the audio the service opens). What was said must be, line for
line, what --announce writes in the same run. Without a service vev says so
once, on one line, and the run goes on.

Run by CTest (window_speech); alone:
  /usr/bin/python3 -m pytest -c tests/pytest.ini tests/window/speech_window_test.py --vev build/src/vev
"""

import os
import signal
import subprocess
import time

import pytest

from vevtest import Failure
from vevtest.tools import require

SESSION = "3{enter}10{enter}11{enter}  "  # the start-up, the menu, the exit screens
SAY_LIMIT = 30.0  # seconds for the service to say the queued lines after vev has gone

GENERIC_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"


@pytest.fixture
def speech_env(env, tmp_path):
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
