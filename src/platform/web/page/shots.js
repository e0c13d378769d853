// A key script's {shot NAME}s: the page saves each as a download NAME.png,
// but only once the person who opened the page has said yes, once for the
// whole run: a ?keys= link comes from anyone, and must not drop files on the
// viewer's machine by itself. (A shared link's shots are skipped by the
// program.)
const KEPT = 16; // shots kept while the question is open; the later ones are dropped

export class ShotSaver {
  // `save(picture, fileName)` saves a canvas.
  constructor(element, save) {
    this.element = element;
    this.text = element.querySelector('#shots-text');
    this.save = save;
    this.answer = null; // true: save, false: skip, null: not asked yet
    this.waiting = [];
    this.dropped = 0;
    this.saved = 0;
    element.querySelector('#shots-save').addEventListener('click', () => this.answered(true));
    element.querySelector('#shots-skip').addEventListener('click', () => this.answered(false));
  }

  // `picture`: a canvas of the shot.
  offer(picture, name) {
    const fileName = name + '.png';
    if (this.answer === true) {
      this.saveOne(picture, fileName);
      return;
    }
    if (this.answer === false) return;
    if (this.waiting.length < KEPT) this.waiting.push({ picture, fileName });
    else this.dropped += 1;
    this.ask();
  }

  ask() {
    const names = this.waiting.map((shot) => shot.fileName).join(', ');
    this.text.textContent = "This link's key script saves pictures as downloads (" + names +
      (this.dropped ? ' and ' + this.dropped + ' more' : '') + '). Save them?';
    this.element.hidden = false;
  }

  answered(yes) {
    this.answer = yes;
    this.element.hidden = true;
    if (yes) for (const { picture, fileName } of this.waiting) this.saveOne(picture, fileName);
    this.waiting = [];
  }

  saveOne(picture, fileName) {
    this.save(picture, fileName);
    this.saved += 1;
    this.onSaved();
  }

  onSaved() {}
}
