// The page's own thread: starts the program's worker, shows its pictures in
// the canvas, passes the keyboard (and the on-screen keys) to it, sounds the
// bell and tells the program's state on the canvas (data-state, data-status).
// It replays the session of a shared link (#r=...) and keeps the session's
// recording for its Share button.
'use strict';

(() => {
  const RING_SLOTS = 256; // keys typed and not yet taken by the program
  const SPECIAL = 256;    // key numbers from here on are keys without a character
  // The shared memory: the key ring and the worker's still word (Int32), then
  // the recording's two counts (BigInt64, 8-byte aligned).
  const RECORD_AT = 8 * Math.ceil((4 * (RING_SLOTS + 3)) / 8);
  const LONGEST_WAIT = 1000000000; // polls in one {wait N}, the script's own limit

  // The keys without a character, in the console's order of keys::Special.
  const SPECIAL_KEYS = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp',
                        'PageDown', 'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8',
                        'F9', 'F10'];
  // The keypad by position, whatever NumLock says.
  const KEYPAD = {
    Numpad0: '0', Numpad1: '1', Numpad2: '2', Numpad3: '3', Numpad4: '4', Numpad5: '5',
    Numpad6: '6', Numpad7: '7', Numpad8: '8', Numpad9: '9', NumpadAdd: '+', NumpadSubtract: '-',
    NumpadMultiply: '*', NumpadDivide: '/', NumpadDecimal: '.', NumpadEnter: '\r',
  };
  const CONTROL = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const notice = document.getElementById('notice');
  const message = document.getElementById('message');
  const restart = document.getElementById('restart');
  const keypad = document.getElementById('keypad');
  const linkError = document.getElementById('link-error');
  const replayBar = document.getElementById('replay');
  const shareButton = document.getElementById('share');
  const sharePanel = document.getElementById('share-panel');
  const shareLink = document.getElementById('share-link');
  const shareNote = document.getElementById('share-note');

  let worker = null;
  let ring = null;
  let record = null;
  // The session so far: the items the program sent, in order.
  const recording = { chunks: [], received: 0 };
  let speed = null; // the page's speed=, which a shared link keeps
  let image = null;
  let colours = new Uint32Array(256);
  let audio = null;
  const counts = { frames: 0, waits: 0, tones: 0, shots: 0 };
  // For tests and the curious: the page's own figures.
  const page = { counts, firstPictureAt: null, endedAt: null, pendingKeys, workerStarted: false, recordedScript };
  window.vevPage = page;

  function setState(state) {
    canvas.dataset.state = state;
  }

  function count(name) {
    counts[name] += 1;
    canvas.dataset[name] = String(counts[name]);
  }

  function showNotice(text, offerRestart) {
    message.textContent = text;
    restart.hidden = !offerRestart;
    notice.hidden = false;
  }

  // replay: the bytes of a shared link's session, or null; query: the
  // parameters for the program.
  function start(replay, query) {
    if (!window.crossOriginIsolated) {
      // coi-serviceworker reloads the page isolated when it can; say why if
      // it cannot (an old browser, or neither https nor localhost).
      setTimeout(() => {
        if (!window.crossOriginIsolated) {
          showNotice('Vev needs a cross-origin isolated page (SharedArrayBuffer), which this browser ' +
                     'or this address does not allow. Open the page over https or from localhost.', false);
        }
      }, 3000);
      return;
    }
    const shared = new SharedArrayBuffer(RECORD_AT + 16);
    ring = new Int32Array(shared, 0, RING_SLOTS + 2);
    record = new BigInt64Array(shared, RECORD_AT, 2);
    worker = new Worker('worker.js');
    page.workerStarted = true;
    worker.onmessage = (event) => onMessage(event.data);
    worker.onerror = (event) => failed(event.message || 'the program could not be loaded');
    worker.postMessage({ shared, slots: RING_SLOTS, recordAt: RECORD_AT, query, replay }, replay ? [replay.buffer] : []);
    if (replay) showReplay({ played: 0, steps: 0, state: 'replaying' });
  }

  function failed(text) {
    setState('ended');
    canvas.dataset.status = '3';
    showNotice('Vev stopped: ' + text, true);
    if (worker) worker.terminate();
  }

  function onMessage(news) {
    switch (news.type) {
      case 'started': setState('running'); break;
      case 'palette': setPalette(news.rgb); break;
      case 'rows': showRows(news); break;
      case 'state':
        setState(news.state);
        if (news.state === 'waiting') count('waits');
        break;
      case 'bell': tone(news); break;
      case 'shot': saveShot(news); break;
      case 'ended':
        page.endedAt = performance.now();
        setState('ended');
        canvas.dataset.status = String(news.status);
        showNotice('Vev has ended' + (news.status ? ' (exit status ' + news.status + ').' : '.'), true);
        break;
      case 'refused':
        if (news.badLink) {
          worker.terminate();
          showLinkError('broken', news.message);
          break;
        }
        refuse(news.message);
        break;
      case 'failed': failed(news.message); break;
      case 'replay': showReplay(news); break;
      case 'recorded':
        recording.chunks.push(news.bytes);
        recording.received += 1;
        break;
    }
  }

  const LINK_ERRORS = {
    broken: "This link's recorded session cannot be read: the link is cut short or was altered. " +
            'Nothing of it was run.',
    newer: 'This link holds a session recorded by a newer version of Vev, which this page cannot replay. ' +
           'Nothing of it was run.',
  };

  // A link that cannot be read runs nothing at all, not even the part that
  // could be read: the viewer may start the program without it.
  function showLinkError(kind, why) {
    canvas.classList.add('hidden');
    setState('bad-link');
    document.getElementById('link-error-message').textContent = LINK_ERRORS[kind];
    linkError.dataset.kind = kind;
    linkError.dataset.why = why;
    linkError.hidden = false;
    replayBar.hidden = true;
    shareButton.disabled = true;
    document.getElementById('start-without').focus();
  }

  function showReplay({ played, steps, state }) {
    const thousandths = steps > 0 ? Math.floor((played * 1000) / steps) : (state === 'replaying' ? 0 : 1000);
    const percent = (thousandths / 10).toFixed(1) + ' %';
    Object.assign(replayBar.dataset, { state, played: String(played), steps: String(steps),
                                       percent: String(thousandths / 10) });
    document.getElementById('replay-progress').value = thousandths;
    document.getElementById('replay-text').textContent =
      state === 'replaying' ? 'Replaying the shared session: ' + percent + ' (a key stops it)'
        : state === 'stopped' ? 'Replay stopped at ' + percent + ': the keyboard is yours.'
          : 'Replayed: the keyboard is yours.';
    replayBar.hidden = false;
  }

  // Palette entries as the canvas's RGBA bytes (little-endian words).
  function setPalette(rgb) {
    colours = new Uint32Array(256);
    for (let i = 0; i < rgb.length / 3; ++i)
      colours[i] = 0xff000000 | (rgb[3 * i + 2] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i];
  }

  function showRows({ width, height, first, count: rows, pixels }) {
    if (!image || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
    }
    const words = new Uint32Array(image.data.buffer, first * width * 4, rows * width);
    for (let i = 0; i < words.length; ++i) words[i] = colours[pixels[i]];
    context.putImageData(image, 0, 0, 0, first, width, rows);
    if (page.firstPictureAt === null) page.firstPictureAt = performance.now();
    count('frames');
  }

  // The empty polls since the last item the program sent. They belong to the
  // items only when the page has received every send they follow: a message
  // may still be on its way while the count in memory is already newer. The
  // count is read on both sides, so that the pending polls read between
  // belong to it; otherwise the items alone are a state the program was in
  // (see record/page_recorder.h).
  function pendingPolls() {
    if (!record) return 0;
    const sent = Atomics.load(record, 0);
    const pending = Atomics.load(record, 1);
    const again = Atomics.load(record, 0);
    return sent === again && Number(sent) === recording.received ? Number(pending) : 0;
  }

  function waitItems(polls) {
    let text = '';
    for (; polls > 0; polls -= Math.min(polls, LONGEST_WAIT)) text += '{wait ' + Math.min(polls, LONGEST_WAIT) + '}';
    return text;
  }

  // The session so far as a key script's bytes.
  function recordedScript() {
    const tail = new TextEncoder().encode(waitItems(pendingPolls()));
    const parts = recording.chunks.concat([tail]);
    const script = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      script.set(part, at);
      at += part.length;
    }
    return script;
  }

  async function share() {
    if (!page.workerStarted) return;
    const base = location.origin + location.pathname;
    const { link, length } = await vevSessionLink.make(recordedScript(), base, speed);
    sharePanel.hidden = false;
    if (!link) {
      shareLink.value = '';
      shareLink.hidden = true;
      shareNote.textContent = 'This session is too long to share as a link' + (length === null ? '.'
        : ': its link would have ' + length.toLocaleString('en') + ' characters, and browsers open at most ' +
          vevSessionLink.LONGEST_LINK.toLocaleString('en') + '.');
      return;
    }
    shareLink.hidden = false;
    shareLink.value = link;
    shareLink.focus();
    shareLink.select();
    shareNote.textContent = 'Press Ctrl+C to copy the link.';
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(() => { if (shareLink.value === link) shareNote.textContent = 'Copied.'; },
                                               () => {});
    }
  }

  function pendingKeys() {
    return ring ? (Atomics.load(ring, 0) - Atomics.load(ring, 1)) | 0 : 0;
  }

  // Keys beyond what the ring holds are dropped, as a full keyboard buffer did.
  function typeKey(code) {
    if (!ring || canvas.dataset.state === 'ended' || pendingKeys() >= RING_SLOTS) return;
    const written = Atomics.load(ring, 0);
    ring[2 + (written >>> 0) % RING_SLOTS] = code;
    Atomics.store(ring, 0, (written + 1) | 0);
    Atomics.notify(ring, 0);
    wakeAudio();
  }

  // The key number a key press gives the program, or null for keys it does
  // not take (those stay the browser's: Ctrl+T, Alt+Left, F12 ...).
  function keyNumber(event) {
    if (event.isComposing) return null; // an input method is still composing
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
    if (event.code in KEYPAD) return KEYPAD[event.code].charCodeAt(0);
    if (event.key in CONTROL) return CONTROL[event.key];
    const special = SPECIAL_KEYS.indexOf(event.key);
    if (special >= 0) return SPECIAL + special;
    if (event.key.length === 1) {
      const code = event.key.charCodeAt(0);
      if (code >= 0x20 && code <= 0x7e) return code;
    }
    return null;
  }

  // Only keydown: it repeats while a key is held, and Chromium's keypress
  // would type every character twice.
  function onKeyDown(event) {
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if ((event.key === 'F11' && plain) || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (canvas.dataset.state === 'ended') return;
    const number = keyNumber(event);
    if (number === null) return;
    event.preventDefault(); // no scrolling, no navigating, no find-as-you-type
    typeKey(number);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.body.requestFullscreen) document.body.requestFullscreen();
  }

  // Web Audio may only start after the page has had a key or a touch. The
  // context is kept suspended between tones: a running one costs the
  // browser's audio service a few per cent of a core even in silence.
  function wakeAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    audio.suspend();
  }

  // A PC speaker's beep: a short, quiet square wave.
  let sounding = 0;
  function tone({ hertz, seconds, volume }) {
    if (!audio) return;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hertz;
    gain.gain.value = volume;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.onended = () => {
      sounding -= 1;
      if (sounding === 0) audio.suspend();
    };
    sounding += 1;
    audio.resume();
    oscillator.start();
    oscillator.stop(audio.currentTime + seconds);
    count('tones');
  }

  function timestamp() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + '-' +
           two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds());
  }

  function download(source, fileName) {
    source.toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = fileName;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // The picture at 4:3, as the window's screenshot: 960 x 720, sharp.
  function saveScreenshot() {
    const shot = document.createElement('canvas');
    shot.width = 960;
    shot.height = 720;
    const draw = shot.getContext('2d');
    draw.imageSmoothingEnabled = false;
    draw.drawImage(canvas, 0, 0, shot.width, shot.height);
    download(shot, 'vev-' + timestamp() + '.png');
  }

  // A key script's {shot NAME}: the picture at its own size, as NAME.png.
  function saveShot({ name, width, height, pixels }) {
    const shot = document.createElement('canvas');
    shot.width = width;
    shot.height = height;
    const draw = shot.getContext('2d');
    const picture = draw.createImageData(width, height);
    const words = new Uint32Array(picture.data.buffer);
    for (let i = 0; i < words.length; ++i) words[i] = colours[pixels[i]];
    draw.putImageData(picture, 0, 0);
    download(shot, name + '.png');
    count('shots');
  }

  function button(id, action) {
    document.getElementById(id).addEventListener('click', () => {
      action();
      canvas.focus(); // the keys go on to the program, not to the button
    });
  }

  document.addEventListener('keydown', onKeyDown);
  button('fullscreen', toggleFullscreen);
  button('screenshot', saveScreenshot);
  button('keypad-toggle', () => { keypad.hidden = !keypad.hidden; });
  restart.addEventListener('click', () => location.reload());
  shareButton.addEventListener('click', () => { share(); });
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
  canvas.focus();
  boot();

  // The fragment's parameters: r=, a shared session, and speed=, which goes
  // to the program as the query's speed= does (both at once are refused there
  // as a parameter given twice). Null values for those not given.
  function readFragment() {
    const found = { r: null, speed: null };
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      if (!part) continue;
      const equals = part.indexOf('=');
      const name = equals < 0 ? part : part.slice(0, equals);
      const value = equals < 0 ? '' : part.slice(equals + 1);
      if (!(name in found)) throw new Error('vev: the link\'s "' + name.slice(0, 40) + '" after the #: unknown ' +
                                            'parameter (the page takes r and speed there)');
      if (found[name] !== null) throw new Error('vev: the link\'s ' + name + ': given more than once');
      found[name] = value;
    }
    return found;
  }

  function refuse(text) {
    canvas.classList.add('hidden');
    canvas.dataset.status = '2';
    setState('ended');
    shareButton.disabled = true;
    showNotice(text, false);
  }

  async function boot() {
    let fragment;
    try {
      fragment = readFragment();
    } catch (error) {
      refuse(error.message);
      return;
    }
    speed = fragment.speed !== null ? fragment.speed : new URLSearchParams(location.search).get('speed');
    const query = location.search + (fragment.speed !== null ? '&speed=' + fragment.speed : '');
    if (fragment.r === null) {
      start(null, query);
      return;
    }
    setState('reading-link');
    let script;
    try {
      script = await vevSessionLink.read(fragment.r);
    } catch (error) {
      showLinkError(error.kind || 'broken', error.message);
      return;
    }
    start(script, query);
  }
})();
