// The built page in Chromium (Debian's, driven by playwright-core), served
// on 127.0.0.1: it loads without console errors and asks for nothing but its
// own files; each example shows its expected output in the status line;
// typing a fault underlines the token at fault and mending it clears the
// mark; nesting past the limit gives the report and the page checks on; and
// the page works opened from its folder as well; it links the licences of
// what it bundles.
//   node web/test/browser-test.mjs --page <dir> --module <parser_web.js>
//        --examples <dir> --screenshot <file.png>
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import {
  argumentsOf, deepestAccepted, loadNodeChecker, maskAddress, readExamples, reportAddress,
  STACK_OVERFLOW,
} from "./common.mjs";
import { launchChromium } from "./chromium.mjs";
import { serve } from "./serve.mjs";
import { NESTINGS } from "./sources.mjs";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const args = argumentsOf(["page", "module", "examples", "screenshot"]);
const examples = readExamples(args.examples);
const server = await serve(args.page);
const browser = await launchChromium();
const ownFiles = new Set(["/", ...readdirSync(args.page).map((f) => `/${f}`)]);

// A fresh page of the served site, with every console error, page error
// and request kept.
async function openPage(url = `${server.origin}/`) {
  const page = await browser.newPage();
  const errors = [];
  const requests = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("request", (r) => requests.push(r.url()));
  await page.goto(url);
  await page.waitForSelector("body[data-ready]");
  return { page, errors, requests };
}

const checks = (page) => page.$eval("#status", (e) => Number(e.dataset.checks ?? 0));
// The status line is found as assistive technology finds it, by its role.
const status = (page) => page.getByRole("status").textContent();

// Waits until the page has checked more than `before` times.
async function nextCheck(page, before) {
  await page.waitForFunction((n) => Number(document.getElementById("status").dataset.checks) > n, before);
}

// Picks example `name` from the list as a user can: the list shows its
// first entry, not an example, so that picking any example changes it.
async function pickExample(page, name) {
  assert.equal(await page.$eval("#example", (e) => e.selectedOptions[0].textContent), "Load an example…");
  const before = await checks(page);
  await page.selectOption("#example", name);
  await nextCheck(page, before);
  // (The editor keeps line ends as line feeds.)
  assert.equal(await page.evaluate(() => window.parserPage.text()),
               examples.find((e) => e.name === name).text.replace(/\r\n?/g, "\n"), `${name}: loaded`);
}

// The marks of findings in the editor: { severity, text, line } for each
// underline (hints' marks left out).
function marks(page) {
  return page.$$eval(".cm-lintRange-error, .cm-lintRange-warning", (ranges) => ranges.map((r) => ({
    severity: r.classList.contains("cm-lintRange-warning") ? "warning" : "error",
    text: r.textContent,
    line: [...document.querySelectorAll(".cm-content > .cm-line")].indexOf(r.closest(".cm-line")) + 1,
  })));
}

test.after(async () => {
  await browser.close();
  await server.close();
});

test("the page loads without errors and asks only for its own files", async () => {
  const served = server.requests.length;
  const { page, errors, requests } = await openPage();
  await page.waitForLoadState("load");
  assert.deepEqual(errors, []);
  for (const url of requests) {
    const { origin, pathname } = new URL(url);
    assert.ok(origin === server.origin && ownFiles.has(pathname), `a request beyond the page's files: ${url}`);
  }
  // What the server received, the browser's own requests included: the
  // page and the two files it loads.
  assert.deepEqual(new Set(server.requests.slice(served)), new Set(["/", "/style.css", "/app.js"]));
  // A browser with a window asks for /favicon.ico unless the page names its
  // icon; headless Chromium asks for none either way, so the icon is checked
  // here: an empty one inside the page.
  assert.equal(await page.$eval('link[rel="icon"]', (e) => e.getAttribute("href")), "data:,");
  // The help text states the build's nesting limit and what it counts.
  const limit = await page.evaluate(() => window.parserPage.state.nesting);
  const help = (await page.textContent("header")).replace(/\s+/g, " ");
  assert.ok(help.includes(`nests ${limit} levels deep here, counting each procedure, each statement `
                          + "and each expression, every parenthesis opening one"), help);
  await page.close();
});

