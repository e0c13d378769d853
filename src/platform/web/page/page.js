// The page's own thread: puts the parts together. It starts the program's
// worker on the page's address (or a shared link's session), shows what the
// program tells, passes it the keyboard and the on-screen keys, and keeps
// the session's recording for the Share button.
import { AddressError, programQuery, readFragment, sharedSpeed, withoutRefused } from './address.js';
import { replayStates } from './facts.js';
import { download, saveScreenshot } from './files.js';
import { isFullscreenKey, keyNumber } from './keys.js';
import { ScreenSize } from './layout.js';
import { makeLink, readLink } from './links.js';
import { Program } from './program.js';
import { Recording } from './recording.js';
import { ReplayBar } from './replay_bar.js';
import { Screen } from './screen.js';
import { ScreenText } from './screen_text.js';
import * as sessionLink from './session_link.js';
import { SharePanel } from './share.js';
import { ShotSaver } from './shots.js';
import { Bell } from './sound.js';
import { Status } from './status.js';

const canvas = document.getElementById('screen');
const keypad = document.getElementById('keypad');
const screen = new Screen(canvas);
const screenText = new ScreenText(document.getElementById('screen-text'), document.getElementById('spoken'));
const status = new Status(canvas);
const replayBar = new ReplayBar(document.getElementById('replay'), (control) => program.setControl(control));
const sharePanel = new SharePanel();
const bell = new Bell();
const recording = new Recording();
const shots = new ShotSaver(document.getElementById('shots'), download);
shots.onSaved = () => status.count('shots');
let speed = null; // the page's speed=, which a shared link keeps

// For tests and the curious: the page's own figures.
const page = {
  counts: status.counts,
  firstPictureAt: null,
  endedAt: null,
  pendingKeys: () => program.pendingKeys(),
  get workerStarted() { return program.started; },
  recordedScript,
  copiedText: () => screenText.copied(),
};
window.vevPage = page;
window.vevSessionLink = sessionLink;

// What the program tells, one method for each of its news (messages.js).
const program = new Program({
  started() { status.state = 'running'; },
  palette({ rgb }) { screen.setPalette(rgb); },
  show(rows) {
    screen.showRows(rows);
    if (page.firstPictureAt === null) page.firstPictureAt = performance.now();
    status.count('frames');
  },
  state({ waiting }) {
    status.state = waiting ? 'waiting' : 'running';
    if (waiting) status.count('waits');
  },
  bell(tone) {
    if (bell.ring(tone)) status.count('tones');
  },
  // A key script's {shot NAME}: the picture at its own size, as NAME.png,
  // once the viewer has said yes.
  shot(picture) {
    shots.offer(screen.pictureOf(picture), picture.name);
  },
  ended({ status: exitStatus }) {
    page.endedAt = performance.now();
    status.ended(exitStatus);
  },
  refused({ message, badLink }) {
    if (badLink) {
      program.stop();
      showBadLink('broken', message);
      return;
    }
    refuse(message);
  },
  failed({ message }) {
    status.failed(message);
    program.stop();
  },
  // A paused replay holds its picture: the canvas says so while it does.
  replay(progress) {
    const state = replayStates[progress.state];
    replayBar.show({ ...progress, state });
    if (state === 'paused') status.state = 'paused';
    else if (status.state === 'paused') status.state = 'running';
  },
  replayDiffers({ message }) { replayBar.differs(message); },
  recorded({ bytes, sends }) { recording.add(bytes, sends); },
  spoken({ line }) { screenText.say(line); },
  text(grid) { screenText.show(grid); },
});

// A refused parameter: its message, and a way on without it.
function refuse(message) {
  status.refused(message);
  replayBar.hide();
  sharePanel.disable();
  const rest = withoutRefused(location.search, location.hash, message);
  const without = document.getElementById('start-without-refused');
  if (!rest) return;
  without.hidden = false;
  without.onclick = () => location.assign(location.origin + location.pathname + (rest.search ? '?' + rest.search : '') +
                                          (rest.hash ? '#' + rest.hash : ''));
  without.focus();
}

function showBadLink(kind, why) {
  status.badLink(kind, why);
  replayBar.hide();
  sharePanel.disable();
}

// The session so far as a key script's bytes.
function recordedScript() {
  return recording.script(program.pendingPolls(recording.received));
}

// The program's readers of its screen (vevPageReaders): the announcer and the
// screen's text, always; bench/figures.py alone turns them off, to measure
// what they cost, by setting window.vevBenchReaders before the page starts.
function readers() {
  return Number.isInteger(window.vevBenchReaders) ? window.vevBenchReaders : 3;
}

