// Bundles the page into a folder of static files:
//   node build.mjs --module <glue.js> --examples <dir> --out <dir>
// <glue.js> is the WebAssembly build's glue, with the module's bytes beside it
// (<glue>.wasm); <dir> of examples holds the *.mod programs the page offers.
// The folder then holds index.html, style.css, app.js and licenses.txt,
// nothing else: the bundle holds the module's bytes and the examples, so that
// the page makes no request beyond these files and also works opened from
// its folder. The module's bytes are held deflate-compressed (zlib's format,
// level 9) as the base64 text of esbuild's binary loader, and the page
// inflates them with the browser's DecompressionStream: the base64 text of
// the bytes as they are gzips to over a quarter more than that of the
// compressed bytes, which gzips to about what the bytes themselves do.
// licenses.txt carries the licence of every package bundled into app.js, as
// their licences ask of a copy.
import { build } from "esbuild";
import { copyFile, mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { deflateSync } from "node:zlib";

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

// The modules that exist only at build time: the checker's glue, its
// module's bytes (<glue>.wasm) deflate-compressed, and the example programs.
const buildInputs = {
  name: "build-inputs",
  setup(b) {
    b.onResolve({ filter: /^checker-module$/ }, () => ({ path: path.resolve(args.module) }));
    b.onResolve({ filter: /^checker-bytes-deflated$/ }, () => ({
      path: path.resolve(args.module).replace(/\.js$/, ".wasm"),
      namespace: "deflated",
    }));
    b.onLoad({ filter: /.*/, namespace: "deflated" }, async (file) => ({
      contents: deflateSync(await readFile(file.path), { level: 9 }),
      loader: "binary",
      watchFiles: [file.path],
    }));
    b.onResolve({ filter: /^examples-data$/ }, () => ({ path: "examples", namespace: "examples" }));
    b.onLoad({ filter: /.*/, namespace: "examples" }, async () => ({
      contents: JSON.stringify(await loadExamples(args.examples)),
      loader: "json",
      watchFiles: [],
    }));
  },
};

// ---- Licences of the bundled packages ------------------------------------

// The folder of the package that `input` (a path of esbuild's metafile,
// relative to the working folder) belongs to, or null for the page's own
// files and the build-time modules.
function packageDirOf(input) {
  const match = /^(.*node_modules\/(?:@[^/]+\/)?[^/]+)\//.exec(input.split(path.sep).join("/"));
  return match ? path.resolve(match[1]) : null;
}

// The licence text of the package in `dir`: its LICENSE (or LICENCE,
// COPYING) files. A package without one stops the build, so that none is
// bundled without its notice.
async function licenceOf(dir) {
  const files = (await readdir(dir)).filter((f) => /^(licen[cs]e|copying)/i.test(f)).sort();
  const manifest = JSON.parse(await readFile(path.join(dir, "package.json"), "utf8"));
  if (files.length === 0) {
    throw new Error(`build.mjs: ${manifest.name} is bundled but has no LICENSE file in ${dir}`);
  }
  const texts = await Promise.all(files.map((f) => readFile(path.join(dir, f), "utf8")));
  return { name: manifest.name, version: manifest.version, licence: manifest.license, text: texts.join("\n") };
}

async function licenceNotices(metafile) {
  const dirs = [...new Set(Object.keys(metafile.inputs).map(packageDirOf).filter(Boolean))];
  const packages = (await Promise.all(dirs.map(licenceOf))).sort((a, b) => a.name.localeCompare(b.name));
  const title = (p) => `${p.name} ${p.version} (${p.licence})`;
  return [
    "app.js bundles these packages; the licence of each follows.",
    "",
    ...packages.map((p) => `  ${title(p)}`),
    ...packages.map((p) => `\n==== ${title(p)} ====\n\n${p.text.trim()}\n`),
  ].join("\n");
}

// ---- The page ---------------------------------------------------------------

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
  plugins: [buildInputs],
  logLevel: "warning",
  metafile: true,
});
for (const file of ["index.html", "style.css"]) {
  await copyFile(path.join(here, file), path.join(args.out, file));
}
await writeFile(path.join(args.out, "licenses.txt"), await licenceNotices(result.metafile));
const bytes = Object.values(result.metafile.outputs).reduce((n, o) => n + o.bytes, 0);
console.log(`build.mjs: ${path.join(args.out, "app.js")} (${bytes} bytes), its licences and the page's files`);
