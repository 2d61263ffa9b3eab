// The TextMate grammar, run through vscode-textmate and vscode-oniguruma as
// VS Code runs it: a table of sources with the scopes each token must get,
// then the example programs and generated sources, whose tokens must be the
// ones the checker's scanner reads.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { root, splitLines, tokenize } = require('./support');

// The tokens that carry a scope (blanks outside comments carry none), as
// [text, scopes] pairs, the scopes inside source.mod joined by blanks.
async function scoped(source) {
  return (await tokenize(source))
    .filter((t) => t.scopes.length > 0)
    .map((t) => [t.text, t.scopes.join(' ')]);
}

const KW = 'keyword.control.mod';
const BLOCK = 'keyword.control.block.mod';
const DECL = 'keyword.other.declaration.mod';
const NAME = 'variable.other.mod';
const DEC = 'constant.numeric.decimal.mod';
const HEX = 'constant.numeric.hex.mod';
const CMP = 'keyword.operator.comparison.mod';
const ARITH = 'keyword.operator.arithmetic.mod';
const SEMI = 'punctuation.terminator.mod';
const OPEN = 'comment.block.mod punctuation.definition.comment.begin.mod';
const CLOSE = 'comment.block.mod punctuation.definition.comment.end.mod';
const COMMENT = 'comment.block.mod';
const BAD = 'invalid.illegal.character.mod';

const cases = [
  ['keywords in any letter case', 'bEgIn While wHILE do End', [
    ['bEgIn', BLOCK], ['While', KW], ['wHILE', KW], ['do', KW], ['End', BLOCK]]],
  ['every keyword', 'CONST VAR PROCEDURE MODULE WRITE IF THEN ELSEIF ELSE', [
    ['CONST', DECL], ['VAR', DECL], ['PROCEDURE', DECL], ['MODULE', DECL],
    ['WRITE', 'keyword.other.write.mod'], ['IF', KW], ['THEN', KW], ['ELSEIF', KW], ['ELSE', KW]]],
  ['ELSE IF written apart is two keywords, ELSEIF one', 'ELSE IF elseif', [
    ['ELSE', KW], ['IF', KW], ['elseif', KW]]],
  ['a keyword inside a longer name is the name', 'BEGINX xBEGIN END_ IF1 _DO', [
    ['BEGINX', NAME], ['xBEGIN', NAME], ['END_', NAME], ['IF1', NAME], ['_DO', NAME]]],
  ['the names after MODULE and PROCEDURE', 'module Shapes; PROCEDURE area; PROCEDURE BEGIN', [
    ['module', DECL], ['Shapes', 'entity.name.type.module.mod'], [';', SEMI],
    ['PROCEDURE', DECL], ['area', 'entity.name.function.mod'], [';', SEMI],
    ['PROCEDURE', DECL], ['BEGIN', BLOCK]]],
  ['a comment over two lines', 'x (* one\r\n two *) y', [
    ['x', NAME], ['(*', OPEN], [' one', COMMENT], [' two ', COMMENT], ['*)', CLOSE], ['y', NAME]]],
  ['comments do not nest: the first *) closes', '(* (* *) x *)', [
    ['(*', OPEN], [' (* ', COMMENT], ['*)', CLOSE], ['x', NAME], ['*', ARITH],
    [')', 'punctuation.section.parens.end.mod']]],
  ['(*) opens a comment that only a later *) closes', '(*) a *) b', [
    ['(*', OPEN], [') a ', COMMENT], ['*)', CLOSE], ['b', NAME]]],
  ['(**) is an empty comment', '(**)a', [['(*', OPEN], ['*)', CLOSE], ['a', NAME]]],
  ['an unclosed comment takes the rest', '(* open\nBEGIN\rEND', [
    ['(*', OPEN], [' open', COMMENT], ['BEGIN', COMMENT], ['END', COMMENT]]],
  ['( * is a parenthesis and a times', '( *', [
    ['(', 'punctuation.section.parens.begin.mod'], ['*', ARITH]]],
  ['hexadecimal numbers', '$FF $ff $0 $7fffFFFF', [
    ['$FF', HEX], ['$ff', HEX], ['$0', HEX], ['$7fffFFFF', HEX]]],
  ['a number ends where a name begins', '12AB $1G 1.5 007', [
    ['12', DEC], ['AB', NAME], ['$1', HEX], ['G', NAME],
    ['1', DEC], ['.', 'punctuation.separator.period.mod'], ['5', DEC], ['007', DEC]]],
  ['a keyword right after a number is a keyword', '12BEGIN', [['12', DEC], ['BEGIN', BLOCK]]],
  ['a $ with no digit after it', '$ $G', [
    ['$', 'invalid.illegal.number.mod'], ['$', 'invalid.illegal.number.mod'], ['G', NAME]]],
  ['operators', 'x:=a+b-c*d/e', [
    ['x', NAME], [':=', 'keyword.operator.assignment.mod'], ['a', NAME], ['+', ARITH],
    ['b', NAME], ['-', ARITH], ['c', NAME], ['*', ARITH], ['d', NAME], ['/', ARITH], ['e', NAME]]],
  ['relations; <> is two of them', 'a<=b>=c#d=e<>f', [
    ['a', NAME], ['<=', CMP], ['b', NAME], ['>=', CMP], ['c', NAME], ['#', CMP],
    ['d', NAME], ['=', CMP], ['e', NAME], ['<', CMP], ['>', CMP], ['f', NAME]]],
  ['a lone colon is no operator', 'a : = b', [
    ['a', NAME], [':', 'invalid.illegal.operator.mod'], ['=', CMP], ['b', NAME]]],
  ['characters outside the language', '"s\' ? ! @ { [ % é', [
    ['"', BAD], ['s', NAME], ["'", BAD], ['?', BAD], ['!', BAD], ['@', BAD], ['{', BAD],
    ['[', BAD], ['%', BAD], ['é', BAD]]],
  ['anything goes inside a comment', '(* "é" ? $ : *)', [
    ['(*', OPEN], [' "é" ? $ : ', COMMENT], ['*)', CLOSE]]],
];

