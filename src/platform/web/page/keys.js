// Which number a key press gives the program: the page sends each key as one
// number, a character code or a key without a character (keyFromPage in
// page_frames.h reads it). Pure: it reads only the event's fields.
import { keyNumbers } from './facts.js';

// The keys without a character, by the key script's names for them (the
// program's numbers for those come from its build, facts.js).
const SPECIAL = {
  ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right', Home: 'home', End: 'end',
  PageUp: 'pgup', PageDown: 'pgdn', Insert: 'ins', Delete: 'del', F1: 'f1', F2: 'f2', F3: 'f3', F4: 'f4',
  F5: 'f5', F6: 'f6', F7: 'f7', F8: 'f8', F9: 'f9', F10: 'f10',
};
// The keypad by position, whatever NumLock says.
const KEYPAD = {
  Numpad0: '0', Numpad1: '1', Numpad2: '2', Numpad3: '3', Numpad4: '4', Numpad5: '5',
  Numpad6: '6', Numpad7: '7', Numpad8: '8', Numpad9: '9', NumpadAdd: '+', NumpadSubtract: '-',
  NumpadMultiply: '*', NumpadDivide: '/', NumpadDecimal: '.', NumpadEnter: '\r',
};
const CONTROL = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };

const has = (table, name) => Object.prototype.hasOwnProperty.call(table, name);

// The key number of a keydown event ({ key, code, ctrlKey, altKey, metaKey,
// isComposing, getModifierState }), or null for keys the program does not
// take: those stay the browser's (Ctrl+T, Alt+Left, F12 ...).
export function keyNumber(event) {
  if (event.isComposing) return null; // an input method is still composing
  const altGraph = event.getModifierState && event.getModifierState('AltGraph');
  if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
  if (has(KEYPAD, event.code)) return KEYPAD[event.code].charCodeAt(0);
  if (has(CONTROL, event.key)) return CONTROL[event.key];
  if (has(SPECIAL, event.key)) return keyNumbers[SPECIAL[event.key]];
  if (event.key.length === 1) {
    const code = event.key.charCodeAt(0);
    if (code >= 0x20 && code <= 0x7e) return code;
  }
  return null;
}

// F11 and Alt+Enter switch fullscreen, as in the window.
export function isFullscreenKey(event) {
  const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
  return (event.key === 'F11' && plain) || (event.key === 'Enter' && event.altKey);
}
