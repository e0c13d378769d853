// The page's link codec: the sample links every reader shares, and the links
// the page makes.
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { pageModule } from './modules.mjs';
import './web_streams.mjs';

const { embedSnippet, LinkError, LONGEST_LINK, make, read } = await pageModule('session_link.js');

// tests/support/session-links.txt: KIND NAME VALUE ["SCRIPT"].
function sampleLinks() {
  const text = readFileSync(new URL('../support/session-links.txt', import.meta.url), 'latin1');
  return text.split('\n').filter((line) => line && !line.startsWith('#')).map((line) => {
    const [kind, name, value] = line.split(/ +/);
    const quoted = line.indexOf('"');
    const script = quoted < 0 ? null : Uint8Array.from(JSON.parse(line.slice(quoted)), (c) => c.charCodeAt(0));
    return { kind, name, value, script };
  });
}

const bytes = (s) => new TextEncoder().encode(s);

// Whether this platform's DecompressionStream refuses bytes after the end of
// the deflate data, as the standard and Chromium do; Node 20's takes them.
async function streamRefusesTrailingBytes() {
  const stream = new Blob([new Uint8Array([3, 0, 0])]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  try {
    await new Response(stream).arrayBuffer();
    return false;
  } catch {
    return true;
  }
}

test('the sample links read as the program reads them', async (t) => {
  const samples = sampleLinks();
  assert.ok(samples.length >= 10);
  const trailingRefused = await streamRefusesTrailingBytes();
  for (const { kind, name, value, script } of samples) {
    if (name === 'bytes-after-deflate' && !trailingRefused) {
      t.diagnostic(`${name}: skipped, this platform's inflate ignores bytes after the end (the browser test has it)`);
      continue;
    }
    if (kind === 'good') {
      assert.deepEqual(await read(value), script, name);
      continue;
    }
    await assert.rejects(read(value), (error) => error instanceof LinkError && error.kind === kind, name);
  }
});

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
  for (let i = 0; i < random.length; i += 65536) webcrypto.getRandomValues(random.subarray(i, i + 65536));
  const tooLong = await make(random, 'http://127.0.0.1:8000/', null);
  assert.equal(tooLong.link, null);
  assert.ok(tooLong.length > LONGEST_LINK);
  assert.deepEqual(await make(new Uint8Array(64 * 1024 * 1024 + 1), 'http://x/', null), { link: null, length: null });
});

// The same snippets as vev --link --embed writes (tests/script/session_link_test.cpp).
test('the HTML that embeds a link holds it as an attribute value, in a frame that may go fullscreen', () => {
  assert.equal(embedSnippet('https://example.org/vev/#r=1.00000000.AwA&speed=500'),
               '<iframe src="https://example.org/vev/#r=1.00000000.AwA&amp;speed=500" width="800" height="640" ' +
               'title="Vev" allow="fullscreen" allowfullscreen style="border: 0"></iframe>');
  const snippet = embedSnippet('https://example.org/?q="><script>&amp;#r=1.00000000.AwA');
  assert.equal(snippet.slice(0, snippet.indexOf(' width=')),
               '<iframe src="https://example.org/?q=&quot;&gt;&lt;script&gt;&amp;amp;#r=1.00000000.AwA"');
});
