// The page's address: a shared link's session and speed= after the #, the
// program's parameters before it. Pure: it reads only the strings given.
import { longestQuoted, longestValues } from './facts.js';

export class AddressError extends Error {}

// The fragment's parameters (location.hash): r=, a shared session, and
// speed=, which goes to the program as the query's speed= does (both at once
// are refused there as a parameter given twice). Null for those not given;
// an AddressError for any other name or one given twice.
export function readFragment(hash) {
  const found = new Map([['r', null], ['speed', null]]);
  for (const part of hash.replace(/^#/, '').split('&')) {
    if (!part) continue;
    const equals = part.indexOf('=');
    const name = equals < 0 ? part : part.slice(0, equals);
    const value = equals < 0 ? '' : part.slice(equals + 1);
    if (!found.has(name)) throw new AddressError('vev: the link\'s "' + name.slice(0, 40) + '" after the #: unknown ' +
                                                 'parameter (the page takes r and speed there)');
    if (found.get(name) !== null) throw new AddressError('vev: the link\'s ' + name + ': given more than once');
    found.set(name, value);
  }
  return { r: found.get('r'), speed: found.get('speed') };
}

// The program's parameters: the query (location.search), and the fragment's
// speed= after it, each cut short (see cutParameter).
export function programQuery(search, fragment) {
  const query = search.replace(/^\?/, '') + (fragment.speed !== null ? '&speed=' + fragment.speed : '');
  return query.split('&').map(cutParameter).join('&');
}

// A name or value longer than any the program takes is cut to a length it
// still refuses, with the same message: a value of the address reaches the
// program whole only if it could mean something there. An escape (%XX) is
// three characters of one, so three times one more than the longest is
// always still too long.
function cutParameter(part) {
  const equals = part.indexOf('=');
  const name = equals < 0 ? part : part.slice(0, equals);
  const cutName = name.slice(0, 3 * (longestQuoted + 1));
  if (equals < 0) return cutName;
  const value = part.slice(equals + 1);
  const known = decoded(name);
  if (known === 'keys') return cutName + '=' + value; // a script may be as long as the address
  const longest = Object.prototype.hasOwnProperty.call(longestValues, known) ? longestValues[known] : longestQuoted;
  return cutName + '=' + value.slice(0, 3 * (longest + 1));
}

function decoded(name) {
  try {
    return decodeURIComponent(name);
  } catch {
    return name; // a bad escape, which the program refuses
  }
}

// The speed= a shared link keeps: the fragment's, or else the query's.
export function sharedSpeed(search, fragment) {
  return fragment.speed !== null ? fragment.speed : new URLSearchParams(search).get('speed');
}

// The page's own names and the program's.
const FRAGMENT_NAMES = ['r', 'speed'];
const PROGRAM_NAMES = ['keys', 'clock', 'speed', 'mute', 'everypoll', 'idle'];

// The address's query and fragment (without their '?' and '#') without the
// parameters that `refusal`, the page's or the program's message, refused:
// the one it names (all of a bad one; for one given twice, all but the
// first, reading the query then the fragment), every unknown one, every one
// whose name has a bad escape, or keys= beside a shared session. Null when
// the message names none of them.
export function withoutRefused(search, hash, refusal) {
  const parts = [...split(search, '?', 'query'), ...split(hash, '#', 'fragment')];
  const named = /^vev: the link's ([a-z]+)(?: after the #)?: (.*)$/s.exec(refusal);
  let refused;
  if (refusal.startsWith('vev: the link holds both a recorded session and keys=')) {
    refused = (part) => part.where === 'query' && part.name === 'keys';
  } else if (named && named[1] === 'address') {
    refused = (part) => part.name === null;
  } else if (named && named[2].startsWith('given more than once')) {
    const first = parts.find((part) => part.name === named[1]);
    refused = (part) => part.name === named[1] && part !== first;
  } else if (named) {
    refused = (part) => part.name === named[1];
  } else if (/^vev: the link's "/.test(refusal)) {
    refused = (part) => !(part.where === 'query' ? PROGRAM_NAMES : FRAGMENT_NAMES).includes(part.name);
  } else {
    return null;
  }
  const kept = parts.filter((part) => part.text && !refused(part));
  if (kept.length === parts.filter((part) => part.text).length) return null;
  const join = (where) => kept.filter((part) => part.where === where).map((part) => part.text).join('&');
  return { search: join('query'), hash: join('fragment') };
}

function split(text, lead, where) {
  return (text.startsWith(lead) ? text.slice(1) : text).split('&').map((part) => {
    const equals = part.indexOf('=');
    let name;
    try {
      name = decodeURIComponent(equals < 0 ? part : part.slice(0, equals));
    } catch {
      name = null; // a bad escape
    }
    return { text: part, name, where };
  });
}
