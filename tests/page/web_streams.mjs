// The browser's CompressionStream and DecompressionStream where this Node's
// lack a format the page uses: Debian 12's Node 18 has them without
// 'deflate-raw'. They are made of Node's own zlib, the library the browsers'
// streams stand on, so the page's code runs here as it is.
import { Duplex } from 'node:stream';
import zlib from 'node:zlib';

const makers = {
  gzip: [zlib.createGzip, zlib.createGunzip],
  deflate: [zlib.createDeflate, zlib.createInflate],
  'deflate-raw': [zlib.createDeflateRaw, zlib.createInflateRaw],
};

function supported(Stream, format) {
  try {
    new Stream(format);
    return true;
  } catch {
    return false;
  }
}

function zlibStream(which) {
  return class {
    constructor(format) {
      const maker = makers[format];
      if (!maker) throw new TypeError(`unsupported compression format: ${format}`);
      const { readable, writable } = Duplex.toWeb(maker[which]());
      this.readable = readable;
      this.writable = writable;
    }
  };
}

if (!supported(globalThis.CompressionStream, 'deflate-raw')) globalThis.CompressionStream = zlibStream(0);
if (!supported(globalThis.DecompressionStream, 'deflate-raw')) globalThis.DecompressionStream = zlibStream(1);
