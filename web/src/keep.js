// Keeping the program: in the browser's local storage across reloads, and
// in a link that carries it, compressed, in the page's URL fragment. The
// fragment never reaches a server (browsers do not send it), so a link
// shares the program only with whoever it is sent to.
import LZString from "lz-string";

const STORAGE_KEY = "parser.program";
// The example the kept program was loaded from, edited or not.
const EXAMPLE_KEY = "parser.example";
const FRAGMENT_KEY = "program=";

// The longest link the page makes, in characters. Links pass through mail
// and chat, and some cut or refuse longer ones; 64,000 holds a program of
// about 16,000 lines as students write them (they compress about fourfold)
// and any 40,000 characters of ASCII text.
export const LINK_LIMIT = 64000;

// The browser's local storage, or null where the page may not use it (the
// property itself throws then).
export function browserStorage() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

// The work kept in `storage` (a Storage, or null): { text, example }, with
// `example` the name of the example the text was loaded from or null; null
// when nothing is kept. A browser that keeps nothing (storage off, or full)
// gives null and keeps nothing.
export function keptWork(storage) {
  try {
    const text = storage.getItem(STORAGE_KEY);
    return text === null ? null : { text, example: storage.getItem(EXAMPLE_KEY) };
  } catch {
    return null;
  }
}

export function keepWork(storage, { text, example = null }) {
  try {
    storage.setItem(STORAGE_KEY, text);
    if (example === null) storage.removeItem(EXAMPLE_KEY);
    else storage.setItem(EXAMPLE_KEY, example);
    return true;
  } catch {
    return false;
  }
}

// The link to `text` on the page at `pageUrl` (its fragment replaced), or
// null when that link would be longer than LINK_LIMIT.
export function linkFor(pageUrl, text) {
  const url = new URL(pageUrl);
  url.hash = FRAGMENT_KEY + LZString.compressToEncodedURIComponent(text);
  return url.href.length <= LINK_LIMIT ? url.href : null;
}

// The program a fragment ("#program=...") carries, or null for any other
// fragment and for one that does not decompress.
export function programOfFragment(hash) {
  const fragment = hash.replace(/^#/, "");
  if (!fragment.startsWith(FRAGMENT_KEY)) return null;
  return LZString.decompressFromEncodedURIComponent(fragment.slice(FRAGMENT_KEY.length)) || null;
}
