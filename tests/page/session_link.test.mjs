// The page's link codec: the links the page makes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageModule } from './modules.mjs';

const { LONGEST_LINK, make, read } = await pageModule('session_link.js');

const bytes = (s) => new TextEncoder().encode(s);

test('the links the page makes read back, whatever the script holds', async () => {
  const everyByte = Uint8Array.from({ length: 256 }, (_, i) => i);
  for (const script of [bytes(''), bytes('3\n10\n{wait 500}q'), everyByte, bytes('{wait 1}'.repeat(100000))]) {
    const { link, length } = await make(script, 'http://127.0.0.1:8000/', '250');
    assert.equal(link.length, length);
    const found = /^http:\/\/127\.0\.0\.1:8000\/#r=(1\.[0-9a-f]{8}\.[A-Za-z0-9_-]*)&speed=250$/.exec(link);
    assert.ok(found, link.slice(0, 80));
    assert.deepEqual(await read(found[1]), script);
  }
});

test('no link beyond what a browser opens or a reader takes', async () => {
  const random = new Uint8Array(1600000); // does not deflate: a link of 4/3 of it
  for (let i = 0; i < random.length; i += 65536) crypto.getRandomValues(random.subarray(i, i + 65536));
  const tooLong = await make(random, 'http://127.0.0.1:8000/', null);
  assert.equal(tooLong.link, null);
  assert.ok(tooLong.length > LONGEST_LINK);
  assert.deepEqual(await make(new Uint8Array(64 * 1024 * 1024 + 1), 'http://x/', null), { link: null, length: null });
});
