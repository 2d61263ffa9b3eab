// How deep each construct can nest before the JavaScript engine's stack
// ends the WebAssembly recursion (a RangeError), under node and in Chromium,
// each with its default stack. Two figures for each: the first check of a
// fresh engine (a new node process, a new browser context), run by the
// engine's first, quick code, and a check after many others, once the
// engine has optimised the hot functions (whose frames may be larger: a
// procedure level takes more stack then). The browser build's nesting limit
// is chosen well below the smallest of these. Needs a module built with a
// limit far above them:
//   emcmake cmake -S . -B build/web-deep -DPARSER_WASM_NESTING=100000000
//   cmake --build build/web-deep --target parser_web
//   node web/bench/stack-depth.mjs --module build/web-deep/src/wasm/parser_web.js
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { argumentsOf, loadNodeChecker } from "../test/common.mjs";
import { launchChromium } from "../test/chromium.mjs";
import { NESTINGS } from "../test/sources.mjs";

const args = argumentsOf(["module"]);
const glue = path.resolve(args.module);
const wasmFile = glue.replace(/\.js$/, ".wasm");
const here = path.dirname(fileURLToPath(import.meta.url));
const imports = {
  common: pathToFileURL(path.join(here, "../test/common.mjs")).href,
  sources: pathToFileURL(path.join(here, "../test/sources.mjs")).href,
};
const WARM_UP_CHECKS = 200;
const WARM_UP_DEPTH = 2000;

// The deepest depth at which `holds(depth)` (async) is true.
async function deepestHeld(holds) {
  let low = 1;
  let high = 1 << 16;
  while (high - low > 1) {
    const mid = Math.floor((low + high) / 2);
    if (await holds(mid)) low = mid;
    else high = mid;
  }
  return low;
}

// Checks `text` with the module `m`: false for a RangeError.
function holds(m, text) {
  const size = m.lengthBytesUTF8(text);
  const p = m._malloc(size + 1);
  const sp = m.stackSave();
  m.stringToUTF8(text, p, size + 1);
  try {
    m._parser_check(p, size);
    return true;
  } catch (e) {
    if (e instanceof RangeError) return false;
    throw e;
  } finally {
    m.stackRestore(sp);
    m._free(p);
  }
}

// One first check in a new node process.
function coldInNode(kind, depth) {
  const script = `
    const { NESTINGS } = await import(${JSON.stringify(imports.sources)});
    const { createRequire } = await import("node:module");
    const { readFileSync } = await import("node:fs");
    const m = await createRequire(import.meta.url)(${JSON.stringify(glue)})(
      { wasmBinary: readFileSync(${JSON.stringify(wasmFile)}) });
    const holds = ${holds.toString()};
    console.log(holds(m, NESTINGS[${JSON.stringify(kind)}](${depth})));`;
  return execFileSync(process.execPath, ["--input-type=module", "-e", script], { encoding: "utf8" }).trim() === "true";
}

const browser = await launchChromium();

async function pageWithModule(context) {
  const page = await context.newPage();
  await page.setContent("<p>stack depth</p>");
  await page.addScriptTag({ path: glue });
  await page.evaluate(async ([holdsText, bytes]) => {
    const wasmBinary = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    window.m = await window.createParserModule({ wasmBinary });
    window.holds = new Function(`return ${holdsText}`)();
  }, [holds.toString(), readFileSync(wasmFile).toString("base64")]);
  return page;
}

// One first check in a new browser context.
async function coldInChromium(text) {
  const context = await browser.newContext();
  const page = await pageWithModule(context);
  const held = await page.evaluate((s) => window.holds(window.m, s), text);
  await context.close();
  return held;
}

const checker = await loadNodeChecker(glue);
if (checker.nesting < 1e6) throw new Error(`the module's limit ${checker.nesting} is too low to measure`);
const warmPage = await pageWithModule(await browser.newContext());
const nodeModule = await import("node:module")
  .then((m) => m.createRequire(import.meta.url)(glue)({ wasmBinary: readFileSync(wasmFile) }));

console.log("deepest nesting before a RangeError, on the first check and after "
            + `${WARM_UP_CHECKS} checks ${WARM_UP_DEPTH} deep`);
console.log("construct    node first  node after  chromium first  chromium after");
for (const [kind, source] of Object.entries(NESTINGS)) {
  const nodeCold = await deepestHeld(async (d) => coldInNode(kind, d));
  for (let i = 0; i < WARM_UP_CHECKS; i++) holds(nodeModule, source(WARM_UP_DEPTH));
  const nodeWarm = await deepestHeld(async (d) => holds(nodeModule, source(d)));
  const chromiumCold = await deepestHeld((d) => coldInChromium(source(d)));
  await warmPage.evaluate(([s, n]) => { for (let i = 0; i < n; i++) window.holds(window.m, s); },
                          [source(WARM_UP_DEPTH), WARM_UP_CHECKS]);
  const chromiumWarm = await deepestHeld((d) => warmPage.evaluate((s) => window.holds(window.m, s), source(d)));
  console.log(`${kind.padEnd(12)} ${[nodeCold, nodeWarm, chromiumCold, chromiumWarm]
    .map((n, i) => String(n).padStart([10, 12, 16, 16][i])).join("")}`);
}
await browser.close();
