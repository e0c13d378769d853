// What the page's thread and the program's worker share: the message the
// page starts the worker with, and the memory the two share. The news the
// worker sends the page are defined with the program's calls of the page, in
// page_messages.cpp's table (as messages.js).
//
// The program runs as straight code in the worker and never returns to its
// event loop, so nothing can be sent to it: the keys go through a ring in
// shared memory, where the worker sleeps with Atomics.wait until one comes,
// and the recording's pending polls are published beside it.

// The layout of the shared memory, in 32-bit words from the start: the keys
// written by the page, the keys taken by the worker, the ring's slots, then a
// word nobody changes (the worker sleeps on it for a fixed time); then, 8-byte
// aligned, two 64-bit words: the recording's sends so far and the empty polls
// pending after them.
const RING_SLOTS = 256; // keys typed and not yet taken by the program
const WRITTEN = 0;
const TAKEN = 1;
const FIRST_SLOT = 2;
const STILL = FIRST_SLOT + RING_SLOTS;
const RECORD_AT = 8 * Math.ceil((4 * (STILL + 1)) / 8);
const SHARED_BYTES = RECORD_AT + 16;

// The page's start message to the worker: `query` is the address's
// parameters for the program, `replay` the bytes of a shared link's session
// or null.
export function startMessage(shared, query, replay, readers) {
  return { message: { shared: shared.buffer, query, replay, readers }, transfer: replay ? [replay.buffer] : [] };
}

// The memory the page and the worker share, from either side.
export class Shared {
  constructor(buffer = new SharedArrayBuffer(SHARED_BYTES)) {
    this.buffer = buffer;
    this.ring = new Int32Array(buffer, 0, STILL + 1);
    this.record = new BigInt64Array(buffer, RECORD_AT, 2);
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
