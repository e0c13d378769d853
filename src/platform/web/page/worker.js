// The program's thread: loads the program (vev.js, vev.wasm) and runs it on
// the page's address; it blocks here, never on the page's thread. It gives
// the program's side of the page (page_bridge.js) the shared memory and the
// page's messages, as `vevPage`.
import { replayStates } from './facts.js';
import { News, Shared } from './protocol.js';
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
    this.replay = null;      // the last replay progress: only the newest matters
    this.recorded = new Recording(); // the recording's items since the last batch
    this.sentAt = -Infinity;
  }

  add(news, transfer = []) {
    this.news.push(news);
    for (const buffer of transfer) this.transfer.push(buffer);
    this.sendIfDue();
  }

  setReplay(news) {
    this.replay = news;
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
      this.news.unshift({ type: News.recorded, bytes, sends: this.recorded.received });
      this.transfer.push(bytes.buffer);
      this.recorded = new Recording();
    }
    if (this.replay) this.news.push(this.replay);
    if (this.news.length === 0) return;
    self.postMessage(this.news, this.transfer);
    this.news = [];
    this.transfer = [];
    this.replay = null;
  }
}

// What page_bridge.js calls, in JavaScript values: it copies in and out of
// the program's memory, this turns calls into the page's messages.
function pageSide(shared, replay, readers) {
  const outbox = new Outbox();
  let bellEnds = -Infinity;
  return {
    shared,
    readers,
    now: () => {
      outbox.sendIfDue();
      return performance.now() / 1000;
    },
    // Everything so far reaches the page before the program sleeps.
    sleep: (milliseconds, wakeOnKey) => {
      outbox.send();
      shared.sleep(milliseconds, wakeOnKey);
    },
    palette: (rgb) => outbox.add({ type: News.palette, rgb }),
    rows: (width, height, first, count, pixels) =>
      outbox.add({ type: News.rows, width, height, first, count, pixels }, [pixels.buffer]),
    state: (waiting) => outbox.add({ type: News.state, state: waiting ? 'waiting' : 'running' }),
    // A bell while the last one still sounds adds nothing one could hear (a
    // replayed key script may ring it at every key).
    bell: (hertz, seconds, volume) => {
      const now = performance.now();
      if (now < bellEnds) return;
      bellEnds = now + seconds * 1000;
      outbox.add({ type: News.bell, hertz, seconds, volume });
    },
    shot: (name, width, height, pixels) =>
      outbox.add({ type: News.shot, name, width, height, pixels }, [pixels.buffer]),
    ended: (status) => {
      outbox.add({ type: News.ended, status });
      outbox.send();
    },
    refused: (message, badLink) => {
      outbox.add({ type: News.refused, message, badLink });
      outbox.send();
    },
    // A shared link's recorded session, as the bytes the link holds; the
    // program copies it once, and it is dropped then.
    takeReplay: () => {
      const bytes = replay;
      replay = null;
      return bytes;
    },
    replaySize: () => (replay ? replay.length : -1),
    replayed: (played, steps, state) =>
      outbox.setReplay({ type: News.replay, played, steps, state: replayStates[state] }),
    differs: (message) => outbox.add({ type: News.differs, message }),
    recorded: (items) => outbox.addRecorded(items),
    spoken: (line) => outbox.add({ type: News.spoken, line }),
    text: (text, columns, rows) => outbox.add({ type: News.text, text, columns, rows }),
    failed: (message) => {
      outbox.add({ type: News.failed, message });
      outbox.send();
    },
  };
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

self.onmessage = (event) => {
  self.onmessage = null;
  const { shared, query, replay, readers } = event.data;
  const vevPage = pageSide(new Shared(shared), replay || null, readers);
  createVev({ vevPage }).then((program) => {
    self.postMessage([{ type: News.started }]);
    try {
      program._vevRun(onHeap(program, query));
    } catch (error) {
      vevPage.failed(String(error));
    }
  }, (error) => self.postMessage([{ type: News.failed, message: String(error) }]));
};
