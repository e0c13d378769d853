// The screen's size at the browser's zoom. Zooming in makes CSS pixels
// larger: the buttons, the hint and the on-screen keys grow on the display,
// and left to the style sheet alone the screen would shrink to make room for
// them, though a person zooms in to read it. So at a zoom above 100 % the
// screen keeps at least the size on the display that it has at 100 % with
// the same controls shown, and the page scrolls down to the controls.

// The browser's zoom: the window's width in the system's pixels against the
// page's in CSS pixels (a side panel widens the window, so no more than the
// device pixels of a CSS pixel); 1 where the browser does not say.
export function zoomLevel() {
  if (!(window.outerWidth > 0 && window.innerWidth > 0)) return 1;
  return Math.min(window.outerWidth / window.innerWidth, window.devicePixelRatio || 1);
}

// The height in CSS pixels of the screen at 100 % zoom in a window of
// `width` x `height` (CSS pixels at 100 %), where the rest of the page takes
// `others` of the height and the stage never less than `least`: 4:3, as the
// style sheet fits it. Pure.
export function screenHeightAt100(width, height, others, least) {
  return Math.min(Math.max(height - others, least), width * 3 / 4);
}

export class ScreenSize {
  // `stage`: the element that holds the screen, a child of the body, whose
  // style sheet takes var(--screen-floor) as the least height.
  constructor(stage) {
    this.stage = stage;
    this.update = this.update.bind(this);
    window.addEventListener('resize', this.update);
    // The controls shown or hidden, or wrapped anew (the stage's own size
    // follows from theirs, so this does not call itself).
    const observer = new ResizeObserver(this.update);
    for (const element of document.body.children) {
      if (element !== stage) observer.observe(element);
    }
    this.update();
  }

  update() {
    const root = document.documentElement;
    const zoom = zoomLevel();
    if (!(zoom > 1.01)) {
      root.style.removeProperty('--screen-floor');
      return;
    }
    const width = window.innerWidth * zoom;
    const height = window.innerHeight * zoom;
    const at100 = screenHeightAt100(width, height, this.othersAt100(width, height), this.leastStage(height));
    root.style.setProperty('--screen-floor', `${at100 / zoom}px`);
  }

  // What the rest of the page takes of the height, laid out as at 100 %:
  // the body as wide and as high as the window is then, the stage at its
  // least. Measured, not summed, so that every control's wrapping counts;
  // put back before anything is drawn.
  othersAt100(width, height) {
    const body = document.body.style;
    const stage = this.stage.style;
    const kept = [body.width, body.height, stage.minHeight, stage.flex];
    body.width = `${width}px`;
    body.height = `${height}px`;
    stage.minHeight = '0';
    stage.flex = '1 1 0';
    const others = height - this.stage.getBoundingClientRect().height;
    [body.width, body.height, stage.minHeight, stage.flex] = kept;
    return Math.max(0, others);
  }

  // The stage's least height at 100 % (the style sheet's min(50vh, 16em)).
  leastStage(height) {
    return Math.min(height / 2, 16 * parseFloat(getComputedStyle(this.stage).fontSize));
  }
}
