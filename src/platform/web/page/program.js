// The program's worker, seen from the page: starts it, types keys into it
// and hands what it tells to `listener`, one method per kind of news, named
// as messages.js names them. On a cross-origin isolated page the two share
// memory; elsewhere the keys and the recording's counts go as messages
// (protocol.js).
import { news } from './messages.js';
import { Posted, Shared, startMessage } from './protocol.js';

// The news of the keys and counts that go as messages, which the program
// hears itself.
const COUNTS = ['keysTaken', 'polls'];

export class Program {
  constructor(listener) {
    for (const type of Object.keys(news)) {
      if (!COUNTS.includes(type) && typeof listener[type] !== 'function')
        throw new Error('the page does not handle the news ' + type);
    }
    this.listener = listener;
    this.worker = null;
    this.keys = null; // a Shared or a Posted
  }

  get started() {
    return this.worker !== null;
  }

  // Whether the worker can share memory with the page.
  static sharesMemory() {
    return self.crossOriginIsolated === true;
  }

  // `query`: the parameters for the program; `replay`: the bytes of a
  // shared link's session, or null; `readers`: vevPageReaders's (page_messages.cpp).
  start(query, replay, readers) {
    this.worker = new Worker('worker.js', { type: 'module' });
    const shared = Program.sharesMemory() ? new Shared() : null;
    this.keys = shared || new Posted({ post: (message) => this.worker.postMessage(message) });
    // The worker sends its news in batches (see worker.js).
    this.worker.onmessage = (event) => {
      for (const item of event.data) this.dispatch(item);
    };
    this.worker.onerror = (event) => this.listener.failed({ message: event.message || 'the program could not be loaded' });
    const { message, transfer } = startMessage(shared, query, replay, readers);
    this.worker.postMessage(message, transfer);
  }

  stop() {
    if (this.worker) this.worker.terminate();
  }

  pendingKeys() {
    return this.keys ? this.keys.pendingKeys() : 0;
  }

  // False when the key could not be typed (no program, or its keys full).
  typeKey(code) {
    return this.keys !== null && this.keys.putKey(code);
  }

  // The replay's pause and speed (vevPageReplayControl's value).
  setControl(value) {
    if (this.keys) this.keys.setControl(value);
  }

  // The recording's empty polls after its items, given how many sends the
  // page has received.
  pendingPolls(received) {
    return this.keys ? this.keys.pendingPolls(received) : 0;
  }

  dispatch(item) {
    if (COUNTS.includes(item.type)) this.keys.heard(item);
    else this.listener[item.type](item);
  }
}
