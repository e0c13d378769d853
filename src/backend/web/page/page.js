// The page's own thread: starts the program's worker, shows its pictures in
// the canvas, passes the keyboard (and the on-screen keys) to it, sounds the
// bell and tells the program's state on the canvas (data-state, data-status).
'use strict';

(() => {
  const RING_SLOTS = 256; // keys typed and not yet taken by the program
  const SPECIAL = 256;    // key numbers from here on are keys without a character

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

  let worker = null;
  let ring = null;
  let image = null;
  let colours = new Uint32Array(256);
  let audio = null;
  const counts = { frames: 0, waits: 0, tones: 0, shots: 0 };
  // For tests and the curious: the page's own figures.
  const page = { counts, firstPictureAt: null, endedAt: null, pendingKeys };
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

  function start() {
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
    const shared = new SharedArrayBuffer(4 * (RING_SLOTS + 3));
    ring = new Int32Array(shared, 0, RING_SLOTS + 2);
    worker = new Worker('worker.js');
    worker.onmessage = (event) => onMessage(event.data);
    worker.onerror = (event) => failed(event.message || 'the program could not be loaded');
    worker.postMessage({ shared, slots: RING_SLOTS, query: location.search });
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
        canvas.classList.add('hidden');
        canvas.dataset.status = '2';
        setState('ended');
        showNotice(news.message, false);
        break;
      case 'failed': failed(news.message); break;
    }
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
  start();
})();
