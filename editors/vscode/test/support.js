// Shared by the tests: loads the grammar with the libraries VS Code itself
// uses for highlighting, and tokenizes whole documents with it.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');

// The libraries come from `npm ci` in this folder; without them no test can
// say anything, so say what to do instead of failing on a require.
function installed(load, name) {
  try {
    return load(name);
  } catch (err) {
    if (err.code !== 'MODULE_NOT_FOUND') throw err;
    throw new Error(
      `the npm package "${name.split('/package.json')[0]}" is missing from ` +
      `${path.join(root, 'node_modules')}: run "npm ci" in ${root} (.ci/install-deps does it)`);
  }
}
const requireInstalled = (name) => installed(require, name);
const resolveInstalled = (name) => installed(require.resolve, name);

let grammarPromise;

function loadGrammar() {
  grammarPromise ??= (async () => {
    const oniguruma = requireInstalled('vscode-oniguruma');
    const textmate = requireInstalled('vscode-textmate');
    const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
    await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
    const registry = new textmate.Registry({
      onigLib: Promise.resolve({
        createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
        createOnigString: (text) => new oniguruma.OnigString(text),
      }),
      loadGrammar: async (scopeName) => {
        if (scopeName !== 'source.mod') return null;
        const file = path.join(root, 'syntaxes', 'mod.tmLanguage.json');
        return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
      },
    });
    const grammar = await registry.loadGrammar('source.mod');
    if (!grammar) throw new Error('the grammar source.mod did not load');
    return { grammar, INITIAL: textmate.INITIAL };
  })();
  return grammarPromise;
}

// Line ends as the checker counts them: CR LF, LF or CR.
function splitLines(text) {
  return text.split(/\r\n|\r|\n/);
}

// Every token of every line: { line, start, text, scopes }, where scopes are
// the token's scopes inside source.mod, outermost first. The rule stack goes
// from line to line, as in the editor, so comments span lines.
async function tokenize(text) {
  const { grammar, INITIAL } = await loadGrammar();
  const tokens = [];
  let stack = INITIAL;
  splitLines(text).forEach((lineText, line) => {
    const result = grammar.tokenizeLine(lineText, stack);
    for (const token of result.tokens) {
      const end = Math.min(token.endIndex, lineText.length);
      if (end <= token.startIndex) continue;
      tokens.push({
        line,
        start: token.startIndex,
        text: lineText.slice(token.startIndex, end),
        scopes: token.scopes.filter((scope) => scope !== 'source.mod'),
      });
    }
    stack = result.ruleStack;
  });
  return tokens;
}

module.exports = { root, requireInstalled, resolveInstalled, loadGrammar, splitLines, tokenize };
