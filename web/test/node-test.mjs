// The WebAssembly module under node: the examples give their expected
// output, the portable key search answers as the vector one does, and the
// nesting limit holds for every construct with the "Stack-Überlauf" report
// beyond it.
//   node web/test/node-test.mjs --module <parser_web.js>
//        --portable <parser_web_portable.js> --examples <dir>
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import test from "node:test";
import {
  argumentsOf, deepestAccepted, loadNodeChecker, maskAddress, readExamples, reportAddress,
  STACK_OVERFLOW,
} from "./common.mjs";
import { NESTINGS, nameHeavy } from "./sources.mjs";
import { byteColumnToIndex, spanOf } from "../src/positions.js";

const args = argumentsOf(["module", "portable", "examples"]);
const checker = await loadNodeChecker(args.module);
const portable = await loadNodeChecker(args.portable);
const examples = readExamples(args.examples);
const REPEATS = 100;

test("every example gives its expected console output", () => {
  assert.ok(examples.length > 0, "no examples found");
  for (const { name, text, expected } of examples) {
    const answer = checker.check(text);
    assert.equal(maskAddress(answer.console), maskAddress(expected), name);
    assert.equal(answer.status, answer.console.replaceAll("\r", ""), name);
    const address = reportAddress(answer.console);
    if (address !== null) assert.equal(address, "00000000", `${name}: the report's address`);
  }
});

test("the result is the JSON form's, its findings those of the console lines", () => {
  for (const { name, text } of examples) {
    const { console: out, result } = checker.check(text);
    assert.equal(result.version, 2, name);
    const lines = out.split(/\r?\n/).filter(Boolean);
    for (const finding of result.findings.filter((f) => f.consoleLine != null)) {
      assert.ok(lines.includes(`${finding.consoleLine}: ${finding.message}`), `${name}: ${finding.message}`);
    }
    // Every finding of these examples has a token at fault, the failure's
    // literal included.
    for (const finding of result.findings) assert.ok(spanOf(finding), `${name}: ${finding.code} has a place`);
  }
});

// The UTF-16 offsets that the glue adds to each place, against the line and
// byte column of the same place counted here.
test("each place carries its UTF-16 offsets into the text", () => {
  const sources = [
    ...examples.map((e) => e.text),
    "MODULE m;\r\nVAR größe;\r\nBEGIN\r\n  größe := 1\r\nEND m;\r\n",
    "MODULE m;\rBEGIN\r  x := 1 (* 😀 *)\rEND m;\r",
    "MODULE m;\nVAR a;\nBEGIN\n  a = 1\nEND m;\n",
  ];
  for (const text of sources) {
    const starts = [0];
    for (const m of text.matchAll(/\r\n|\r|\n/g)) starts.push(m.index + m[0].length);
    const offset = (line, column, roundUp) => {
      if (line > starts.length) return text.length;
      const from = starts[line - 1];
      const end = line < starts.length ? starts[line] : text.length;
      const content = text.slice(from, end).replace(/\r?\n$|\r$/, "");
      return from + byteColumnToIndex(content, column, roundUp);
    };
    const places = [];
    for (const f of checker.check(text).result.findings) {
      places.push(f);
      for (const h of f.hints) places.push(h.related, h.fix);
    }
    for (const p of places.filter(spanOf)) {
      const from = offset(p.line, p.column, false);
      assert.equal(p.from16, from, `${text}: ${p.line}:${p.column}`);
      assert.equal(p.to16, Math.max(from, offset(p.endLine, p.endColumn, true)), `${text}: end`);
    }
  }
});

// The vector compares of a module's code, as binaryen (emscripten's own
// tool) disassembles it.
function vectorCompares(glue) {
  const wasm = path.resolve(glue).replace(/\.js$/, ".wasm");
  let text;
  try {
    text = execFileSync("wasm-dis", [wasm], { encoding: "utf8", maxBuffer: 1 << 28 });
  } catch (error) {
    throw new Error(`wasm-dis (binaryen, which emscripten installs) could not read ${wasm}: ${error.message}`);
  }
  return (text.match(/i8x16\.(eq|bitmask)/g) ?? []).length;
}

test("the vector build compares keys with WebAssembly vector instructions, the portable one does not", () => {
  assert.ok(vectorCompares(args.module) > 0, "no i8x16 compares in the vector build");
  assert.equal(vectorCompares(args.portable), 0, "i8x16 compares in the portable build");
});

test("the portable key search finds what the vector search finds", () => {
  const sources = examples.map((e) => [e.name, e.text]);
  const endings = { clean: /^Done/, unknown: /Error 4/, procedure: /Error 5/, constant: /Error 8/ };
  for (const seed of [1, 2, 3]) {
    for (const [ending, outcome] of Object.entries(endings)) {
      const text = nameHeavy(3000, seed, ending);
      // The name-heavy programs end as they were built to: the comparison
      // below is of real lookups, not of early errors.
      assert.match(checker.check(text).status, outcome, `seed ${seed}, ${ending}`);
      sources.push([`names ${seed} ${ending}`, text]);
    }
  }
  for (const [name, text] of sources) {
    assert.deepEqual(portable.check(text), checker.check(text), name);
  }
});

test("each construct nests to the limit, and one level more is a stack overflow", () => {
  const limit = checker.nesting;
  assert.ok(limit >= 1000, `the limit ${limit} is too low to be of use`);
  for (const [kind, source] of Object.entries(NESTINGS)) {
    const deepest = deepestAccepted(checker.check, source, limit + 10);
    // Every procedure, statement and expression counts one level, every
    // parenthesis opening an expression: each source's levels of its
    // construct, then the innermost statement (`x := 1` or `x := (…)`) and
    // its expression.
    assert.equal(deepest + 2, limit, `${kind}: nests ${deepest} deep, limit ${limit}`);
    // Many times over, so that the engine's optimised code, whose frames
    // may be larger, runs it too.
    const text = source(deepest);
    for (let i = 0; i < REPEATS; i++) {
      assert.match(checker.check(text).status, /^Done, no syntax errors detected/, `${kind}, check ${i}`);
    }
    assert.equal(checker.check(source(deepest + 1)).console, STACK_OVERFLOW, kind);
  }
});

test("a source nested 100 times deeper than the limit is a stack overflow, and the next check works", () => {
  const clean = examples.find((e) => e.name === "clean");
  for (const [kind, source] of Object.entries(NESTINGS)) {
    const deep = checker.check(source(100 * checker.nesting));
    assert.equal(deep.console, STACK_OVERFLOW, kind);
    // Beside the report's exact words, the finding says in plain English what happened.
    const finding = deep.result.findings.at(-1);
    assert.equal(finding.message, "Stack overflow", kind);
    assert.match(finding.hints[0]?.text ?? "", /more deeply than the checker can follow/, kind);
    assert.equal(checker.check(clean.text).console, clean.expected, `${kind}: the next check`);
  }
});

test("checks one after another leave the module's memory as it was", () => {
  // Half a megabyte of source a check: were the source or the answer kept,
  // the memory would have to grow many times over.
  const text = nameHeavy(3000, 4, "unknown");
  for (let i = 0; i < 5; i++) checker.check(text);
  const before = checker.memoryBytes();
  for (let i = 0; i < 200; i++) checker.check(text);
  assert.equal(checker.memoryBytes(), before);
});
