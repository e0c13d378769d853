// The program's side of the page (see page_bridge.h): copies between the
// program's memory and JavaScript values. `Module.vevPage` is set up by
// worker.js, which owns the shared memory and the page's messages.
mergeInto(LibraryManager.library, {
  vevPageNow: function () {
    return Module['vevPage'].now();
  },

  vevPageTakeKeys: function (codes, capacity) {
    return Module['vevPage'].shared.takeKeys(HEAP32, codes >> 2, capacity);
  },

  vevPageKeysWaiting: function () {
    return Module['vevPage'].shared.keysWaiting() ? 1 : 0;
  },

  vevPageWait: function (seconds, wakeOnKey) {
    Module['vevPage'].sleep(seconds < 0 ? Infinity : seconds * 1000, !!wakeOnKey);
  },

  vevPagePalette: function (rgb, count) {
    Module['vevPage'].palette(HEAPU8.slice(rgb, rgb + count * 3));
  },

  vevPageShow: function (rows, width, height, first, count) {
    Module['vevPage'].rows(width, height, first, count, HEAPU8.slice(rows, rows + width * count));
  },

  vevPageState: function (waiting) {
    Module['vevPage'].state(!!waiting);
  },

  vevPageBell: function (hertz, seconds, volume) {
    Module['vevPage'].bell(hertz, seconds, volume);
  },

  vevPageShot: function (name, pixels, width, height) {
    Module['vevPage'].shot(UTF8ToString(name), width, height, HEAPU8.slice(pixels, pixels + width * height));
  },

  vevPageEnded: function (status) {
    Module['vevPage'].ended(status);
  },

  vevPageRefused: function (message, badLink) {
    Module['vevPage'].refused(UTF8ToString(message), !!badLink);
  },

  vevPageReplaySize: function () {
    return Module['vevPage'].replaySize();
  },

  vevPageReplayBytes: function (bytes) {
    HEAPU8.set(Module['vevPage'].takeReplay(), bytes);
  },

  vevPageReplay: function (played, steps, state) {
    Module['vevPage'].replayed(played, steps, state);
  },

  vevPageReplayDiffers: function (message) {
    Module['vevPage'].differs(UTF8ToString(message));
  },

  vevPageRecorded: function (items, length) {
    Module['vevPage'].recorded(HEAPU8.subarray(items, items + length));
  },

  vevPageReaders: function () {
    return Module['vevPage'].readers;
  },

  vevPageSpoken: function (line) {
    Module['vevPage'].spoken(UTF8ToString(line));
  },

  vevPageText: function (text, columns, rows) {
    Module['vevPage'].text(UTF8ToString(text), columns, rows);
  },

  vevPagePending: function (sent, pending) {
    Module['vevPage'].shared.publishRecording(sent, pending);
  },
});
