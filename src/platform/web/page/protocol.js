// What the page and the program's worker say besides the worker's news
// (page_messages.cpp): the start message, and the keys and the recording's
// counts. The program never returns to the worker's event loop by itself. On
// a cross-origin isolated page the keys go through a ring in shared memory,
// where the worker sleeps with Atomics.wait, and the counts beside it
// (Shared); on any other page the keys are posted, and the program's waits,
// and now and then its look at the keys, suspend it on a promise (JavaScript
// Promise Integration) so that they come in (Posted).

import { replaySpeedAtStart } from './facts.js';

// The layout of the shared memory, in 32-bit words from the start: the keys
// written by the page, the keys taken by the worker, the ring's slots, then a
// word nobody changes (the worker sleeps on it for a fixed time), the
// viewer's control of a replay (vevPageReplayControl's); then, 8-byte
// aligned, two 64-bit words: the recording's sends so far and the empty polls
// pending after them.
const RING_SLOTS = 256; // keys typed and not yet taken by the program
const WRITTEN = 0;
const TAKEN = 1;
const FIRST_SLOT = 2;
const STILL = FIRST_SLOT + RING_SLOTS;
const CONTROL = STILL + 1;
const RECORD_AT = 8 * Math.ceil((4 * (CONTROL + 1)) / 8);
// A replay plays, at its starting speed, until the viewer says otherwise.
export const CONTROL_AT_START = 2 * replaySpeedAtStart;
const SHARED_BYTES = RECORD_AT + 16;

// The page's start message to the worker: `shared` a Shared, or null where
// nothing is shared; `query` is the address's parameters for the program,
// `replay` the bytes of a shared link's session or null.
export function startMessage(shared, query, replay, readers) {
  return { message: { shared: shared ? shared.buffer : null, query, replay, readers },
           transfer: replay ? [replay.buffer] : [] };
}

// The memory the page and the worker share, from either side.
export class Shared {
  constructor(buffer = null) {
    this.buffer = buffer || new SharedArrayBuffer(SHARED_BYTES);
    this.ring = new Int32Array(this.buffer, 0, CONTROL + 1);
    this.record = new BigInt64Array(this.buffer, RECORD_AT, 2);
    if (!buffer) this.ring[CONTROL] = CONTROL_AT_START;
  }

  // ---- the page's side

  // Keys typed and not yet taken.
  pendingKeys() {
    return (Atomics.load(this.ring, WRITTEN) - Atomics.load(this.ring, TAKEN)) | 0;
  }

  // False when the ring is full: the key is dropped, as a full keyboard
  // buffer did.
  putKey(code) {
    if (this.pendingKeys() >= RING_SLOTS) return false;
    const written = Atomics.load(this.ring, WRITTEN);
    this.ring[FIRST_SLOT + ((written >>> 0) % RING_SLOTS)] = code;
    Atomics.store(this.ring, WRITTEN, (written + 1) | 0);
    Atomics.notify(this.ring, WRITTEN);
    return true;
  }

  // The replay's pause and speed: a worker asleep until a key wakes to it.
  setControl(value) {
    Atomics.store(this.ring, CONTROL, value);
    Atomics.notify(this.ring, WRITTEN);
  }

  // The empty polls after the recording's items, when the page has received
  // exactly as many sends as the worker published; 0 otherwise, since a send
  // may still be on its way while the count is already newer. The count is
  // read on both sides of the polls, so that the polls belong to it (see
  // publishRecording).
  pendingPolls(received) {
    const sent = Atomics.load(this.record, 0);
    const pending = Atomics.load(this.record, 1);
    const again = Atomics.load(this.record, 0);
    return sent === again && Number(sent) === received ? Number(pending) : 0;
  }

  // ---- the worker's side

  // Moves up to `capacity` keys into `target` from index `at`; how many.
  // Only the page moves WRITTEN and only the worker TAKEN.
  takeKeys(target, at, capacity) {
    const written = Atomics.load(this.ring, WRITTEN);
    let taken = this.ring[TAKEN];
    let count = 0;
    while (taken !== written && count < capacity) {
      target[at + count] = this.ring[FIRST_SLOT + ((taken >>> 0) % RING_SLOTS)];
      taken = (taken + 1) | 0;
      ++count;
    }
    Atomics.store(this.ring, TAKEN, taken);
    return count;
  }

  keysWaiting() {
    return Atomics.load(this.ring, WRITTEN) !== this.ring[TAKEN];
  }

  control() {
    return Atomics.load(this.ring, CONTROL);
  }

