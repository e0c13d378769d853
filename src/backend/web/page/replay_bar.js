// The bar above the picture while a shared link's session replays: how far
// it is, in keys and wait polls played of all of them.
export class ReplayBar {
  constructor(element) {
    this.element = element;
    this.text = element.querySelector('#replay-text');
    this.progress = element.querySelector('#replay-progress');
  }

  show({ played, steps, state }) {
    const thousandths = steps > 0 ? Math.floor((played * 1000) / steps) : (state === 'replaying' ? 0 : 1000);
    const percent = (thousandths / 10).toFixed(1) + ' %';
    Object.assign(this.element.dataset, { state, played: String(played), steps: String(steps),
                                          percent: String(thousandths / 10) });
    this.progress.value = thousandths;
    this.text.textContent =
      state === 'replaying' ? 'Replaying the shared session: ' + percent + ' (a key stops it)'
        : state === 'stopped' ? 'Replay stopped at ' + percent + ': the keyboard is yours.'
          : 'Replayed: the keyboard is yours.';
    this.element.hidden = false;
  }

  hide() {
    this.element.hidden = true;
  }
}
