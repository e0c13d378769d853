// The bar above the picture while a shared link's session replays: how far
// it is, in keys and wait polls played of all of them.
export class ReplayBar {
  constructor(element) {
    this.element = element;
    this.text = element.querySelector('#replay-text');
    this.progress = element.querySelector('#replay-progress');
    this.difference = null;
  }

  // The replay stopped at a check that did not hold: the bar says where and
  // what, and keeps saying it; the picture stays as replayed.
  // A replay that ran to the program's end and found its last checks
  // unreached hears of it after its end: the bar says so then.
  differs(message) {
    this.difference = message;
    this.element.dataset.difference = message;
    if (this.last && this.last.state === 'done') this.show({ ...this.last, state: 'differs' });
  }

  show({ played, steps, state }) {
    this.last = { played, steps, state };
    const thousandths = steps > 0 ? Math.floor((played * 1000) / steps) : (state === 'replaying' ? 0 : 1000);
    const percent = (thousandths / 10).toFixed(1) + ' %';
    Object.assign(this.element.dataset, { state, played: String(played), steps: String(steps),
                                          percent: String(thousandths / 10) });
    this.progress.value = thousandths;
    this.text.textContent =
      state === 'replaying' ? 'Replaying the shared session: ' + percent + ' (a key stops it)'
        : state === 'stopped' ? 'Replay stopped at ' + percent + ': the keyboard is yours.'
          : state === 'differs' ? 'The replay stopped at ' + percent + ': it no longer shows what was recorded, ' +
            'and the picture is as replayed (' + this.difference + '). A key hands the keyboard to you.'
          : 'Replayed: the keyboard is yours.';
    this.element.hidden = false;
  }

  hide() {
    this.element.hidden = true;
  }
}
