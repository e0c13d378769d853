// The memory the page and the program's worker share, from both sides.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageModule } from './modules.mjs';

const { CONTROL_AT_START, Posted, Shared } = await pageModule('protocol.js');

test('keys go round the ring in order, and a full ring drops them', () => {
  const page = new Shared();
  const worker = new Shared(page.buffer);
  const taken = new Int32Array(600);
  let typed = 0;
  let got = 0;
  for (let round = 0; round < 5; ++round) { // the counts wrap past the slots several times
    for (let i = 0; i < 100; ++i) assert.ok(page.putKey(typed++));
    assert.equal(page.pendingKeys(), 100);
    assert.ok(worker.keysWaiting());
    got += worker.takeKeys(taken, got, 1000);
    assert.equal(page.pendingKeys(), 0);
    assert.ok(!worker.keysWaiting());
  }
  assert.deepEqual(Array.from(taken.subarray(0, got)), Array.from({ length: 500 }, (_, i) => i));

  let accepted = 0;
  while (page.putKey(1)) ++accepted;
  assert.equal(accepted, 256);
  assert.equal(worker.takeKeys(taken, 0, 10), 10, 'at most the capacity asked for');
  assert.equal(page.pendingKeys(), 246);
});

test('the pending polls count only once every send they follow has arrived', () => {
  const page = new Shared();
  const worker = new Shared(page.buffer);
  assert.equal(page.pendingPolls(0), 0);
  worker.publishRecording(3, 41);
  assert.equal(page.pendingPolls(3), 41);
  assert.equal(page.pendingPolls(2), 0, 'a send still on its way');
  worker.publishRecording(2 ** 40, 2 ** 50);
  assert.equal(page.pendingPolls(2 ** 40), 2 ** 50);
});

test('the replay\'s control reaches the worker either way, from its start value, and wakes a sleep for keys', async () => {
  const page = new Shared();
  const worker = new Shared(page.buffer);
  assert.equal(worker.control(), CONTROL_AT_START);
  page.setControl(1 + 2 * 6);
  assert.equal(worker.control(), 13);
  assert.equal(page.pendingKeys(), 0, 'a control is no key');

  const posted = [];
  const pageSide = new Posted({ post: (message) => posted.push(message), tell: () => {} });
  const workerSide = new Posted({ post: () => {}, tell: () => {} });
  assert.equal(workerSide.control(), CONTROL_AT_START);
  const sleeping = workerSide.sleep(60000, true);
  pageSide.setControl(5);
  assert.equal(pageSide.pendingKeys(), 0, 'a control is no key');
  for (const message of posted) workerSide.received(message);
  await sleeping;
  assert.equal(workerSide.control(), 5);
  assert.equal(workerSide.keys.length, 0, 'a control is no key');
  workerSide.close();
});

test('a sleep without a key ends at its time, and one with a key waiting returns at once', () => {
  const page = new Shared();
  const worker = new Shared(page.buffer);
  let start = performance.now();
  worker.sleep(30, false);
  assert.ok(performance.now() - start >= 25);
  page.putKey(65);
  start = performance.now();
  worker.sleep(10000, true);
  assert.ok(performance.now() - start < 5000);
});
