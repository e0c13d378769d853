// The worker's side of the page (see page_bridge.h). `Module.vevPage` is set
// up by worker.js: the key ring shared with the page and a postMessage.
mergeInto(LibraryManager.library, {
  vevPageNow: function () {
    return performance.now() / 1000;
  },

  // ring[0]: keys written by the page, ring[1]: keys taken here, then the
  // slots. Only the page moves ring[0], only the worker ring[1].
  vevPageTakeKeys: function (codes, capacity) {
    var page = Module['vevPage'];
    var ring = page.ring;
    var slots = ring.length - 2;
    var written = Atomics.load(ring, 0);
    var taken = ring[1];
    var count = 0;
    while (taken !== written && count < capacity) {
      HEAP32[(codes >> 2) + count] = ring[2 + ((taken >>> 0) % slots)];
      taken = (taken + 1) | 0;
      ++count;
    }
    Atomics.store(ring, 1, taken);
    return count;
  },

  vevPageKeysWaiting: function () {
    var ring = Module['vevPage'].ring;
    return Atomics.load(ring, 0) !== ring[1] ? 1 : 0;
  },

  vevPageWait: function (seconds, wakeOnKey) {
    var page = Module['vevPage'];
    var timeout = seconds < 0 ? Infinity : seconds * 1000;
    if (wakeOnKey) {
      var written = Atomics.load(page.ring, 0);
      if (written !== page.ring[1]) return;
      Atomics.wait(page.ring, 0, written, timeout);
    } else {
      Atomics.wait(page.still, 0, 0, timeout); // nobody ever changes it
    }
  },

  vevPagePalette: function (rgb, count) {
    Module['vevPage'].post({ type: 'palette', rgb: HEAPU8.slice(rgb, rgb + count * 3) });
  },

  vevPageShow: function (rows, width, height, first, count) {
    var pixels = HEAPU8.slice(rows, rows + width * count);
    Module['vevPage'].post({ type: 'rows', width: width, height: height, first: first, count: count,
                             pixels: pixels }, [pixels.buffer]);
  },

  vevPageState: function (waiting) {
    Module['vevPage'].post({ type: 'state', state: waiting ? 'waiting' : 'running' });
  },

  vevPageBell: function (hertz, seconds, volume) {
    Module['vevPage'].post({ type: 'bell', hertz: hertz, seconds: seconds, volume: volume });
  },

  vevPageShot: function (name, pixels, width, height) {
    var copy = HEAPU8.slice(pixels, pixels + width * height);
    Module['vevPage'].post({ type: 'shot', name: UTF8ToString(name), width: width, height: height,
                             pixels: copy }, [copy.buffer]);
  },

  vevPageEnded: function (status) {
    Module['vevPage'].post({ type: 'ended', status: status });
  },

  vevPageRefused: function (message, badLink) {
    Module['vevPage'].post({ type: 'refused', message: UTF8ToString(message), badLink: !!badLink });
  },

  vevPageReplaySize: function () {
    var replay = Module['vevPage'].replay;
    return replay ? replay.length : -1;
  },

  vevPageReplayBytes: function (bytes) {
    HEAPU8.set(Module['vevPage'].replay, bytes);
  },

  vevPageReplay: function (played, steps, state) {
    Module['vevPage'].post({ type: 'replay', played: played, steps: steps,
                             state: ['replaying', 'done', 'stopped'][state] });
  },

  vevPageRecorded: function (items, length) {
    var bytes = HEAPU8.slice(items, items + length);
    Module['vevPage'].post({ type: 'recorded', bytes: bytes }, [bytes.buffer]);
  },

  // record[0]: sends so far, record[1]: the empty polls pending after them.
  // The pending polls first: see record/page_recorder.h.
  vevPagePending: function (sent, pending) {
    var record = Module['vevPage'].record;
    Atomics.store(record, 1, BigInt(pending));
    Atomics.store(record, 0, BigInt(sent));
  },
});
