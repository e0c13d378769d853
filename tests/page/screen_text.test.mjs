// What Copy copies: lines with their trailing blanks trimmed.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageModule } from './modules.mjs';

const { copiedLines } = await pageModule('screen_text.js');

test('copied lines lose their trailing blanks and the blank lines after the last', () => {
  const cases = [
    ['| Menu   |   \n  two  blanks  \n\n   \n', '| Menu   |\n  two  blanks'],
    ['\u250c\u2500\u2510 r\u00e9sum\u00e9\u00a0 ', '\u250c\u2500\u2510 r\u00e9sum\u00e9'],
    ['first\n\nthird', 'first\n\nthird'],
    ['   \n  ', ''],
  ];
  for (const [text, copied] of cases) assert.equal(copiedLines(text), copied, JSON.stringify(text));
});
