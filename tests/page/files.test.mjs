// The names pictures are saved under.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageModule } from './modules.mjs';

const { screenshotName } = await pageModule('files.js');

test("the Screenshot button's file is named as the window's F12 names it", () => {
  assert.equal(screenshotName(new Date(2026, 11, 23, 18, 4, 5)), 'vev-20261223-180405.png');
  assert.equal(screenshotName(new Date(2027, 0, 1, 0, 0, 0)), 'vev-20270101-000000.png');
});