test("the page links the licences of what it bundles, each package's own text", async () => {
  const { page } = await openPage();
  const href = await page.getAttribute('footer a[href="licenses.txt"]', "href");
  const response = await page.goto(new URL(href, `${server.origin}/`).href);
  assert.equal(response.status(), 200);
  const sections = (await response.text()).split(/^==== (\S+) \S+ \(\S+\) ====\n\n/m).slice(1);
  const licences = new Map();
  for (let i = 0; i < sections.length; i += 2) licences.set(sections[i], sections[i + 1].trim());
  // The packages the page imports are there, and every package listed is
  // one the page depends on, with the text of its own LICENSE file.
  const lock = JSON.parse(readFileSync(path.join(webDir, "package-lock.json"), "utf8"));
  for (const name of Object.keys(lock.packages[""].dependencies)) assert.ok(licences.has(name), name);
  for (const [name, text] of licences) {
    assert.equal(lock.packages[`node_modules/${name}`]?.dev, undefined, `${name}: a package of the page`);
    assert.equal(text, readFileSync(path.join(webDir, "node_modules", name, "LICENSE"), "utf8").trim(), name);
  }
  await page.close();
});

test("each example shows its expected output in the status line, with its marks and hints", async () => {
  const { page, errors } = await openPage();
  // Twice over, so that each example is picked again after it was loaded,
  // the text edited in between.
  for (const { name, expected } of [...examples, ...examples]) {
    await page.evaluate(() => window.parserPage.setText("edited"));
    await pickExample(page, name);
    const shown = await status(page);
    const want = expected.replaceAll("\r", "");
    assert.equal(maskAddress(shown), maskAddress(want), name);
    if (reportAddress(shown) !== null) assert.equal(reportAddress(shown), "00000000", name);
    // One underline per finding with a place, of its severity; one hint
    // line per hint under the editor.
    const { result } = await page.evaluate(() => window.parserPage.check(window.parserPage.text()));
    const placed = result.findings.filter((f) => f.line != null);
    assert.deepEqual((await marks(page)).map((m) => m.severity).sort(),
                     placed.map((f) => f.severity).sort(), `${name}: marks`);
    const hints = result.findings.flatMap((f) => f.hints);
    assert.equal(await page.locator("#findings .hints li").count(), hints.length, `${name}: hints`);
    // A hint that refers to another place than its finding's marks it too.
    const elsewhere = result.findings.flatMap((f) => f.hints.filter((h) => h.related
      && ["line", "column", "endLine", "endColumn"].some((k) => h.related[k] !== f[k])));
    assert.equal(await page.locator(".cm-lintRange-hint, .cm-lintPoint-hint").count(),
                 elsewhere.length, `${name}: places of hints`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test("two faults are marked at once, and the status line shows the first as the console does", async () => {
  const { page, errors } = await openPage();
  await page.evaluate(() => window.parserPage.setText("MODULE m;\nVAR a;\nBEGIN\n  a := b;\n  a := ;\n  a := 1\nEND m;\n"));
  assert.equal(await status(page), "4: Error 4: Unknown Identifier\n");
  assert.deepEqual(await marks(page), [{ severity: "error", text: "b", line: 4 },
                                       { severity: "error", text: ";", line: 5 }]);
  assert.deepEqual(errors, []);
  await page.close();
});

test("typing a fault underlines its token, and mending it clears the mark", async () => {
  const { page, errors } = await openPage();
  await page.evaluate(() => window.parserPage.setText("MODULE M;\nVAR x, mean;\nBEGIN\n  x := 1\nEND M;\n"));
  assert.equal(await status(page), "Done, no syntax errors detected...\n");
  // Type at the end of line 4, as a user does.
  await page.click(".cm-content > .cm-line:nth-child(4)");
  await page.keyboard.press("End");
  let before = await checks(page);
  await page.keyboard.type(" + meen");
  await nextCheck(page, before);
  // The diagnostic names the line after the faulty token's (the console's
  // look-ahead rule); the mark sits on the token itself, the message at the
  // line's end and the hint below the editor.
  assert.equal(await status(page), "5: Error 4: Unknown Identifier\n");
  assert.deepEqual(await marks(page), [{ severity: "error", text: "meen", line: 4 }]);
  assert.equal(await page.textContent(".cm-inline-message"), "Error 4: Unknown Identifier");
  assert.deepEqual(await page.locator("#findings .hints li").allTextContents(), ["did you mean 'MEAN'?"]);
  await page.screenshot({ path: args.screenshot, fullPage: true });

  before = await checks(page);
  for (let i = 0; i < 3; i++) await page.keyboard.press("Backspace");
  await page.keyboard.type("ean");
  await nextCheck(page, before);
  assert.equal(await status(page), "Done, no syntax errors detected...\n");
  assert.deepEqual(await marks(page), []);
  assert.equal(await page.locator(".cm-inline-message").count(), 0);
  assert.equal(await page.locator("#findings li").count(), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a character outside the language, of two bytes, is marked whole", async () => {
  const { page, errors } = await openPage();
  await page.evaluate(() => window.parserPage.setText("MODULE M;\nVAR x;\nBEGIN\n  x := ü\nEND M;\n"));
  // The console names the first byte alone, which is no character of its
  // own: the status line shows U+FFFD for it.
  assert.equal(await status(page), "4: Error 0: Scanner: Unexpected Char Found in Stream: \uFFFD\n");
  assert.deepEqual(await marks(page), [{ severity: "error", text: "ü", line: 4 }]);
  assert.deepEqual(errors, []);
  await page.close();
});

test("every construct nests to the limit in Chromium; 100 times deeper is the report and the page checks on", async () => {
  const nodeChecker = await loadNodeChecker(args.module);
  const { page, errors } = await openPage();
  const limit = await page.evaluate(() => window.parserPage.state.nesting);
  assert.equal(limit, nodeChecker.nesting);
  const inPage = (text) => page.evaluate((t) => window.parserPage.check(t).status, text);
  for (const [kind, source] of Object.entries(NESTINGS)) {
    const deepest = deepestAccepted(nodeChecker.check, source, limit + 10);
    // Many times over, so that the engine's optimised code runs it too.
    const statuses = await page.evaluate(([t, n]) => {
      const seen = new Set();
      for (let i = 0; i < n; i++) seen.add(window.parserPage.check(t).status);
      return [...seen];
    }, [source(deepest), 100]);
    assert.deepEqual(statuses, ["Done, no syntax errors detected...\n"], `${kind} at ${deepest}`);
    assert.equal(await inPage(source(deepest + 1)), STACK_OVERFLOW.replace("\r", ""), kind);
  }
  // Through the editor, as a user would paste it.
  const deep = NESTINGS.paren(100 * limit);
  await page.evaluate((t) => window.parserPage.setText(t), deep);
  assert.equal(await status(page), STACK_OVERFLOW.replace("\r", ""));
  await pickExample(page, "clean");
  assert.match(await status(page), /^Done/);
  assert.deepEqual(errors, []);
  await page.close();
});

test("the page works opened from its folder, without a server", async () => {
  const folder = pathToFileURL(path.resolve(args.page)).href + "/";
  const { page, errors, requests } = await openPage(new URL("index.html", folder).href);
  assert.equal(await status(page), examples.find((e) => e.name === "clean").expected.replaceAll("\r", ""));
  assert.deepEqual(errors, []);
  // Nothing but the page's own files, all from its folder.
  for (const url of requests) assert.ok(url.startsWith(folder), `a request beyond the folder: ${url}`);
  assert.deepEqual(new Set(requests.map((u) => u.slice(folder.length))),
                   new Set(["index.html", "style.css", "app.js"]));
  await page.close();
});
