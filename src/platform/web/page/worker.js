// The program's thread: loads the program (vev.js, vev.wasm) and runs it on
// the page's address; it blocks here, never on the page's thread. It gives
// the program's calls of the page (page_bridge.js, written from
// page_messages.cpp's table) the page's keys and messages, as `vevPage`: it
// answers the calls it is asked and sends the news on.
//
// It waits on memory shared with a cross-origin isolated page, or else on
// promises, the same program suspended meanwhile (protocol.js).
import { asked, news, waits } from './messages.js';
import { Posted, Shared } from './protocol.js';
import { Recording } from './recording.js';
import createVev from './vev.js';

// The page hears of the program in batches, at most one every BATCH_MS while
// the program runs, and at once before it sleeps or ends: a session replayed
// from a link reads millions of keys at prompts, each of which sends the
// recording's items, and a message each would swamp the page's thread.
const BATCH_MS = 15;

class Outbox {
  constructor() {
    this.news = [];
    this.transfer = [];
    this.newest = {};        // by type, the news of which only the newest matters
    this.recorded = new Recording(); // the recording's items since the last batch
    this.sentAt = -Infinity;
  }

  add(news, transfer = []) {
    this.news.push(news);
    for (const buffer of transfer) this.transfer.push(buffer);
    this.sendIfDue();
  }

  setNewest(item) {
    this.newest[item.type] = item;
    this.sendIfDue();
  }

  // Copies `items` (a view of the program's memory) as the program's next send.
  addRecorded(items) {
    this.recorded.add(items, 1);
    this.sendIfDue();
  }

  sendIfDue() {
    if (performance.now() - this.sentAt >= BATCH_MS) this.send();
  }

  send() {
    this.sentAt = performance.now();
    if (this.recorded.received > 0) {
      const bytes = this.recorded.script(0);
      this.news.unshift({ type: 'recorded', bytes, sends: this.recorded.received });
      this.transfer.push(bytes.buffer);
      this.recorded = new Recording();
    }
    for (const item of Object.values(this.newest)) this.news.push(item);
    if (this.news.length === 0) return;
    self.postMessage(this.news, this.transfer);
    this.news = [];
    this.transfer = [];
    this.newest = {};
  }
}

// What page_bridge.js calls, in JavaScript values: it copies in and out of
// the program's memory; this answers the calls the worker is asked and
// passes the news on to the page as messages.js says.
// `keys`: a Shared or a Posted.
function pageSide(keys, replay, readers) {
  const outbox = new Outbox();
  const ways = {
    batched: (item, transfer) => outbox.add(item, transfer),
    atOnce: (item, transfer) => {
      outbox.add(item, transfer);
      outbox.send();
    },
    newest: (item) => outbox.setNewest(item),
    gathered: (item) => outbox.addRecorded(item.items),
  };
  let bellEnds = -Infinity;
  // A bell while the last one still sounds adds nothing one could hear (a
  // replayed key script may ring it at every key).
  const heard = (item) => {
    if (item.type !== 'bell') return true;
    const now = performance.now();
    if (now < bellEnds) return false;
    bellEnds = now + item.seconds * 1000;
    return true;
  };
  const side = {
    tell: (item, transfer) => {
      if (heard(item)) ways[news[item.type]](item, transfer);
    },
    now: () => {
      outbox.sendIfDue();
      return performance.now() / 1000;
    },
    // Where nothing is shared these may return promises, which suspend the
    // program until they resolve.
    takeKeys: (codes, capacity) => keys.takeKeys(codes, 0, capacity),
    keysWaiting: () => keys.keysWaiting(),
    replayControl: () => keys.control(),
    // Everything so far reaches the page before the program sleeps.
    wait: (seconds, wakeOnKey) => {
      outbox.send();
      return keys.sleep(seconds < 0 ? Infinity : seconds * 1000, wakeOnKey);
    },
    // A shared link's recorded session, as the bytes the link holds; the
    // program copies it once, and it is dropped then.
    replaySize: () => (replay ? replay.length : -1),
    replayBytes: (bytes) => {
      bytes.set(replay);
      replay = null;
    },
    pending: (sent, pending) => keys.publishRecording(sent, pending),
    readers: () => readers,
  };
  for (const name of asked) {
    if (typeof side[name] !== 'function') throw new Error('the worker does not answer ' + name);
  }
  return side;
}

// `text` as a C string in the program's heap (its stack is small, and a
// parameter of the address may be as long as the address).
function onHeap(program, text) {
  const bytes = new TextEncoder().encode(text);
  const at = program._malloc(bytes.length + 1);
  program.HEAPU8.set(bytes, at);
  program.HEAPU8[at + bytes.length] = 0;
  return at;
}

const LACKING = 'the page is not cross-origin isolated, and the browser lacks WebAssembly.Suspending';

// Emscripten's instantiateWasm: the calls that wait (messages.js) suspend the
// program on the promises they return; found by their functions' names, as
// emscripten shortens the imports'.
function instantiateSuspending(imports, receive) {
  let wrapped = 0;
  for (const module of Object.values(imports)) {
    for (const [name, call] of Object.entries(module)) {
      if (!waits.includes(call.name)) continue;
      module[name] = new WebAssembly.Suspending(call);
      ++wrapped;
    }
  }
  // (emscripten would swallow a throw, and never start the program.)
  if (wrapped !== waits.length) {
    failed('the program does not import its waits');
    return {};
  }
  const url = new URL('vev.wasm', import.meta.url);
  // A static host may send another MIME type than WebAssembly's.
  WebAssembly.instantiateStreaming(fetch(url), imports)
    .catch(() => fetch(url).then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.instantiate(bytes, imports)))
    .then((result) => receive(result.instance), (error) => failed(error));
  return {};
}

// The program's entry as a promise (WebAssembly.promising). Emscripten's
// wrapper looks the entry up in Module.asm at its first call, this one: that
// look alone gets it wrapped.
function runSuspending(program, at) {
  const exports = program.asm;
  // (over a copy: the exports themselves are frozen, and a proxy of them
  // may only give their own values)
  program.asm = new Proxy({ ...exports }, {
    get: (target, key) => {
      program.asm = exports;
      return WebAssembly.promising(target[key]);
    },
  });
  try {
    return program._vevRun(at);
  } finally {
    program.asm = exports;
  }
}

let failed = (error) => self.postMessage([{ type: 'failed', message: String(error) }]);

self.onmessage = (event) => {
  const { shared, query, replay, readers } = event.data;
  const suspends = !shared;
  if (suspends && typeof WebAssembly.Suspending !== 'function') {
    failed(LACKING);
    return;
  }
  const keys = shared ? new Shared(shared) : new Posted({ tell: (item) => vevPage.tell(item) });
  self.onmessage = shared ? null : (message) => keys.received(message.data);
  const vevPage = pageSide(keys, replay || null, readers);
  failed = (error) => vevPage.tell({ type: 'failed', message: String(error) });
  const options = suspends ? { vevPage, instantiateWasm: instantiateSuspending } : { vevPage };
  createVev(options).then((program) => {
    vevPage.tell({ type: 'started' });
    try {
      const at = onHeap(program, query);
      if (suspends) runSuspending(program, at).catch(failed);
      else program._vevRun(at);
    } catch (error) {
      failed(error);
    }
  }, failed);
};
