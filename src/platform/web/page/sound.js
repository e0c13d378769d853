// The bell: a PC speaker's beep through Web Audio. Web Audio may only start
// after the page has had a key or a touch, so the context is made at the
// first one; it is kept suspended between tones, since a running one costs
// the browser's audio service a few per cent of a core even in silence.
export class Bell {
  constructor() {
    this.audio = null;
    this.sounding = 0;
  }

  wake() {
    if (this.audio || !window.AudioContext) return;
    this.audio = new AudioContext();
    this.audio.suspend();
  }

  // A short, quiet square wave; false when sound cannot start yet.
  ring({ hertz, seconds, volume }) {
    if (!this.audio) return false;
    const audio = this.audio;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hertz;
    gain.gain.value = volume;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.onended = () => {
      this.sounding -= 1;
      if (this.sounding === 0) audio.suspend();
    };
    this.sounding += 1;
    audio.resume();
    oscillator.start();
    oscillator.stop(audio.currentTime + seconds);
    return true;
  }
}
