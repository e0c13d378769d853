// The program's text for people who cannot see the picture or want its
// words: the live region that says the announcer's lines, and the text grid
// as real, invisible, selectable text laid over the canvas's cells, which
// Ctrl+C or the Copy button copies as lines.

// The live region keeps only its last lines: a screen reader reads what is
// added, not what it holds.
const KEPT_LINES = 60;

// Lines of a selection or of the screen, each with its trailing blanks
// trimmed, without the blank lines after the last. Pure.
export function copiedLines(text) {
  const lines = text.split('\n').map((line) => line.replace(/[ \u00a0]+$/, ''));
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines.join('\n');
}

export class ScreenText {
  constructor(canvas, layer, region) {
    this.canvas = canvas;
    this.layer = layer;
    this.region = region;
    this.text = '';
    this.columns = 80;
    this.rows = 25;
    new ResizeObserver(() => this.place()).observe(canvas);
  }

  // A line the announcer says, for the polite live region.
  say(line) {
    const said = document.createElement('p');
    said.textContent = line;
    this.region.append(said);
    while (this.region.childElementCount > KEPT_LINES) this.region.firstElementChild.remove();
  }

  // The text grid as the program shows it now.
  show({ text, columns, rows }) {
    this.text = text;
    const resized = columns !== this.columns || rows !== this.rows;
    this.columns = columns;
    this.rows = rows;
    const lines = text.split('\n');
    this.layer.textContent = Array.from({ length: rows }, (_, row) => lines[row] || '').join('\n');
    if (resized) this.place();
  }

  // The layer over the canvas's picture, one cell of text over each cell of
  // the grid: the font's size makes a character as wide as a cell.
  place() {
    const box = this.canvas.getBoundingClientRect();
    const stage = this.canvas.offsetParent ? this.canvas.offsetParent.getBoundingClientRect() : { left: 0, top: 0 };
    if (box.width === 0) return;
    const cellWidth = box.width / this.columns;
    const cellHeight = box.height / this.rows;
    const style = this.layer.style;
    style.left = `${box.left - stage.left}px`;
    style.top = `${box.top - stage.top}px`;
    style.width = `${box.width}px`;
    style.height = `${box.height}px`;
    style.lineHeight = `${cellHeight}px`;
    // A monospace character's advance is a fixed part of its font's size.
    const probe = document.createElement('canvas').getContext('2d');
    probe.font = `100px ${getComputedStyle(this.layer).fontFamily}`;
    const advance = probe.measureText('M').width / 100 || 0.6;
    style.fontSize = `${cellWidth / advance}px`;
  }

  // What Copy copies: the selection where there is one in the layer, the
  // whole screen otherwise.
  copied() {
    const selection = window.getSelection();
    const inLayer = selection && !selection.isCollapsed && this.layer.contains(selection.anchorNode);
    return copiedLines(inLayer ? selection.toString() : this.text);
  }
}
