// The session's recording as the Share button takes it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageModule } from './modules.mjs';

const { Recording, waitItems } = await pageModule('recording.js');
const { longestWait } = await pageModule('facts.js');

const text = (bytes) => new TextDecoder().decode(bytes);
const bytes = (s) => new TextEncoder().encode(s);

test('pending polls are waits of at most the longest a script takes', () => {
  assert.equal(waitItems(0), '');
  assert.equal(waitItems(1), '{wait 1}');
  assert.equal(waitItems(longestWait), `{wait ${longestWait}}`);
  assert.equal(waitItems(2 * longestWait + 3), `{wait ${longestWait}}{wait ${longestWait}}{wait 3}`);
});

test('the items are kept in order, however many sends, with the pending polls after them', () => {
  const recording = new Recording();
  recording.add(bytes('{# vev}'), 1);
  let expected = '{# vev}';
  for (let i = 0; i < 5000; ++i) {
    const items = i % 7 === 0 ? '{wait 12}' : String(i % 10);
    recording.add(bytes(items), 1);
    expected += items;
  }
  recording.add(bytes('q\n'), 3);
  expected += 'q\n';
  const big = 'x'.repeat(3 << 20); // beyond a chunk of its own
  recording.add(bytes(big), 1);
  recording.add(bytes('y'), 1);
  expected += big + 'y';
  assert.equal(recording.received, 5006);
  assert.equal(text(recording.script(0)), expected);
  assert.equal(text(recording.script(40)), expected + '{wait 40}');
  assert.equal(text(recording.script(0)), expected, 'taking the script leaves the recording as it was');
});