test('each token gets its scopes', async (t) => {
  for (const [name, source, expected] of cases) {
    await t.test(name, async () => {
      assert.deepEqual(await scoped(source), expected);
    });
  }
});

// The checker's scanner, as far as highlighting is concerned: the kind of
// each token and where it starts and ends. Blanks are every character up to
// code 32; comments do not nest; a number stops at the first character that
// cannot continue it.
const KEYWORDS = new Set(['BEGIN', 'CONST', 'DO', 'ELSE', 'ELSEIF', 'END', 'IF', 'MODULE',
  'PROCEDURE', 'THEN', 'VAR', 'WHILE', 'WRITE']);
const isDigit = (c) => c >= '0' && c <= '9';
const isHex = (c) => isDigit(c) || /^[A-Fa-f]$/.test(c);
const isNameChar = (c) => isDigit(c) || /^[A-Za-z_]$/.test(c);

function scan(text) {
  const tokens = [];
  let i = 0;
  const take = (kind, end) => { tokens.push({ kind, from: i, to: end }); i = end; };
  while (i < text.length) {
    const c = text[i];
    let j = i + 1;
    if (c <= ' ') { i = j; continue; }
    if (text.startsWith('(*', i)) {
      const close = text.indexOf('*)', i + 2);
      take('comment', close < 0 ? text.length : close + 2);
    } else if (c === '$') {
      while (j < text.length && isHex(text[j])) j++;
      take(j > i + 1 ? 'number' : 'invalid', j);
    } else if (isDigit(c)) {
      while (j < text.length && isDigit(text[j])) j++;
      take('number', j);
    } else if (isNameChar(c)) {
      while (j < text.length && isNameChar(text[j])) j++;
      take(KEYWORDS.has(text.slice(i, j).toUpperCase()) ? 'keyword' : 'name', j);
    } else if (':<>'.includes(c)) {
      if (text[j] === '=') j++;
      take(c === ':' && j === i + 1 ? 'invalid' : 'operator', j);
    } else if ('#*+-/='.includes(c)) {
      take('operator', j);
    } else if (';,.()'.includes(c)) {
      take('punctuation', j);
    } else {
      take('invalid', i + String.fromCodePoint(text.codePointAt(i)).length);
    }
  }
  return tokens;
}

// The scanner's tokens cut at line ends into [line, start, text, kind], as
// the editor shows them; line ends as the checker counts them.
function scannerPieces(text) {
  const lineStarts = [0];
  for (const m of text.matchAll(/\r\n|\r|\n/g)) lineStarts.push(m.index + m[0].length);
  const lines = splitLines(text);
  const pieces = [];
  for (const { kind, from, to } of scan(text)) {
    lines.forEach((lineText, line) => {
      const start = Math.max(from - lineStarts[line], 0);
      const end = Math.min(to - lineStarts[line], lineText.length);
      if (start < end) pieces.push([line, start, lineText.slice(start, end), kind]);
    });
  }
  return pieces;
}

const KIND_OF_SCOPE = [
  ['comment.', 'comment'],
  ['invalid.', 'invalid'],
  ['keyword.operator.', 'operator'],
  ['keyword.', 'keyword'],
  ['constant.numeric.', 'number'],
  ['variable.', 'name'],
  ['entity.name.', 'name'],
  ['punctuation.', 'punctuation'],
];

