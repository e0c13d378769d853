// Reads and makes session links away from the page's thread: a link of a
// few kilobytes may inflate to 64 MiB, and inflating, deflating and the CRC
// of that much would hold the page for a second.
import { make, read } from './session_link.js';

self.onmessage = async ({ data }) => {
  try {
    if (data.read !== undefined) {
      const script = await read(data.read);
      self.postMessage({ script }, [script.buffer]);
    } else {
      self.postMessage({ made: await make(data.make.script, data.make.base, data.make.speed) });
    }
  } catch (error) {
    self.postMessage({ error: { kind: error.kind, message: error.message } });
  }
};
