// Bundles the page into a folder of static files:
//   node build.mjs --module <glue.js> --examples <dir> --out <dir>
// <glue.js> is the WebAssembly build's glue, with the module's bytes beside it
// (<glue>.wasm); <dir> of examples holds the *.mod programs the page offers.
// The folder then holds index.html, style.css and app.js, nothing else: the
// bundle holds the module's bytes and the examples, so that the page makes
// no request beyond these files and also works opened from its folder.
import { build } from "esbuild";
import { copyFile, mkdir, readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const here = path.dirname(fileURLToPath(import.meta.url));
const { values: args } = parseArgs({
  options: { module: { type: "string" }, examples: { type: "string" }, out: { type: "string" } },
});
for (const name of ["module", "examples", "out"]) {
  if (!args[name]) {
    console.error(`build.mjs: --${name} is missing`);
    process.exit(2);
  }
}

async function loadExamples(dir) {
  const names = (await readdir(dir)).filter((n) => n.endsWith(".mod")).sort();
  return Promise.all(names.map(async (n) => ({
    name: n.slice(0, -".mod".length),
    text: await readFile(path.join(dir, n), "utf8"),
  })));
}

// The two modules that exist only at build time: the checker's glue and the
// example programs.
const buildInputs = {
  name: "build-inputs",
  setup(b) {
    b.onResolve({ filter: /^checker-module$/ }, () => ({ path: path.resolve(args.module) }));
    b.onResolve({ filter: /^checker-bytes$/ }, () => ({
      path: path.resolve(args.module).replace(/\.js$/, ".wasm"),
    }));
    b.onResolve({ filter: /^examples-data$/ }, () => ({ path: "examples", namespace: "examples" }));
    b.onLoad({ filter: /.*/, namespace: "examples" }, async () => ({
      contents: JSON.stringify(await loadExamples(args.examples)),
      loader: "json",
      watchFiles: [],
    }));
  },
};

await mkdir(args.out, { recursive: true });
const result = await build({
  entryPoints: [path.join(here, "src/main.js")],
  bundle: true,
  minify: true,
  format: "iife",
  target: "es2020",
  platform: "browser",
  // The glue asks for these only when it runs under node.
  external: ["fs", "path", "crypto"],
  outfile: path.join(args.out, "app.js"),
  loader: { ".wasm": "binary" },
  plugins: [buildInputs],
  logLevel: "warning",
  metafile: true,
});
for (const file of ["index.html", "style.css"]) {
  await copyFile(path.join(here, file), path.join(args.out, file));
}
const bytes = Object.values(result.metafile.outputs).reduce((n, o) => n + o.bytes, 0);
console.log(`build.mjs: ${path.join(args.out, "app.js")} (${bytes} bytes) and the page's files`);
