// The page's address: what goes to the program and what the page keeps.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageModule } from './modules.mjs';

const { AddressError, programQuery, readFragment, sharedSpeed } = await pageModule('address.js');

test('the fragment holds r= and speed=, each at most once', () => {
  const cases = [
    ['', { r: null, speed: null }],
    ['#', { r: null, speed: null }],
    ['#r=1.0.AwA', { r: '1.0.AwA', speed: null }],
    ['#speed=5&r=1.0.AwA', { r: '1.0.AwA', speed: '5' }],
    ['#r=1.0.AwA&&speed=', { r: '1.0.AwA', speed: '' }],
    ['#r', { r: '', speed: null }],
  ];
  for (const [hash, found] of cases) assert.deepEqual(readFragment(hash), found, hash);
});

test('any other name, or one given twice, is refused with its name', () => {
  const cases = [
    ['#keys=3', /"keys" after the #: unknown parameter/],
    ['#r=1&r=2', /the link's r: given more than once/],
    ['#speed=1&speed=1', /the link's speed: given more than once/],
    // Names an object has of itself are names like any other.
    ['#__proto__=1', /"__proto__" after the #: unknown parameter/],
    ['#constructor=1', /"constructor" after the #: unknown parameter/],
    ['#toString', /"toString" after the #: unknown parameter/],
    ['#hasOwnProperty=r', /"hasOwnProperty" after the #: unknown parameter/],
    ['#' + 'x'.repeat(5000) + '=1', new RegExp('"' + 'x'.repeat(40) + '" after')],
  ];
  for (const [hash, message] of cases) assert.throws(() => readFragment(hash), (error) =>
    error instanceof AddressError && message.test(error.message), hash.slice(0, 40));
});

test("the fragment's speed= goes to the program after the query, and is the one a link keeps", () => {
  const fragment = readFragment('#r=1.0.AwA&speed=250');
  assert.equal(programQuery('?clock=12:00:00.00', fragment), '?clock=12:00:00.00&speed=250');
  assert.equal(programQuery('', readFragment('#r=x')), '');
  assert.equal(sharedSpeed('?speed=9', fragment), '250');
  assert.equal(sharedSpeed('?speed=9', readFragment('')), '9');
  assert.equal(sharedSpeed('', readFragment('')), null);
});