  // Sleeps `milliseconds` (Infinity: no limit) or, when `wakeOnKey`, until a
  // key comes; at once if one waits.
  sleep(milliseconds, wakeOnKey) {
    if (!wakeOnKey) {
      Atomics.wait(this.ring, STILL, 0, milliseconds);
      return;
    }
    const written = Atomics.load(this.ring, WRITTEN);
    if (written !== this.ring[TAKEN]) return;
    Atomics.wait(this.ring, WRITTEN, written, milliseconds);
  }

  // The pending polls go first: a page that reads the new count then finds
  // the old polls already gone into the items as a wait, and one that reads
  // the old count with the new 0 lands on the end of the items before, where
  // the program really was (see record/page_recorder.h).
  publishRecording(sent, pending) {
    Atomics.store(this.record, 1, BigInt(pending));
    Atomics.store(this.record, 0, BigInt(sent));
  }
}

// Unpaced, the program looks at its keys hundreds of times a millisecond; it
// lets the page's messages in once in LOOK_MS (a suspension costs tens of µs).
const LOOK_MS = 4;

// The keys and the recording's counts as messages, where nothing is shared,
// from either side: the page posts keys (putKey) and hears the counts as news
// (heard); the worker takes the posted keys (received) and tells the counts.
// A worker's call that must wait returns a promise, which suspends the
// program; otherwise its value.
export class Posted {
  constructor({ post, tell }) {
    Object.assign(this, { post, tell, typed: 0, taken: 0, polls: null, keys: [], wake: null, lookedAt: 0, tasks: [],
                          controlled: CONTROL_AT_START });
  }

  // ---- the page's side

  pendingKeys() {
    return this.typed - this.taken;
  }

  // As the ring: false, and the key dropped, when it would be full.
  putKey(code) {
    if (this.pendingKeys() >= RING_SLOTS) return false;
    this.post({ key: code });
    ++this.typed;
    return true;
  }

  setControl(value) {
    this.post({ control: value });
  }

  heard(item) {
    if (item.type === 'keysTaken') this.taken = item.taken;
    else this.polls = item;
  }

  pendingPolls(received) {
    return this.polls && this.polls.sent === received ? this.polls.pending : 0;
  }

  // ---- the worker's side

  received({ key, control }) {
    if (control !== undefined) this.controlled = control;
    else this.keys.push(key);
    if (this.wake) this.wake();
  }

  // The newest control the page posted: it came in at the program's last
  // suspension (a paused replay sleeps, briefly, between looks at it).
  control() {
    return this.controlled;
  }

  takeKeys(target, at, capacity) {
    const take = () => {
      const count = Math.min(capacity, this.keys.length);
      target.set(this.keys.splice(0, count), at);
      if (count) this.tell({ type: 'keysTaken', taken: (this.taken += count) });
      return count;
    };
    return this.lookDue() ? this.nextTask().then(take) : take();
  }

  keysWaiting() {
    const waiting = () => (this.keys.length ? 1 : 0);
    return this.lookDue() ? this.nextTask().then(waiting) : waiting();
  }

  // As Shared's, but returns a promise to wait on (none if a key waits).
  sleep(milliseconds, wakeOnKey) {
    if (wakeOnKey && this.keys.length) return undefined;
    return new Promise((resolve) => {
      let timer = null;
      let over = false;
      const end = () => {
        over = true;
        clearTimeout(timer);
        this.wake = null;
        this.lookedAt = performance.now();
        resolve();
      };
      if (wakeOnKey) this.wake = end;
      // The timer set from a task of its own: one set in the task a timer ran
      // is nested, and browsers hold nested timers to 4 ms, which would
      // halve a pace of 2 ms a poll.
      if (milliseconds < 2 ** 31) this.nextTask().then(() => over || (timer = setTimeout(end, milliseconds)));
    });
  }

  publishRecording(sent, pending) {
    this.tell({ type: 'polls', sent, pending });
  }

  // A promise resolved in a task of its own, after the messages before it.
  nextTask() {
    if (!this.channel) {
      this.channel = new MessageChannel();
      this.channel.port1.onmessage = () => this.tasks.shift()();
    }
    return new Promise((resolve) => {
      this.tasks.push(resolve);
      this.channel.port2.postMessage(0);
    });
  }

  close() {
    if (this.channel) this.channel.port1.close();
  }

  lookDue() {
    const now = performance.now();
    return now - this.lookedAt >= LOOK_MS && (this.lookedAt = now);
  }
}