// replay: the bytes of a shared link's session, or null; query: the
// parameters for the program.
function start(replay, query) {
  if (!Program.sharesMemory() && typeof WebAssembly.Suspending !== 'function') {
    // coi-serviceworker reloads the page isolated when it can; say why if
    // it cannot (an old browser, or neither https nor localhost).
    setTimeout(() => {
      if (!Program.sharesMemory()) {
        status.show('Vev needs a cross-origin isolated page (SharedArrayBuffer) or a browser with WebAssembly\'s ' +
                    'JavaScript Promise Integration, and this browser or this address allows neither. Open the ' +
                    'page in a current browser, or over https or from localhost.', false);
      }
    }, 3000);
    return;
  }
  program.start(query, replay, readers());
  if (replay) replayBar.show({ played: 0, steps: 0, state: 'replaying' });
}

// Keys typed while the program has ended, or beyond what its ring holds,
// are dropped.
function typeKey(code) {
  if (status.state === 'ended') return;
  if (program.typeKey(code)) bell.wake();
}

// The screen, or the text selected on it, to the clipboard as lines.
function copyScreen() {
  const text = screenText.copied();
  if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  return text;
}

// A control of the page has the keyboard: its keys are its own (Tab, Enter,
// space), not the program's.
function onControl() {
  const focused = document.activeElement;
  return focused !== null && focused !== canvas && focused !== document.body &&
    focused.closest('button, input, select') !== null;
}

// F6, which the program never needs, moves the keyboard out of the screen to
// the first button and back, so that it is never trapped in the canvas.
function moveFocus() {
  if (onControl()) canvas.focus();
  else document.getElementById('fullscreen').focus();
}

// Only keydown: it repeats while a key is held, and Chromium's keypress
// would type every character twice.
function onKeyDown(event) {
  if (event.key === 'F6' && !event.ctrlKey && !event.altKey && !event.metaKey) {
    event.preventDefault();
    moveFocus();
    return;
  }
  if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'c' && !onControl()) {
    event.preventDefault();
    copyScreen();
    return;
  }
  if (onControl()) return;
  if (isFullscreenKey(event)) {
    event.preventDefault();
    if (!event.repeat) toggleFullscreen();
    return;
  }
  if (status.state === 'ended') return;
  const number = keyNumber(event);
  if (number === null) return;
  event.preventDefault(); // no scrolling, no navigating, no find-as-you-type
  typeKey(number);
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.body.requestFullscreen) document.body.requestFullscreen();
}

function share() {
  if (!program.started) return;
  sharePanel.share(recordedScript(), location.origin + location.pathname, speed, makeLink);
}

function button(id, action) {
  document.getElementById(id).addEventListener('click', () => {
    action();
    canvas.focus(); // the keys go on to the program, not to the button
  });
}

async function boot() {
  let fragment;
  try {
    fragment = readFragment(location.hash);
  } catch (error) {
    if (!(error instanceof AddressError)) throw error;
    refuse(error.message);
    return;
  }
  speed = sharedSpeed(location.search, fragment);
  const query = programQuery(location.search, fragment);
  if (fragment.r === null) {
    start(null, query);
    return;
  }
  status.state = 'reading-link';
  let script;
  try {
    script = await readLink(fragment.r);
  } catch (error) {
    showBadLink(error.kind || 'broken', error.message);
    return;
  }
  start(script, query);
}

document.addEventListener('keydown', onKeyDown);
button('fullscreen', toggleFullscreen);
button('screenshot', () => saveScreenshot(screen));
button('keypad-toggle', () => { keypad.hidden = !keypad.hidden; });
button('copy', copyScreen);
document.getElementById('restart').addEventListener('click', () => location.reload());
document.getElementById('share').addEventListener('click', share);
document.getElementById('start-without').addEventListener('click', () => {
  location.assign(location.origin + location.pathname + location.search);
});
// A link pasted into this tab differs from its address only after the '#':
// the browser does not load it again by itself.
window.addEventListener('hashchange', () => location.reload());
// The on-screen keys act on the press, keep the focus where it is and
// never zoom the page.
keypad.addEventListener('pointerdown', (event) => {
  const key = event.target.closest('button[data-key]');
  if (!key) return;
  event.preventDefault();
  typeKey(Number(key.dataset.key));
});
if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) keypad.hidden = false;
new ScreenSize(document.getElementById('stage'));
canvas.focus();
boot();
