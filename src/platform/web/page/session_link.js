// A session as a link: "#r=1.CRC.DATA", where 1 is the format's version, CRC
// the CRC-32 of the key script's bytes as 8 lowercase hex digits and DATA the
// raw deflate of those bytes in base64url without padding. The same format as
// `vev --link` writes; all of it in the fragment, which never goes to the
// server. Only the browser's own streams do the work (Node has them too, for
// the tests).
import { embed, link as linkFacts } from './facts.js';

const VERSION = linkFacts.version;
// Chromium opens no longer address.
export const LONGEST_LINK = linkFacts.longestLink;
// The longest script a link carries, as `vev --link` has it: a link's
// megabytes could inflate to a thousand times as much, far beyond any
// session, so a longer one is refused rather than inflated into memory.
const LONGEST_SCRIPT = linkFacts.longestScript;

export class LinkError extends Error {
  // kind: 'broken' (cut short, altered, not ours) or 'newer' (a later format)
  constructor(kind, why) {
    super(why);
    this.kind = kind;
  }
}

async function transformed(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

// The inflated bytes, or null beyond LONGEST_SCRIPT. A stream cut short
// or not deflate at all rejects.
async function inflated(bytes) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > LONGEST_SCRIPT) {
      reader.cancel().catch(() => {});
      return null;
    }
    parts.push(value);
  }
  const script = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    script.set(part, at);
    at += part.length;
  }
  return script;
}

// A gzip stream ends with the CRC-32 of its input (little-endian), then its
// length: CompressionStream computes the standard CRC for us, so none is
// written here.
async function crc32(bytes) {
  const gzip = await transformed(bytes, new CompressionStream('gzip'));
  const crc = new DataView(gzip.buffer, gzip.byteOffset + gzip.length - 8, 4).getUint32(0, true);
  return crc.toString(16).padStart(8, '0');
}

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Null for anything but unpadded base64url, written as it is written: a
// last digit with bits beyond the data (AwB for AwA) is another text of the
// same bytes, which the program refuses too.
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]+$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return base64url(bytes) === text ? bytes : null;
}

// The script's bytes of the r= value, or a LinkError. Nothing short of a
// whole session whose CRC matches comes out: a changed character often still
// inflates, into another script, and only the CRC tells.
export async function read(value) {
  const parts = value.split('.');
  if (parts[0] !== VERSION && /^[0-9]+$/.test(parts[0]) && Number(parts[0]) > Number(VERSION))
    throw new LinkError('newer', 'format version ' + parts[0]);
  if (parts.length !== 3 || parts[0] !== VERSION) throw new LinkError('broken', 'not of the form 1.CRC.DATA');
  if (!/^[0-9a-f]{8}$/.test(parts[1])) throw new LinkError('broken', 'the CRC is not 8 hex digits');
  const deflated = fromBase64url(parts[2]);
  if (!deflated) throw new LinkError('broken', 'the data is not base64url');
  let script;
  try {
    script = await inflated(deflated);
  } catch (error) {
    throw new LinkError('broken', 'the data does not inflate (' + error.message + ')');
  }
  if (!script) throw new LinkError('broken', 'the script is longer than any session');
  if (await crc32(script) !== parts[1]) throw new LinkError('broken', 'the CRC does not match');
  return script;
}

// The link of `script` (bytes) on `base`, with "&speed=N" when `speed`;
// null when it would be longer than a browser opens, or its script longer
// than a reader takes.
export async function make(script, base, speed) {
  if (script.length > LONGEST_SCRIPT) return { link: null, length: null };
  const [crc, deflated] = await Promise.all([crc32(script), transformed(script, new CompressionStream('deflate-raw'))]);
  const link = base + '#r=' + VERSION + '.' + crc + '.' + base64url(deflated) + (speed ? '&speed=' + speed : '');
  return { link: link.length <= LONGEST_LINK ? link : null, length: link.length };
}


// The HTML that shows `link`'s page inside another page, as vev --link --embed
// writes it.
export function embedSnippet(link) {
  const references = { '&': '&amp;', '"': '&quot;', '<': '&lt;', '>': '&gt;' };
  return embed[0] + link.replace(/[&"<>]/g, (c) => references[c]) + embed[1];
}