function kindOf(scopes) {
  const first = scopes[0];
  const entry = KIND_OF_SCOPE.find(([prefix]) => first.startsWith(prefix));
  return entry ? entry[1] : `unknown scope ${first}`;
}

// The grammar's tokens in the same form; the begin, text and end of a
// comment on one line are one piece, as are comments that touch.
async function grammarPieces(text) {
  const pieces = [];
  for (const t of await tokenize(text)) {
    if (t.scopes.length === 0) {
      assert.match(t.text, /^[\x00-\x20]*$/, `unscoped text ${JSON.stringify(t.text)}`);
      continue;
    }
    const kind = kindOf(t.scopes);
    const last = pieces[pieces.length - 1];
    if (kind === 'comment' && last && last[3] === 'comment' && last[0] === t.line &&
        last[1] + last[2].length === t.start) {
      last[2] += t.text;
    } else {
      pieces.push([t.line, t.start, t.text, kind]);
    }
  }
  return pieces;
}

function mergeTouchingComments(pieces) {
  const merged = [];
  for (const p of pieces) {
    const last = merged[merged.length - 1];
    if (p[3] === 'comment' && last && last[3] === 'comment' && last[0] === p[0] &&
        last[1] + last[2].length === p[1]) {
      last[2] += p[2];
    } else {
      merged.push([...p]);
    }
  }
  return merged;
}

async function assertSameTokens(text, label) {
  const expected = mergeTouchingComments(scannerPieces(text));
  assert.deepEqual(await grammarPieces(text), expected, label);
}

test('the example programs are highlighted token by token as the checker reads them', async (t) => {
  const dir = path.join(root, '..', '..', 'examples');
  const files = fs.readdirSync(dir).filter((f) => f.endsWith('.mod')).sort();
  assert.ok(files.length >= 5, `only ${files.length} example programs in ${dir}`);
  for (const file of files) {
    await t.test(file, async () => {
      const text = fs.readFileSync(path.join(dir, file), 'latin1');
      await assertSameTokens(text, file);
    });
  }
});

// Sources pieced together at random from the fragments where highlighting
// and scanning could part: keywords in mixed case, names that hold or touch
// keywords, numbers that run into names, comment brackets, line ends.
function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let x = state;
    x = Math.imul(x ^ (x >>> 15), x | 1);
    x ^= x + Math.imul(x ^ (x >>> 7), x | 61);
    return ((x ^ (x >>> 14)) >>> 0) / 4294967296;
  };
  const pick = (list) => list[Math.floor(next() * list.length)];
  const mixCase = (word) => [...word].map((c) => (next() < 0.5 ? c.toLowerCase() : c)).join('');
  const fragments = [
    () => mixCase(pick([...KEYWORDS])), () => pick(['x', 'Ab_1', '_', 'ELSEIFX', 'IFF', 'e']),
    () => pick(['0', '12', '007', '2147483648']), () => pick(['$', '$FF', '$a', '$1G', '$']),
    () => pick([':=', ':', '=', '<', '<=', '>', '>=', '#', '+', '-', '*', '/']),
    () => pick([';', ',', '.', '(', ')']), () => pick(['(*', '*)', '(*)', '(**)', '**)']),
    () => pick([' ', ' ', '\t', '\n', '\r\n', '\r', '\x01']), () => pick(['"', "'", '?', 'é', '{', '€']),
  ];
  return () => Array.from({ length: 1 + Math.floor(next() * 40) }, () => pick(fragments)()).join('');
}

test('generated sources are highlighted token by token as the checker reads them', async () => {
  const source = generator(20261224);
  for (let n = 0; n < 400; n++) {
    const text = source();
    await assertSameTokens(text, `generated source ${n}: ${JSON.stringify(text)}`);
  }
});

// VS Code takes a file for the language by its extension, or by its first
// line, which it matches with a JavaScript regular expression (no flags).
test('a file is taken for the language by .mod or a first line that opens a module', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
  const [language] = manifest.contributes.languages;
  assert.deepEqual(language.extensions, ['.mod']);
  assert.deepEqual(manifest.contributes.grammars.map((g) => [g.language, g.scopeName]),
    [[language.id, 'source.mod']]);
  const firstLine = new RegExp(language.firstLine);
  const lines = [
    ['MODULE Shapes;', true], ['  module m;', true], ['\tMoDuLe', true],
    ['(* Shapes *) MODULE Shapes;', true], ['(* a *)(* b *)MODULE m', true],
    ['MODULES', false], ['MODULE_1;', false], ['x MODULE m;', false],
    ['(* MODULE m; *)', false], ['(*) MODULE m; *)', false], ['(* unclosed MODULE', false],
  ];
  for (const [line, expected] of lines) {
    assert.equal(firstLine.test(line), expected, JSON.stringify(line));
  }
});
