// The program's worker, seen from the page: starts it with the shared
// memory, types keys into it and hands what it tells to `listener`, one
// method per kind of news (protocol.js).
import { News, Shared, startMessage } from './protocol.js';

export class Program {
  constructor(listener) {
    this.listener = listener;
    this.worker = null;
    this.shared = null;
  }

  get started() {
    return this.worker !== null;
  }

  // `query`: the parameters for the program; `replay`: the bytes of a
  // shared link's session, or null; `readers`: vevPageReaders's (page_bridge.h).
  start(query, replay, readers) {
    this.shared = new Shared();
    this.worker = new Worker('worker.js', { type: 'module' });
    // The worker sends its news in batches (see worker.js).
    this.worker.onmessage = (event) => {
      for (const news of event.data) this.dispatch(news);
    };
    this.worker.onerror = (event) => this.listener.failed(event.message || 'the program could not be loaded');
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

  dispatch(news) {
    const listener = this.listener;
    switch (news.type) {
      case News.started: listener.started(); break;
      case News.palette: listener.palette(news.rgb); break;
      case News.rows: listener.rows(news); break;
      case News.state: listener.state(news.state); break;
      case News.bell: listener.bell(news); break;
      case News.shot: listener.shot(news); break;
      case News.ended: listener.ended(news.status); break;
      case News.refused: listener.refused(news.message, news.badLink); break;
      case News.failed: listener.failed(news.message); break;
      case News.replay: listener.replay(news); break;
      case News.differs: listener.differs(news.message); break;
      case News.recorded: listener.recorded(news.bytes, news.sends); break;
      case News.spoken: listener.spoken(news.line); break;
      case News.text: listener.text(news); break;
    }
  }
}
