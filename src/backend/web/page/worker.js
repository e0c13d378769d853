// The program's thread: loads the program (vev.js, vev.wasm) and runs it on
// the page's address; it blocks here, never on the page's thread.
'use strict';

self.onmessage = (event) => {
  self.onmessage = null;
  const { shared, slots, recordAt, query, replay } = event.data;
  const vevPage = {
    ring: new Int32Array(shared, 0, slots + 2),
    still: new Int32Array(shared, 4 * (slots + 2), 1),
    record: new BigInt64Array(shared, recordAt, 2),
    // A shared link's recorded session, as the bytes the link holds.
    replay: replay || null,
    post: (news, transfer) => self.postMessage(news, transfer || []),
  };
  try {
    importScripts('vev.js');
  } catch (error) {
    self.postMessage({ type: 'failed', message: 'vev.js could not be loaded' });
    return;
  }
  createVev({ vevPage }).then((program) => {
    self.postMessage({ type: 'started' });
    try {
      program.ccall('vevRun', 'number', ['string'], [query]);
    } catch (error) {
      self.postMessage({ type: 'failed', message: String(error) });
    }
  }, (error) => self.postMessage({ type: 'failed', message: String(error) }));
};
