// The program's worker, seen from the page: starts it with the shared
// memory, types keys into it and hands what it tells to `listener`, one
// method per kind of news, named as messages.js names them.
import { news } from './messages.js';
import { Shared, startMessage } from './protocol.js';

export class Program {
  constructor(listener) {
    for (const type of Object.keys(news)) {
      if (typeof listener[type] !== 'function') throw new Error('the page does not handle the news ' + type);
    }
    this.listener = listener;
    this.worker = null;
    this.shared = null;
  }

  get started() {
    return this.worker !== null;
  }

  // `query`: the parameters for the program; `replay`: the bytes of a
  // shared link's session, or null; `readers`: vevPageReaders's (page_messages.cpp).
  start(query, replay, readers) {
    this.shared = new Shared();
    this.worker = new Worker('worker.js', { type: 'module' });
    // The worker sends its news in batches (see worker.js).
    this.worker.onmessage = (event) => {
      for (const item of event.data) this.dispatch(item);
    };
    this.worker.onerror = (event) => this.listener.failed({ message: event.message || 'the program could not be loaded' });
    const { message, transfer } = startMessage(this.shared, query, replay, readers);
    this.worker.postMessage(message, transfer);
  }

  stop() {
    if (this.worker) this.worker.terminate();
  }

  pendingKeys() {
    return this.shared ? this.shared.pendingKeys() : 0;
  }

  // False when the key could not be typed (no program, or its ring full).
  typeKey(code) {
    return this.shared !== null && this.shared.putKey(code);
  }

  // The recording's empty polls after its items, given how many sends the
  // page has received.
  pendingPolls(received) {
    return this.shared ? this.shared.pendingPolls(received) : 0;
  }

  dispatch(item) {
    this.listener[item.type](item);
  }
}
