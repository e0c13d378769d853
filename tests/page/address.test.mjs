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
  assert.equal(programQuery('?clock=12:00:00.00', fragment), 'clock=12:00:00.00&speed=250');
  assert.equal(programQuery('', readFragment('#r=x')), '');
  assert.equal(sharedSpeed('?speed=9', fragment), '250');
  assert.equal(sharedSpeed('?speed=9', readFragment('')), '9');
  assert.equal(sharedSpeed('', readFragment('')), null);
});

test('a value longer than any the program takes reaches it cut, still too long to mean anything', () => {
  const none = readFragment('');
  const cases = [
    // Whatever takes a meaning passes whole.
    ['?keys=' + '1'.repeat(100000) + '&clock=12:00:00.00', 'keys=' + '1'.repeat(100000) + '&clock=12:00:00.00'],
    ['?speed=%32%35%30&mute=1&x', 'speed=%32%35%30&mute=1&x'],
    ['?speed=' + '1'.repeat(96), 'speed=' + '1'.repeat(96)],
    // Longer: cut to three characters for each the program takes, and one more.
    ['?speed=' + '1'.repeat(1310000), 'speed=' + '1'.repeat(99)],
    ['?sp%65ed=' + '1'.repeat(1000), 'sp%65ed=' + '1'.repeat(99)],
    ['?clock=' + '9'.repeat(500), 'clock=' + '9'.repeat(36)],
    ['?mute=' + '1'.repeat(500), 'mute=111111'],
    ['?' + 'n'.repeat(5000) + '=' + 'v'.repeat(5000), 'n'.repeat(123) + '=' + 'v'.repeat(123)],
    ['?%zz' + 'n'.repeat(5000), '%zz' + 'n'.repeat(120)],
  ];
  for (const [search, query] of cases) assert.equal(programQuery(search, none), query, search.slice(0, 30));
  assert.equal(programQuery('', readFragment('#speed=' + '5'.repeat(5000))), '&speed=' + '5'.repeat(99));
});

test('a refused parameter can be left out, and only it', async () => {
  const { withoutRefused } = await pageModule('address.js');
  const cases = [
    ['?clock=25:00', '', 'vev: the link\'s clock: expected HH:MM:SS.CC (hours 00-23, minutes and seconds 00-59, ' +
     'hundredths 00-99), got "25:00"', { search: '', hash: '' }],
    ['?keys=3{enter}&clock=25:00&mute=1', '', 'vev: the link\'s clock: expected HH:MM:SS.CC',
     { search: 'keys=3{enter}&mute=1', hash: '' }],
    ['?keys={nope}&speed=5', '', 'vev: the link\'s keys: character 1: unknown name "{nope}"', { search: 'speed=5', hash: '' }],
    ['?colour=red&speed=5&size=2', '', 'vev: the link\'s "colour": unknown parameter (the page takes keys, clock, ' +
     'speed, mute, everypoll and idle)', { search: 'speed=5', hash: '' }],
    ['?speed=5', '#r=1.x.y&speed=5', 'vev: the link\'s speed: given more than once',
     { search: 'speed=5', hash: 'r=1.x.y' }],
    ['?keys=3', '#r=1.x.y', 'vev: the link holds both a recorded session and keys=; it may hold one or the other',
     { search: '', hash: 'r=1.x.y' }],
    ['', '#r=1.x.y&keys=3', 'vev: the link\'s "keys" after the #: unknown parameter (the page takes r and speed there)',
     { search: '', hash: 'r=1.x.y' }],
    ['?%zz=1&mute=1', '', 'vev: the link\'s address: a \'%\' that is not followed by two hex digits',
     { search: 'mute=1', hash: '' }],
    ['?speed=%zz', '', 'vev: the link\'s speed: a \'%\' that is not followed by two hex digits', { search: '', hash: '' }],
  ];
  for (const [search, hash, refusal, rest] of cases) assert.deepEqual(withoutRefused(search, hash, refusal), rest, refusal);
  assert.equal(withoutRefused('?speed=5', '', 'something else entirely'), null);
});
