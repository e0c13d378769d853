// The link codec (session_link.js) run in a worker of its own, one for each
// request, so that the page answers while a link is read or made.
import { LinkError } from './session_link.js';

function ask(request, transfer) {
  return new Promise((resolve, reject) => {
    const worker = new Worker('link_worker.js', { type: 'module' });
    worker.onmessage = ({ data }) => {
      worker.terminate();
      if (data.error) reject(new LinkError(data.error.kind || 'broken', data.error.message));
      else resolve(data);
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new LinkError('broken', event.message || 'the link could not be read'));
    };
    worker.postMessage(request, transfer);
  });
}

// The script's bytes of a link's r= value, or a LinkError.
export async function readLink(value) {
  return (await ask({ read: value }, [])).script;
}

// As session_link.js's make; `script` is given up to the worker.
export async function makeLink(script, base, speed) {
  return (await ask({ make: { script, base, speed } }, [script.buffer])).made;
}
