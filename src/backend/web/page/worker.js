// The program's thread: loads the program (vev.js, vev.wasm) and runs it on
// the page's address; it blocks here, never on the page's thread. It gives
// the program's side of the page (page_bridge.js) the shared memory and the
// page's messages, as `vevPage`.
import { replayStates } from './facts.js';
import { News, Shared } from './protocol.js';
import createVev from './vev.js';

function tell(news, transfer = []) {
  self.postMessage(news, transfer);
}

// What page_bridge.js calls, in JavaScript values: it copies in and out of
// the program's memory, this turns calls into the page's messages.
function pageSide(shared, replay) {
  return {
    shared,
    now: () => performance.now() / 1000,
    palette: (rgb) => tell({ type: News.palette, rgb }),
    rows: (width, height, first, count, pixels) =>
      tell({ type: News.rows, width, height, first, count, pixels }, [pixels.buffer]),
    state: (waiting) => tell({ type: News.state, state: waiting ? 'waiting' : 'running' }),
    bell: (hertz, seconds, volume) => tell({ type: News.bell, hertz, seconds, volume }),
    shot: (name, width, height, pixels) => tell({ type: News.shot, name, width, height, pixels }, [pixels.buffer]),
    ended: (status) => tell({ type: News.ended, status }),
    refused: (message, badLink) => tell({ type: News.refused, message, badLink }),
    // A shared link's recorded session, as the bytes the link holds.
    replay,
    replayed: (played, steps, state) => tell({ type: News.replay, played, steps, state: replayStates[state] }),
    recorded: (bytes, sends) => tell({ type: News.recorded, bytes, sends }, [bytes.buffer]),
  };
}

self.onmessage = (event) => {
  self.onmessage = null;
  const { shared, query, replay } = event.data;
  const vevPage = pageSide(new Shared(shared), replay || null);
  createVev({ vevPage }).then((program) => {
    tell({ type: News.started });
    try {
      program.ccall('vevRun', 'number', ['string'], [query]);
    } catch (error) {
      tell({ type: News.failed, message: String(error) });
    }
  }, (error) => tell({ type: News.failed, message: String(error) }));
};
