// The number each key press gives the program.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageModule } from './modules.mjs';

const { isFullscreenKey, keyNumber } = await pageModule('keys.js');
const { keyNumbers } = await pageModule('facts.js');

function press(key, code, modifiers = {}) {
  return { key, code, ctrlKey: false, altKey: false, metaKey: false, isComposing: false,
           getModifierState: (name) => !!(modifiers.altGraph && name === 'AltGraph'), ...modifiers };
}

test('characters are typed as the layout gives them, the keypad by position', () => {
  const cases = [
    [press('a', 'KeyA'), 97],
    [press('A', 'KeyA'), 65],
    [press('z', 'KeyY'), 122], // a German layout: the key's character, not its place
    [press(' ', 'Space'), 32],
    [press('~', 'Backquote'), 126],
    [press('Enter', 'Enter'), 13],
    [press('Enter', 'NumpadEnter'), 13],
    [press('Backspace', 'Backspace'), 8],
    [press('Escape', 'Escape'), 27],
    [press('Tab', 'Tab'), 9],
    [press('ArrowLeft', 'Numpad4'), 52], // NumLock off
    [press('4', 'Numpad4'), 52],         // NumLock on
    [press('PageUp', 'Numpad9'), 57],
    [press('Delete', 'NumpadDecimal'), 46],
    [press('+', 'NumpadAdd'), 43],
    [press('{', 'Digit7', { altGraph: true, ctrlKey: true, altKey: true }), 123], // AltGr is typed
  ];
  for (const [event, number] of cases) assert.equal(keyNumber(event), number, `${event.key} (${event.code})`);
});

test('the keys without a character give the program its own numbers for them', () => {
  const cases = [['ArrowUp', 'up'], ['ArrowDown', 'down'], ['ArrowLeft', 'left'], ['ArrowRight', 'right'],
                 ['Home', 'home'], ['End', 'end'], ['PageUp', 'pgup'], ['PageDown', 'pgdn'], ['Insert', 'ins'],
                 ['Delete', 'del'], ['F1', 'f1'], ['F5', 'f5'], ['F10', 'f10']];
  for (const [key, name] of cases) {
    assert.equal(typeof keyNumbers[name], 'number', name);
    assert.equal(keyNumber(press(key, key)), keyNumbers[name], key);
  }
});

test("keys the program does not take stay the browser's", () => {
  const cases = [
    press('t', 'KeyT', { ctrlKey: true }),
    press('ArrowLeft', 'ArrowLeft', { altKey: true }),
    press('r', 'KeyR', { metaKey: true }),
    press('4', 'Numpad4', { ctrlKey: true }),
    press('F11', 'F11'),
    press('F12', 'F12'),
    press('Shift', 'ShiftLeft'),
    press('é', 'KeyE'),
    press('a', 'KeyA', { isComposing: true }),
    press('Unidentified', ''),
    press('toString', 'toString'),
    press('__proto__', '__proto__'),
  ];
  for (const event of cases) assert.equal(keyNumber(event), null, `${event.key} (${event.code})`);
});

test('F11 and Alt+Enter switch fullscreen', () => {
  assert.ok(isFullscreenKey(press('F11', 'F11')));
  assert.ok(isFullscreenKey(press('Enter', 'Enter', { altKey: true })));
  assert.ok(!isFullscreenKey(press('F11', 'F11', { ctrlKey: true })));
  assert.ok(!isFullscreenKey(press('Enter', 'Enter')));
});
