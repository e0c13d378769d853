// The bar above the picture while a shared link's session replays: how far
// it is, in keys and wait polls played of all of them, and the viewer's
// pause and speed, which `onControl` hears as vevPageReplayControl's value.
import { replaySpeeds, replaySpeedAtStart } from './facts.js';

function speedName(speed) {
  if (speed === 0) return 'as fast as possible';
  return (speed < 1 ? '1/' + Math.round(1 / speed) : String(speed)) + '\u00d7';
}

export class ReplayBar {
  constructor(element, onControl) {
    this.element = element;
    this.text = element.querySelector('#replay-text');
    this.progress = element.querySelector('#replay-progress');
    this.play = element.querySelector('#replay-play');
    this.speed = element.querySelector('#replay-speed');
    this.difference = null;
    this.paused = false;
    this.onControl = onControl;
    replaySpeeds.forEach((speed, index) => {
      const option = new Option(speedName(speed), String(index), index === replaySpeedAtStart,
                                index === replaySpeedAtStart);
      this.speed.add(option);
    });
    this.play.addEventListener('click', () => this.setPaused(!this.paused));
    this.speed.addEventListener('change', () => this.sendControl());
    this.showPaused();
  }

  setPaused(paused) {
    this.paused = paused;
    this.showPaused();
    this.sendControl();
  }

  sendControl() {
    this.onControl((this.paused ? 1 : 0) + 2 * Number(this.speed.value));
  }

  showPaused() {
    this.play.textContent = this.paused ? 'Play' : 'Pause';
    this.play.setAttribute('aria-label', this.paused ? 'Play the replay' : 'Pause the replay');
    this.play.setAttribute('aria-pressed', String(this.paused));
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
    // Once the replay is over there is nothing to pause.
    const over = state !== 'replaying' && state !== 'paused';
    this.play.disabled = over;
    this.speed.disabled = over;
    this.text.textContent =
      state === 'replaying' ? 'Replaying the shared session: ' + percent + ' (a key stops it)'
        : state === 'paused' ? 'Paused at ' + percent + ': Play goes on (a key stops the replay)'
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
