// The page's own pieces under node: the highlighting of the language, the
// conversion of the checker's byte columns into editor offsets, and the
// program kept in storage and in a link.
//   node web/test/units-test.mjs
import assert from "node:assert/strict";
import test from "node:test";
import { StringStream } from "@codemirror/language";
import { Text } from "@codemirror/state";
import { languageSupport } from "../src/language.js";
import { byteColumnToIndex, spanOf, spanToRange } from "../src/positions.js";
import { keepWork, keptWork, LINK_LIMIT, linkFor, programOfFragment } from "../src/keep.js";
import { asciiNoise, typical } from "./sources.mjs";

// The tokens of `lines` as [text, style] pairs, line by line, the state
// carried from line to line as the editor does.
function tokens(lines) {
  const parser = languageSupport.streamParser;
  const state = parser.startState(2);
  return lines.map((line) => {
    const stream = new StringStream(line, 2, 2);
    const out = [];
    while (!stream.eol()) {
      const style = parser.token(stream, state);
      if (style !== null) out.push([stream.current(), style]);
      stream.start = stream.pos;
    }
    return out;
  });
}

test("keywords in any letter case, names, numbers, operators", () => {
  assert.deepEqual(tokens(["module M; Var x; begin x := $fF + 12AB # 3 END m;"]), [[
    ["module", "keyword"], ["M", "variableName"], [";", "operator"],
    ["Var", "keyword"], ["x", "variableName"], [";", "operator"],
    ["begin", "keyword"], ["x", "variableName"], [":=", "operator"],
    ["$fF", "number"], ["+", "operator"], ["12", "number"], ["AB", "variableName"],
    ["#", "operator"], ["3", "number"], ["END", "keyword"], ["m", "variableName"], [";", "operator"],
  ]]);
});

test("a comment spans lines and ends at its first closing; others are invalid", () => {
  assert.deepEqual(tokens(["x (* one", "two (* still", "end *) y *)", "\"s\" $"]), [
    [["x", "variableName"], ["(* one", "comment"]],
    [["two (* still", "comment"]],
    [["end *)", "comment"], ["y", "variableName"], ["*", "operator"], [")", "operator"]],
    [["\"", "invalid"], ["s", "variableName"], ["\"", "invalid"], ["$", "invalid"]],
  ]);
});

test("byte columns become editor offsets, also after characters of several bytes", () => {
  const cases = [
    // line text, byte column, offset, offset rounded up
    ["abc", 1, 0, 0],
    ["abc", 3, 2, 2],
    ["abc", 9, 3, 3],             // past the end
    ["(* ü *) y", 10, 8, 8],      // ü takes two bytes, one unit
    ["ü", 2, 0, 1],               // inside ü
    ["x 😀 y", 8, 5, 5],          // 😀: four bytes, two units
    ["x 😀 y", 4, 2, 4],
  ];
  for (const [line, column, offset, up] of cases) {
    assert.equal(byteColumnToIndex(line, column), offset, `${line} @ ${column}`);
    assert.equal(byteColumnToIndex(line, column, true), up, `${line} @ ${column}, rounded up`);
  }
});

test("a span covers its token; one over a lone byte covers that character", () => {
  const doc = Text.of(["MODULE M;", "  x := ü + y"]);
  const range = (line, column, endColumn) => spanToRange(doc, spanOf({ line, column, endLine: line, endColumn }));
  // "y": byte column 13 of line 2 (which starts at offset 10), after the
  // two-byte ü; its offset in the line is 11.
  assert.deepEqual(range(2, 13, 14), { from: 10 + 11, to: 10 + 12 });
  // The first byte of ü alone, as Error 0 names it.
  assert.deepEqual(range(2, 8, 9), { from: 10 + 7, to: 10 + 8 });
  // The end of the source, past the last line: an empty range at the end.
  assert.deepEqual(range(3, 1, 1), { from: doc.length, to: doc.length });
  assert.equal(spanOf({ line: null, column: null, endLine: null, endColumn: null }), null);
});

const PAGE = "http://127.0.0.1:8000/index.html";

test("a link carries the program in its fragment and gives it back unchanged", () => {
  const programs = {
    "non-ASCII and CR LF": "MODULE M; (* ü, 😀 *)\r\nBEGIN\r\nEND M;\r\n",
    // The longest programs a link holds, as the README states them.
    "16000 typical lines": typical(16000),
    "40000 random ASCII characters": asciiNoise(40000),
  };
  for (const [name, text] of Object.entries(programs)) {
    const link = linkFor(`${PAGE}#old`, text);
    assert.ok(link !== null && link.length <= LINK_LIMIT, `${name}: ${link?.length}`);
    const url = new URL(link);
    assert.equal(url.href.slice(0, url.href.length - url.hash.length), PAGE, name);
    assert.equal(programOfFragment(url.hash), text, name);
  }
  // One that does not fit makes no link.
  assert.equal(linkFor(PAGE, asciiNoise(50000)), null);
});

test("a fragment that holds no program gives none", () => {
  for (const hash of ["", "#", "#line=3", "#program=", "#program=%%%"]) {
    assert.equal(programOfFragment(hash), null, hash);
  }
});

test("the kept work is the program with the example it was loaded from; a browser that keeps nothing does not stop the page", () => {
  const kept = new Map();
  const storage = {
    getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, v), removeItem: (k) => kept.delete(k),
  };
  assert.equal(keptWork(storage), null);
  assert.equal(keepWork(storage, { text: "MODULE M; (* edited *)", example: "clean" }), true);
  assert.deepEqual(keptWork(storage), { text: "MODULE M; (* edited *)", example: "clean" });
  // A program of the student's own forgets the example.
  assert.equal(keepWork(storage, { text: "MODULE M;" }), true);
  assert.deepEqual(keptWork(storage), { text: "MODULE M;", example: null });
  const refusing = { getItem: () => { throw new Error("denied"); }, setItem: () => { throw new Error("full"); } };
  assert.equal(keepWork(refusing, { text: "x" }), false);
  assert.equal(keptWork(refusing), null);
  // No storage at all (the page may not use it).
  assert.equal(keepWork(null, { text: "x" }), false);
  assert.equal(keptWork(null), null);
});
