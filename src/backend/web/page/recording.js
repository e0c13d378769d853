// The session so far, as the program sent it for the Share button: script
// items, kept in one growing buffer (a long session is millions of sends of
// a byte or two), and the empty polls since the last item, which the
// program publishes in the shared memory.
import { longestWait } from './facts.js';

// `polls` empty polls as {wait N} items of at most the script's longest wait.
export function waitItems(polls) {
  let text = '';
  for (; polls > 0; polls -= Math.min(polls, longestWait)) text += '{wait ' + Math.min(polls, longestWait) + '}';
  return text;
}

export class Recording {
  constructor() {
    this.bytes = new Uint8Array(4096);
    this.length = 0;
    this.received = 0; // the program's sends these items hold
  }

  // `items` (bytes) make up the next `sends` of the program's sends.
  add(items, sends) {
    if (this.length + items.length > this.bytes.length) {
      let size = this.bytes.length;
      while (size < this.length + items.length) size *= 2;
      const grown = new Uint8Array(size);
      grown.set(this.bytes.subarray(0, this.length));
      this.bytes = grown;
    }
    this.bytes.set(items, this.length);
    this.length += items.length;
    this.received += sends;
  }

  // The session as a key script's bytes, with `pendingPolls` empty polls
  // after the items.
  script(pendingPolls) {
    const tail = new TextEncoder().encode(waitItems(pendingPolls));
    const script = new Uint8Array(this.length + tail.length);
    script.set(this.bytes.subarray(0, this.length));
    script.set(tail, this.length);
    return script;
  }
}
