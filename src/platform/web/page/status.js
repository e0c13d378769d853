// What the page says of the program: its state and counts on the canvas
// (data-state, data-status, data-frames ...: for people and for tests), and
// the notices shown in its place.
import { link as linkFacts } from './facts.js';

const LINK_ERRORS = {
  broken: "This link's recorded session cannot be read: the link is cut short or was altered. " +
          'Nothing of it was run.',
  newer: 'This link holds a session recorded by a newer version of Vev, which this page cannot replay: it reads ' +
         'links of version ' + linkFacts.version + ' (#r=' + linkFacts.version + '.…). ' +
         'Nothing of it was run.',
};

export class Status {
  constructor(canvas) {
    this.canvas = canvas;
    this.counts = { frames: 0, waits: 0, tones: 0, shots: 0 };
    this.notice = document.getElementById('notice');
    this.message = document.getElementById('message');
    this.restart = document.getElementById('restart');
    this.linkError = document.getElementById('link-error');
  }

  get state() {
    return this.canvas.dataset.state;
  }

  set state(state) {
    this.canvas.dataset.state = state;
  }

  count(name) {
    this.counts[name] += 1;
    this.canvas.dataset[name] = String(this.counts[name]);
  }

  show(text, offerRestart) {
    this.message.textContent = text;
    this.restart.hidden = !offerRestart;
    this.notice.hidden = false;
  }

  ended(status) {
    this.state = 'ended';
    this.canvas.dataset.status = String(status);
    this.show('Vev has ended' + (status ? ' (exit status ' + status + ').' : '.'), true);
  }

  failed(text) {
    this.state = 'ended';
    this.canvas.dataset.status = '3';
    this.show('Vev stopped: ' + text, true);
  }

  // A refused parameter: its message in place of the program.
  refused(text) {
    this.canvas.classList.add('hidden');
    this.canvas.dataset.status = '2';
    this.state = 'ended';
    this.show(text, false);
  }

  // A link that cannot be read runs nothing at all, not even the part that
  // could be read: the viewer may start the program without it.
  badLink(kind, why) {
    this.canvas.classList.add('hidden');
    this.state = 'bad-link';
    document.getElementById('link-error-message').textContent = LINK_ERRORS[kind];
    this.linkError.dataset.kind = kind;
    this.linkError.dataset.why = why;
    this.linkError.hidden = false;
    document.getElementById('start-without').focus();
  }
}
