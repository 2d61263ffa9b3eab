// The page's budgets, measured and printed (never a pass/fail test, as
// times depend on the machine):
//   size   all the page's files, gzip-compressed: at most 200 KB
//   ready  from the start of loading to the first result shown (Chromium)
//          or to the module's first answer (node): at most 300 ms
//   check  one check of a 1000-line program: at most 5 ms
//   node web/bench/budgets.mjs --page build/web --module build/web-wasm/src/wasm/parser_web.js
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { loadChecker } from "../src/checker.js";
import { launchChromium } from "../test/chromium.mjs";
import { argumentsOf } from "../test/common.mjs";
import { serve } from "../test/serve.mjs";
import { nameHeavy, typical } from "../test/sources.mjs";

const args = argumentsOf(["page", "module"]);
const LOADS = 7;
const CHECKS = 50;
const BUDGET = { sizeBytes: 200 * 1000, readyMs: 300, checkMs: 5 };
// Two programs of 1000 lines: one as students write them, and one with
// many long names (up to 300 characters), each looked up among hundreds.
const PROGRAMS = { typical: typical(1000), "many names": nameHeavy(1000, 7, "clean") };

const verdict = (ok) => (ok ? "met" : "NOT MET");
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(2)} ms`;

// ---- Size ------------------------------------------------------------------

let total = 0;
console.log(`page: ${args.page}`);
for (const file of readdirSync(args.page).sort()) {
  const bytes = readFileSync(path.join(args.page, file));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += gz;
  console.log(`size: ${file.padEnd(12)} ${String(bytes.length).padStart(8)} bytes, ${String(gz).padStart(7)} gzip-compressed`);
}
console.log(`size: all files  ${(total / 1000).toFixed(1)} KB gzip-compressed (budget ${BUDGET.sizeBytes / 1000} KB): ${verdict(total <= BUDGET.sizeBytes)}`);

// ---- Under node ------------------------------------------------------------

function timeChecks(check, program) {
  const times = [];
  for (let i = 0; i < CHECKS; i++) {
    const t = performance.now();
    check(program);
    times.push(performance.now() - t);
  }
  return times;
}

const linesOf = (program) => program.split("\n").length - 1;
const checkLine = (who, name, program, first, times) =>
  `${who}: check of ${linesOf(program)} lines (${name}, ${program.length} bytes): first ${ms(first)}, `
  + `median ${ms(median(times))} of ${CHECKS}, slowest ${ms(Math.max(...times))} `
  + `(budget ${BUDGET.checkMs} ms for the median): ${verdict(median(times) <= BUDGET.checkMs)}`;

const glue = path.resolve(args.module);
const readyTimes = [];
let nodeChecker;
for (let i = 0; i < LOADS; i++) {
  // Each load compiles the module afresh from its bytes, as a page load does.
  const started = performance.now();
  const wasmBinary = readFileSync(glue.replace(/\.js$/, ".wasm"));
  delete createRequire(import.meta.url).cache[glue];
  nodeChecker = await loadChecker(createRequire(import.meta.url)(glue), { wasmBinary });
  nodeChecker.check("MODULE M; BEGIN END M;");
  readyTimes.push(performance.now() - started);
}
const loads = (xs) => `first load ${ms(xs[0])}, median ${ms(median(xs))} of ${LOADS}, slowest ${ms(Math.max(...xs))}`;
const nodeName = `node ${process.versions.node}`;
console.log(`${nodeName}: ready (module compiled and first answer): ${loads(readyTimes)} `
            + `(budget ${BUDGET.readyMs} ms): ${verdict(Math.max(...readyTimes) <= BUDGET.readyMs)}`);
for (const [name, program] of Object.entries(PROGRAMS)) {
  const status = nodeChecker.check(program).status;
  if (!status.startsWith("Done")) throw new Error(`the ${name} program is not clean: ${status}`);
  const t = performance.now();
  nodeChecker.check(program);
  const first = performance.now() - t;
  console.log(checkLine(nodeName, name, program, first, timeChecks(nodeChecker.check, program)));
}

// ---- In Chromium -------------------------------------------------------------

const server = await serve(args.page);
const browser = await launchChromium();
const pageReady = [];
let page;
for (let i = 0; i < LOADS; i++) {
  // A new context each time: nothing cached from the load before.
  const context = await browser.newContext();
  page = await context.newPage();
  await page.goto(`${server.origin}/`);
  await page.waitForSelector("body[data-ready]");
  pageReady.push(await page.evaluate(() => window.parserPage.state.readyMs));
  if (i < LOADS - 1) await context.close();
}
const chromiumName = `chromium ${browser.version()}`;
console.log(`${chromiumName}: ready (navigation start to the first result shown): ${loads(pageReady)} `
            + `(budget ${BUDGET.readyMs} ms): ${verdict(Math.max(...pageReady) <= BUDGET.readyMs)}`);
for (const [name, program] of Object.entries(PROGRAMS)) {
  const [first, ...times] = await page.evaluate(([text, n]) => {
    const out = [];
    for (let i = 0; i <= n; i++) {
      const t = performance.now();
      window.parserPage.check(text);
      out.push(performance.now() - t);
    }
    return out;
  }, [program, CHECKS]);
  console.log(checkLine(chromiumName, name, program, first, times));
  // The page's whole round: the check, the marks and the status line.
  const rounds = [];
  for (let i = 0; i < 10; i++) {
    rounds.push(await page.evaluate((text) => {
      window.parserPage.setText(text);
      return window.parserPage.state.lastCheckMs;
    }, program));
  }
  console.log(`${chromiumName}: the page's round for it (check, marks, status line): median ${ms(median(rounds))} of ${rounds.length}`);
}
await browser.close();
await server.close();
