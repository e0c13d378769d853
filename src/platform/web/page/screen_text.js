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
  constructor(layer, region) {
    this.layer = layer;
    this.region = region;
    this.text = '';
    this.columns = 80;
    // The layer's styles lay it over the canvas's picture, one character
    // over each cell, in the same layout as the canvas (a layer placed by a
    // script after a resize would lie for a frame where the picture was,
    // over the buttons): for that they need the font's advance, a fixed part
    // of a monospace font's size, and the columns.
    const probe = document.createElement('canvas').getContext('2d');
    probe.font = `100px ${getComputedStyle(layer).fontFamily}`;
    layer.style.setProperty('--advance', String(probe.measureText('M').width / 100 || 0.6));
    layer.style.setProperty('--columns', String(this.columns));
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
    if (columns !== this.columns) this.layer.style.setProperty('--columns', String(columns));
    this.columns = columns;
    const lines = text.split('\n');
    this.layer.textContent = Array.from({ length: rows }, (_, row) => lines[row] || '').join('\n');
  }

  // What Copy copies: the selection where there is one in the layer, the
  // whole screen otherwise.
  copied() {
    const selection = window.getSelection();
    const inLayer = selection && !selection.isCollapsed && this.layer.contains(selection.anchorNode);
    return copiedLines(inLayer ? selection.toString() : this.text);
  }
}
