// The session so far, as the program sent it for the Share button: script
// items, kept compactly in chunks (a long session is millions of sends of a
// byte or two, and a link may replay 64 MiB of them), and the empty polls
// since the last item, which the program publishes in the shared memory.
import { longestWait } from './facts.js';

const CHUNK = 1 << 20;

// `polls` empty polls as {wait N} items of at most the script's longest wait.
export function waitItems(polls) {
  let text = '';
  for (; polls > 0; polls -= Math.min(polls, longestWait)) text += '{wait ' + Math.min(polls, longestWait) + '}';
  return text;
}

export class Recording {
  constructor() {
    this.chunks = [];  // the items, in chunks filled in turn
    this.length = 0;
    this.received = 0; // the program's sends these items hold
  }

  // `items` (bytes) make up the next `sends` of the program's sends.
  add(items, sends) {
    let last = this.chunks[this.chunks.length - 1];
    if (!last || last.used + items.length > last.bytes.length) {
      // As large as all before it, from 4 KiB to a MiB: a short recording
      // stays small, and a long one is copied once.
      const size = Math.max(items.length, Math.min(CHUNK, Math.max(4096, this.length)));
      last = { bytes: new Uint8Array(size), used: 0 };
      this.chunks.push(last);
    }
    last.bytes.set(items, last.used);
    last.used += items.length;
    this.length += items.length;
    this.received += sends;
  }

  // The session as a key script's bytes, with `pendingPolls` empty polls
  // after the items.
  script(pendingPolls) {
    const tail = new TextEncoder().encode(waitItems(pendingPolls));
    const script = new Uint8Array(this.length + tail.length);
    let at = 0;
    for (const { bytes, used } of this.chunks) {
      script.set(bytes.subarray(0, used), at);
      at += used;
    }
    script.set(tail, at);
    return script;
  }
}
