// What the node test, the browser test and the benchmark share: loading the
// WebAssembly module under node, the examples and their expected output.
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { loadChecker } from "../src/checker.js";

const require = createRequire(import.meta.url);

// The checker from the glue file `glue`, handed the bytes of the module
// beside it.
export function loadNodeChecker(glue) {
  const wasmBinary = readFileSync(path.resolve(glue).replace(/\.js$/, ".wasm"));
  return loadChecker(require(path.resolve(glue)), { wasmBinary });
}

// The examples of `dir`: { name, text, expected } with `expected` the
// expected console output as it is on disk (CR LF line ends).
export function readExamples(dir) {
  return readdirSync(dir).filter((n) => n.endsWith(".mod")).sort().map((n) => ({
    name: n.slice(0, -4),
    text: readFileSync(path.join(dir, n), "utf8"),
    expected: readFileSync(path.join(dir, `${n.slice(0, -4)}.expected`), "utf8"),
  }));
}

// The failure report's code address has no meaning in WebAssembly; the
// browser build always gives 00000000. Expected outputs come from the
// native build, so their address is compared by form and the browser's must
// be zero.
const REPORT = /^(Exception [A-Za-z]+ in Modul [^ ]+ bei )([0-9A-F]{8})\.$/m;

export function maskAddress(text) {
  return text.replace(REPORT, "$1XXXXXXXX.");
}

export function reportAddress(text) {
  return REPORT.exec(text)?.[2] ?? null;
}

export const STACK_OVERFLOW =
  "Exception StackOverflow in Modul parser bei 00000000.\nStack-Überlauf.\r\n";

// Parses --name value arguments; every name in `required` must be given.
export function argumentsOf(required) {
  const args = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const name of required) {
    if (!args[name]) {
      console.error(`${path.basename(process.argv[1])}: --${name} is missing`);
      process.exit(2);
    }
  }
  return args;
}

// The deepest `depth` at which `check(source(depth))` is no stack-overflow
// failure, searched between 1 and `high` (which must fail).
export function deepestAccepted(check, source, high) {
  let low = 1;
  while (high - low > 1) {
    const mid = Math.floor((low + high) / 2);
    if (check(source(mid)).result.outcome === "failure") high = mid;
    else low = mid;
  }
  return low;
}
