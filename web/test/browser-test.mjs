// The built page in Chromium (Debian's, driven by playwright-core), served
// on 127.0.0.1: it loads without console errors and asks for nothing but its
// own files; each example shows its expected output in the status line;
// typing a fault underlines the token at fault and mending it clears the
// mark; nesting past the limit gives the report and the page checks on; the
// page works opened from its folder as well; it links the licences of what
// it bundles. Then what a student meets: the finding's place and the
// console's lines, a failure report's English sentence, findings that take
// the cursor to their token, the fault brought into view at desktop sizes
// and on phones held upright or sideways, go to line from anywhere,
// the program kept across a reload and shared as a link, a link that never
// replaces the student's own program unasked, Tab in the editor, the
// example list, the fix button, the page at phone width and in dark mode,
// and axe-core's verdict. Screenshots
// at desktop and phone width, light and dark, go into the folder given.
//   node web/test/browser-test.mjs --page <dir> --module <parser_web.js>
//        --examples <dir> --screenshots <dir>
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import test from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import {
  argumentsOf, deepestAccepted, loadNodeChecker, maskAddress, readExamples, reportAddress,
  STACK_OVERFLOW,
} from "./common.mjs";
import { LINK_LIMIT, linkFor } from "../src/keep.js";
import { launchChromium } from "./chromium.mjs";
import { serve } from "./serve.mjs";
import { NESTINGS, asciiNoise, typical } from "./sources.mjs";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const args = argumentsOf(["page", "module", "examples", "screenshots"]);
const examples = readExamples(args.examples);
const server = await serve(args.page);
const browser = await launchChromium();
const ownFiles = new Set(["/", ...readdirSync(args.page).map((f) => `/${f}`)]);
const AXE = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 375, height: 667 };
const PHONES = [PHONE, { width: 360, height: 640 }, { width: 390, height: 844 }];
// Phones held sideways, the smallest of them first, and a low desktop window.
const LANDSCAPE_PHONES = [{ width: 568, height: 320 }, { width: 667, height: 375 }, { width: 844, height: 390 }];
const LOW_DESKTOP = { width: 1280, height: 600 };
// A phone's context: its viewport, touch, and the page's viewport meta
// tag applied.
const asPhone = (viewport) => ({ viewport, isMobile: true, hasTouch: true });

// A fresh page of the served site in a context of its own (its own
// storage), with every console error, page error and request kept.
// `options` are the context's (viewport, colour scheme).
async function openPage(url = `${server.origin}/`, options = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  const requests = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("request", (r) => requests.push(r.url()));
  await page.goto(url);
  await page.waitForSelector("body[data-ready]");
  return { page, errors, requests };
}

const closePage = (page) => page.context().close();

const checks = (page) => page.$eval("#status", (e) => Number(e.dataset.checks ?? 0));
// The status line is found as assistive technology finds it, by its role.
const status = (page) => page.getByRole("status").textContent();

// Waits until the page has checked more than `before` times.
async function nextCheck(page, before) {
  await page.waitForFunction((n) => Number(document.getElementById("status").dataset.checks) > n, before);
}

// Loads example `name` as a user does: chooses it in the list, then
// presses Load.
async function pickExample(page, name) {
  const before = await checks(page);
  await page.selectOption("#example", name);
  await page.click("#load-example");
  await nextCheck(page, before);
  assert.equal(await page.inputValue("#example"), name, `${name}: shown as loaded`);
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
  // The limits state the build's nesting limit and what it counts.
  const limit = await page.evaluate(() => window.parserPage.state.nesting);
  const limits = (await page.textContent("#limits")).replace(/\s+/g, " ");
  assert.ok(limits.includes(`nests ${limit} levels deep here, counting each procedure, each statement `
                            + "and each expression, every parenthesis opening one"), limits);
  await closePage(page);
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
  await closePage(page);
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
  await closePage(page);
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
  const nothingFound = () => page.isVisible("text=Nothing found: the program is clean.");
  assert.equal(await nothingFound(), true);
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
  assert.deepEqual(await page.locator("#findings .hints li").allTextContents(), ["did you mean 'mean' (declared on line 2)? Replace 'meen' with 'mean'"]);
  assert.equal(await nothingFound(), false);
  // Hovered, the mark shows the message, from the checker.
  await page.hover(".cm-lintRange-error");
  const tooltip = page.locator(".cm-tooltip-lint");
  await tooltip.waitFor();
  assert.equal(await tooltip.locator(".message-text").textContent(), "Error 4: Unknown Identifier");
  assert.equal(await tooltip.locator(".cm-diagnosticSource").textContent(), "parser");

  before = await checks(page);
  for (let i = 0; i < 3; i++) await page.keyboard.press("Backspace");
  await page.keyboard.type("ean");
  await nextCheck(page, before);
  assert.equal(await status(page), "Done, no syntax errors detected...\n");
  assert.deepEqual(await marks(page), []);
  assert.equal(await page.locator(".cm-inline-message").count(), 0);
  assert.equal(await page.locator("#findings li").count(), 0);
  assert.equal(await nothingFound(), true);
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("a character outside the language, of two bytes, is marked whole", async () => {
  const { page, errors } = await openPage();
  await page.evaluate(() => window.parserPage.setText("MODULE M;\nVAR x;\nBEGIN\n  x := ü\nEND M;\n"));
  // The console names the first byte alone, which is no character of its
  // own: the status line shows U+FFFD for it.
  assert.equal(await status(page), "4: Error 0: Scanner: Unexpected Char Found in Stream: \uFFFD\n");
  assert.deepEqual(await marks(page), [{ severity: "error", text: "ü", line: 4 }]);
  assert.deepEqual(errors, []);
  await closePage(page);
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
  await closePage(page);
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
  await closePage(page);
});

// ---- What a student meets ---------------------------------------------------

// The editor's selection as { line, text } and whether the editor has the
// focus.
function selection(page) {
  return page.evaluate(() => {
    const { from, to } = window.parserPage.cursor();
    const text = window.parserPage.text();
    return { line: text.slice(0, from).split("\n").length, text: text.slice(from, to),
             focused: window.parserPage.hasFocus() };
  });
}

// The text of the editor's line from the cursor on.
function textAfterCursor(page) {
  return page.evaluate(() => {
    const { head } = window.parserPage.cursor();
    return window.parserPage.text().slice(head).split("\n")[0];
  });
}

// Sets the program and waits for its check.
async function load(page, text) {
  await page.evaluate((t) => window.parserPage.setText(t), text);
}

// Whether the box of `selector` lies inside the editor's visible area.
function inEditorView(page, selector) {
  return page.evaluate((s) => {
    const mark = document.querySelector(s)?.getBoundingClientRect();
    const box = document.querySelector(".cm-scroller").getBoundingClientRect();
    return Boolean(mark) && mark.top >= box.top && mark.bottom <= box.bottom;
  }, selector);
}

const UNKNOWN_AT_LINE_END = examples.find((e) => e.name === "unknown-name").text;

test("each finding names its token's line and column in characters; a note explains the console's other numbers", async () => {
  const { page, errors } = await openPage();
  const note = (...parts) => `The command line says ${parts.join(" and ")}: after a token that ends its `
    + "line, it has already read on to the start of the next line when it reports.";
  const cases = [
    // program, the findings' places, the status line, the note ("": none)
    [UNKNOWN_AT_LINE_END, ["Line 9, column 9"], "10: Error 4: Unknown Identifier\n",
     note("line 10 for the error on line 9, column 9")],
    // A blank after the token: the console names the token's own line.
    ["MODULE M;\nBEGIN\n  WRITE meen \nEND M;\n", ["Line 3, column 9"], "3: Error 4: Unknown Identifier\n", ""],
    // The checker counts the two bytes of ü; the page counts one character.
    ["MODULE M;\nBEGIN\n  (* ü *) WRITE meen\nEND M;\n", ["Line 3, column 17"], "4: Error 4: Unknown Identifier\n",
     note("line 4 for the error on line 3, column 17")],
    // Warnings, which do not end the check, are explained too.
    ["MODULE M;\nBEGIN\nEND M;\nx\n", ["Line 4, column 1"],
     "5: Code after Module END is ignored!\nDone, no syntax errors detected...\n",
     note("line 5 for the warning on line 4, column 1")],
    ["MODULE M;\nBEGIN\nEND N\n;\n", ["Line 3, column 5"],
     "4: Warning: Module ID <> End ID\nDone, no syntax errors detected...\n",
     note("line 4 for the warning on line 3, column 5")],
    // Two findings, only the second at the end of its line.
    ["MODULE M;\nBEGIN\nEND N;\n  x\n", ["Line 3, column 5", "Line 4, column 3"],
     "3: Warning: Module ID <> End ID\n5: Code after Module END is ignored!\nDone, no syntax errors detected...\n",
     note("line 5 for the warning on line 4, column 3")],
    // Two warnings, both at the ends of their lines.
    ["MODULE M;\nBEGIN\nEND N\n;\nx\n", ["Line 3, column 5", "Line 5, column 1"],
     "4: Warning: Module ID <> End ID\n6: Code after Module END is ignored!\nDone, no syntax errors detected...\n",
     note("line 4 for the warning on line 3, column 5", "line 6 for the warning on line 5, column 1")],
  ];
  for (const [text, places, shown, explained] of cases) {
    await load(page, text);
    assert.deepEqual(await page.locator("#findings .finding-place").allTextContents(), places);
    assert.equal(await status(page), shown, places.join("; "));
    assert.equal(await page.textContent("#console-note"), explained, places.join("; "));
    assert.equal(await page.isVisible("#console-note"), explained !== "", places.join("; "));
  }
  // The note changes with the program: it is announced as the status line is.
  assert.equal(await page.getAttribute("#console-note", "aria-live"), "polite");
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("a failure report: the list says it in an English sentence, the status line keeps the exact report", async () => {
  const { page, errors } = await openPage();
  const limit = await page.evaluate(() => window.parserPage.state.nesting);
  const cases = [
    // program, the finding's place and sentence in the list, the status line
    [NESTINGS.paren(100 * limit), "Line 1, column", "Stack overflow", STACK_OVERFLOW.replace("\r", "")],
    [examples.find((e) => e.name === "number-too-large").text, "Line 2, column 15",
     "'2147483648' is not a valid integer",
     "Exception ConversionFailure in Modul parser bei 00000000.\n'2147483648' ist kein gültiger Integerwert.\n"],
  ];
  for (const [text, place, sentence, shown] of cases) {
    await load(page, text);
    const finding = page.locator("#findings > li");
    assert.equal(await finding.count(), 1, sentence);
    assert.ok((await finding.locator(".finding-place").textContent()).startsWith(place), sentence);
    assert.equal(await finding.locator(".message-text").textContent(), sentence);
    assert.equal(await status(page), shown, sentence);
  }
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("a finding, clicked or chosen with the keyboard, puts the cursor on its token in the editor", async () => {
  const { page, errors } = await openPage();
  // A warning first (line 3), then the error (line 4).
  await load(page, "MODULE M;\nBEGIN\nEND N;\n  x\n");
  await page.locator(".finding-place").nth(1).click();
  assert.deepEqual(await selection(page), { line: 4, text: "x", focused: true });
  await page.locator(".finding-place").nth(0).focus();
  await page.keyboard.press("Enter");
  assert.deepEqual(await selection(page), { line: 3, text: "N", focused: true });
  assert.deepEqual(errors, []);
  await closePage(page);
});

// Whether the box of `selector` lies wholly inside the window.
function inWindow(page, selector) {
  return page.evaluate((s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
  }, selector);
}

test("an error out of sight after a check: the control over the editor, in the window, brings it into view", async () => {
  const text = typical(5000).replace("  WRITE total\n", "  WRITE totl\n");
  const line = text.split("\n").indexOf("  WRITE totl") + 1;
  const sizes = [[DESKTOP, { viewport: DESKTOP }], [LOW_DESKTOP, { viewport: LOW_DESKTOP }],
                 ...[...PHONES, ...LANDSCAPE_PHONES].map((v) => [v, asPhone(v)])];
  for (const [viewport, options] of sizes) {
    const size = `${viewport.width}x${viewport.height}`;
    const { page, errors } = await openPage(undefined, options);
    await load(page, text);
    assert.equal(await page.isVisible("#show-fault"), true, size);
    assert.equal(await page.textContent("#show-fault"), `Show the error on line ${line}`);
    assert.equal(await inEditorView(page, ".cm-lintRange-error"), false, size);
    // The editor's bottom, and with it the control, inside the window as
    // the page opens; the editor still shows several lines.
    assert.equal(await inWindow(page, "#editor"), true, `${size}: the editor in the window`);
    assert.equal(await inWindow(page, "#show-fault"), true, `${size}: the control in the window`);
    const lines = await page.$eval(".cm-scroller", (e) => e.clientHeight / document.querySelector(".cm-line").offsetHeight);
    assert.ok(lines >= 7, `${size}: the editor shows ${lines} lines`);
    await page.click("#show-fault");
    assert.deepEqual(await selection(page), { line, text: "totl", focused: true }, size);
    assert.equal(await inEditorView(page, ".cm-lintRange-error"), true, size);
    // The editor scrolled, not the page.
    assert.equal(await inWindow(page, "#editor"), true, `${size}: the editor still in the window`);
    await page.waitForSelector("#show-fault", { state: "hidden" });
    // An error in sight needs no control.
    await load(page, "MODULE M;\nBEGIN\n  WRITE y\nEND M;\n");
    assert.equal(await page.isVisible("#show-fault"), false, size);
    assert.deepEqual(errors, []);
    await closePage(page);
  }
});

test("on a phone held sideways the introduction starts folded; unfolded, the editor gives way, its bottom in the window", async () => {
  for (const viewport of LANDSCAPE_PHONES) {
    const size = `${viewport.width}x${viewport.height}`;
    const { page, errors } = await openPage(undefined, asPhone(viewport));
    assert.equal(await page.$eval("#intro", (e) => e.open), false, size);
    const top = () => page.$eval("#editor", (e) => e.getBoundingClientRect().top);
    const folded = await top();
    await page.click("#intro summary");
    // Once the page has the editor's new place, the editor fits below it.
    await page.waitForFunction((t) => parseFloat(getComputedStyle(document.documentElement)
      .getPropertyValue("--editor-top")) > t, folded);
    assert.ok(await top() > folded, size);
    assert.equal(await inWindow(page, "#editor"), true, `${size}: the editor in the window, unfolded`);
    assert.deepEqual(errors, []);
    await closePage(page);
  }
});

test("go to line: the button and the shortcut, from anywhere on the page, put the cursor on the line and column asked for", async () => {
  const { page, errors } = await openPage();
  await load(page, typical(300));
  const shortcut = (from) => async () => {
    await page.focus(from);
    await page.keyboard.press("Control+Alt+G");
  };
  const cases = [
    // how the dialog opens, the answer, the line and what follows the cursor
    [() => page.click("#goto-line"), "120", 120, null],
    [shortcut(".cm-content"), "250", 250, null],
    [shortcut("#share"), "60", 60, null],
    [shortcut("#example"), "3:5", 3, "total, count"],
  ];
  for (const [open, answer, line, after] of cases) {
    await open();
    const field = page.getByRole("textbox", { name: "Go to line" });
    await field.fill(answer);
    await field.press("Enter");
    assert.deepEqual(await selection(page), { line, text: "", focused: true }, answer);
    assert.equal(await inEditorView(page, ".cm-activeLine"), true, `line ${line} in view`);
    if (after) assert.ok((await textAfterCursor(page)).startsWith(after), answer);
  }
  // The column the list names is the one go to line takes, after a
  // character of two bytes too.
  await load(page, "MODULE M;\nBEGIN\n  (* ü *) WRITE meen\nEND M;\n");
  const place = /^Line (\d+), column (\d+)$/.exec(await page.textContent("#findings .finding-place"));
  await page.click("#goto-line");
  await page.getByRole("textbox", { name: "Go to line" }).fill(`${place[1]}:${place[2]}`);
  await page.keyboard.press("Enter");
  assert.ok((await textAfterCursor(page)).startsWith("meen"), await textAfterCursor(page));
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("on Apple's systems the shortcut is Cmd+Option+G, and the page says so", async () => {
  const cases = [
    // the system, the keys pressed, the keys the page names (in words and for assistive technology)
    ["Linux x86_64", "Control+Alt+G", "Ctrl+Alt+G", "Control+Alt+G"],
    ["MacIntel", "Meta+Alt+G", "Cmd+Option+G", "Meta+Alt+G"],
  ];
  for (const [platform, keys, named, announced] of cases) {
    const context = await browser.newContext();
    await context.addInitScript((p) => Object.defineProperty(navigator, "platform", { get: () => p }), platform);
    const page = await context.newPage();
    await page.goto(`${server.origin}/`);
    await page.waitForSelector("body[data-ready]");
    assert.equal(await page.textContent("#goto-keys"), named, platform);
    assert.equal(await page.getAttribute("#goto-line", "aria-keyshortcuts"), announced, platform);
    await page.focus("#share");
    await page.keyboard.press(keys);
    assert.equal(await page.getByRole("textbox", { name: "Go to line" }).isVisible(), true, platform);
    await context.close();
  }
});

test("the program is kept across a reload", async () => {
  const { page, errors } = await openPage();
  await page.click(".cm-content > .cm-line:nth-child(1)");
  await page.keyboard.press("End");
  const before = await checks(page);
  await page.keyboard.type(" (* mine *)");
  await nextCheck(page, before);
  const typed = await page.evaluate(() => window.parserPage.text());
  assert.match(typed, /\(\* mine \*\)/);
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.equal(await page.evaluate(() => window.parserPage.text()), typed);
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("a share link holds the program, up to the longest the page states, and opens it elsewhere", async () => {
  const programs = [typical(16000), asciiNoise(40000), "MODULE Ä; (* ü *)\nBEGIN\nEND Ä;\n"];
  const { page, errors } = await openPage();
  const links = [];
  for (const text of programs) {
    await load(page, text);
    await page.focus("#share");
    await page.keyboard.press("Enter");
    const link = await page.inputValue("#share-link");
    assert.equal(page.url(), link, "the link is the page's address now");
    assert.ok(link.startsWith(`${server.origin}/#program=`) && link.length <= LINK_LIMIT, link.slice(0, 80));
    links.push(link);
    // Opened in another browser profile (nothing kept there), it loads the
    // program; the server only ever sees "/".
    const served = server.requests.length;
    const other = await openPage(link);
    assert.equal(await other.page.evaluate(() => window.parserPage.text()), text);
    assert.ok(server.requests.slice(served).every((r) => !r.includes("program")));
    await closePage(other.page);
  }
  // A link opened in the tab that shows the page already (only the
  // fragment changes, the page is not loaded again) loads its program, once
  // asked to: the editor holds a program of the student's own.
  await page.evaluate((hash) => { location.hash = hash; }, new URL(links[0]).hash);
  await page.click("#open-linked");
  await page.waitForFunction((t) => window.parserPage.text() === t, programs[0]);
  // Editing drops the fragment, which no longer holds the program.
  await page.click(".cm-content");
  await page.keyboard.type("x");
  await page.waitForFunction(() => location.hash === "");
  // Too long for a link: the page says so and makes none.
  await load(page, asciiNoise(50000));
  await page.click("#share");
  assert.equal(await page.inputValue("#share-link"), "");
  assert.match(await page.textContent("#share-note"), /too long for a link/);
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("a link never replaces the student's own program unasked: the page offers it, and either answer keeps the work", async () => {
  const own = "MODULE Mine;\nVAR x;\nBEGIN\n  x := 1\nEND Mine;\n";
  const shared = "MODULE Shared;\nBEGIN\nEND Shared;\n";
  const link = linkFor(`${server.origin}/`, shared);
  const { page, errors } = await openPage();
  await load(page, own);
  const offer = page.getByRole("group", { name: /holds a shared program/ });
  const text = () => page.evaluate(() => window.parserPage.text());
  const cases = [
    // how the link opens, the answer, the program then in the editor
    ["a new load", async () => { await page.goto("about:blank"); await page.goto(link); }, "Keep mine", own],
    ["the same tab", () => page.evaluate((h) => { location.hash = h; }, new URL(link).hash),
     "Open the shared program", shared],
  ];
  for (const [how, open, answer, after] of cases) {
    await open();
    await page.waitForSelector("body[data-ready]");
    await offer.waitFor();
    assert.equal(await text(), own, `${how}: nothing replaced yet`);
    await offer.getByRole("button", { name: answer }).click();
    assert.equal(await offer.isVisible(), false, how);
    assert.equal(await text(), after, how);
    assert.equal(new URL(page.url()).hash, "", `${how}: the address holds no other program`);
    assert.equal((await selection(page)).focused, true, how);
  }
  // Opening the shared one took one step of the history, which one undo
  // takes back; the page keeps what is there as it closes.
  await page.keyboard.press("Control+z");
  assert.equal(await text(), own);
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.equal(await text(), own);
  assert.equal(await offer.isVisible(), false);
  // Over an example as loaded, nothing is lost: the link opens at once.
  await pickExample(page, "clean");
  await page.goto("about:blank");
  await page.goto(link);
  await page.waitForSelector("body[data-ready]");
  assert.equal(await text(), shared);
  assert.equal(await offer.isVisible(), false);
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("Tab indents in the editor; Escape then Tab leaves it", async () => {
  const { page, errors } = await openPage();
  await load(page, "MODULE M;\nBEGIN\nx := 1\nEND M;\n");
  await page.click(".cm-content > .cm-line:nth-child(3)");
  await page.keyboard.press("Tab");
  assert.equal((await page.evaluate(() => window.parserPage.text())).split("\n")[2], "  x := 1");
  assert.equal((await selection(page)).focused, true);
  await page.keyboard.press("Escape");
  await page.keyboard.press("Tab");
  assert.equal((await selection(page)).focused, false);
  assert.equal(await page.evaluate(() => document.activeElement.tagName), "BUTTON");
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("the example list loads only when Load is chosen, and shows the example loaded", async () => {
  const { page, errors } = await openPage();
  assert.equal(await page.inputValue("#example"), "clean");
  const text = await page.evaluate(() => window.parserPage.text());
  const before = await checks(page);
  await page.focus("#example");
  for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowDown");
  const chosen = await page.inputValue("#example");
  assert.notEqual(chosen, "clean");
  await page.waitForTimeout(500);  // longer than the pause before a check
  assert.equal(await page.evaluate(() => window.parserPage.text()), text, "nothing loaded yet");
  assert.equal(await checks(page), before);
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  await nextCheck(page, before);
  assert.equal(await page.evaluate(() => window.parserPage.text()),
               examples.find((e) => e.name === chosen).text.replace(/\r\n?/g, "\n"));
  assert.equal(await page.inputValue("#example"), chosen);
  const loaded = () => page.textContent("#loaded-example");
  assert.equal(await loaded(), `Loaded: ${chosen}`);
  // Edited, it is still the example loaded, also after a reload; another
  // whole program is none.
  await page.click(".cm-content");
  const typed = await checks(page);
  await page.keyboard.type("x");
  await nextCheck(page, typed);
  assert.equal(await page.inputValue("#example"), chosen);
  assert.equal(await loaded(), `Loaded: ${chosen}, edited`);
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.equal(await page.inputValue("#example"), chosen);
  assert.equal(await loaded(), `Loaded: ${chosen}, edited`);
  await load(page, "MODULE M;\nBEGIN\nEND M;\n");
  assert.equal(await page.inputValue("#example"), "");
  assert.equal(await loaded(), "");
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("a hint's fix button mends the finding in one step, and one undo takes it back", async () => {
  const { page, errors } = await openPage();
  const text = "MODULE M;\nVAR x;\nBEGIN\n  x = 1\nEND M;\n";
  await load(page, text);
  const fix = page.locator("#findings .hints button.fix");
  assert.equal(await fix.textContent(), "Replace '=' with ':='");
  await fix.focus();
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => window.parserPage.text()), text.replace("x = 1", "x := 1"));
  assert.equal(await status(page), "Done, no syntax errors detected...\n");
  assert.equal(await page.locator("#findings li").count(), 0);
  assert.equal((await selection(page)).focused, true);
  await page.keyboard.press("Control+z");
  assert.equal(await page.evaluate(() => window.parserPage.text()), text);
  assert.deepEqual(errors, []);
  await closePage(page);
});

// A long message: the six relations expected.
const LONG_MESSAGE = "MODULE M;\nVAR x;\nBEGIN\n  IF x THEN x := 1 END\nEND M;\n";

test("desktop and phone, light and dark: the editor's top and the first finding in the first screen, the message whole", async () => {
  for (const [width, viewport] of [["desktop", DESKTOP], ["phone", PHONE]]) {
    for (const colorScheme of ["light", "dark"]) {
      const name = `${width}, ${colorScheme}`;
      const { page, errors } = await openPage(undefined, { viewport, colorScheme });
      await load(page, LONG_MESSAGE);
      const layout = await page.evaluate(() => {
        const box = (s) => document.querySelector(s).getBoundingClientRect();
        const scroller = document.querySelector(".cm-scroller");
        const message = document.querySelector(".cm-inline-message");
        const content = box(".cm-content");
        return {
          editorTop: box("#editor").top,
          editorWidth: box("#editor").width,
          // Every line of the wrapped message inside the editor's text.
          messageInside: [...message.getClientRects()].every((r) => r.left >= content.left - 1
                                                             && r.right <= content.right + 1),
          sideways: scroller.scrollWidth > scroller.clientWidth,
          pageSideways: document.documentElement.scrollWidth > innerWidth,
          introOpen: document.getElementById("intro").open,
          findingTop: box("#findings li").top,
          background: getComputedStyle(document.body).backgroundColor,
          editorBackground: getComputedStyle(document.querySelector(".cm-editor")).backgroundColor,
        };
      });
      assert.ok(layout.editorTop < viewport.height / 2, `${name}: editor at ${layout.editorTop}`);
      // On a phone the introduction starts folded away.
      assert.equal(layout.introOpen, width === "desktop", `${name}: the introduction unfolded`);
      assert.ok(layout.findingTop < viewport.height - 20, `${name}: the finding at ${layout.findingTop}`);
      // A taller window, a taller editor.
      const editorHeight = () => page.$eval(".cm-editor", (e) => e.getBoundingClientRect().height);
      const before = await editorHeight();
      await page.setViewportSize({ ...viewport, height: viewport.height + 200 });
      assert.equal(await editorHeight(), before + 200, `${name}: the editor grows with the window`);
      await page.setViewportSize(viewport);
      assert.equal(layout.messageInside, true, `${name}: message cut`);
      assert.equal(layout.sideways, false, `${name}: scrolls sideways`);
      assert.equal(layout.pageSideways, false, `${name}: the page scrolls sideways`);
      if (width === "phone") assert.ok(layout.editorWidth >= viewport.width - 20, `${name}: ${layout.editorWidth}`);
      const dark = colorScheme === "dark";
      for (const colour of [layout.background, layout.editorBackground]) {
        const [r, g, b] = colour.match(/\d+/g).map(Number);
        assert.equal(r + g + b < 3 * 128, dark, `${name}: background ${colour}`);
      }
      assert.equal(await page.textContent(".cm-inline-message"),
                   "Error 1: Parser: =, <, >, >=, <=, # expected, THEN found instead");
      await page.screenshot({ path: path.join(args.screenshots, `web-${width}-${colorScheme}.png`) });
      assert.deepEqual(errors, []);
      await closePage(page);
    }
  }
});

// axe-core's serious and critical violations of the page as it is now, as
// "rule: selectors" lines. (Injected past the page's script policy, which
// admits only the page's own script.)
async function axeViolations(page) {
  await page.evaluate(AXE);
  const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
  return violations.filter((v) => ["serious", "critical"].includes(v.impact))
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

test("axe-core finds no serious or critical violation: at load, with a fault shown, a link offered, go to line asked, in dark mode, at phone width", async () => {
  const showFault = (text) => async (page) => {
    await load(page, text);
    await page.click("#share");
  };
  // A fault whose hint carries a fix, its button shown.
  const showFix = async (page) => {
    await showFault("MODULE M;\nVAR x;\nBEGIN\n  x = 1\nEND M;\n")(page);
    await page.locator("#findings button.fix").waitFor();
  };
  const askLine = async (page) => {
    await load(page, typical(300));
    await page.click("#goto-line");
    await page.getByRole("textbox", { name: "Go to line" }).waitFor();
  };
  // A link's program offered beside the student's own.
  const offerLink = async (page) => {
    await load(page, "MODULE Mine;\nBEGIN\nEND Mine;\n");
    await page.goto("about:blank");
    await page.goto(linkFor(`${server.origin}/`, "MODULE Shared;\nBEGIN\nEND Shared;\n"));
    await page.waitForSelector("body[data-ready]");
    await page.waitForSelector("#link-offer", { state: "visible" });
  };
  const phone = asPhone(PHONE);
  const states = [
    // the state, the context's options, how the page gets there
    ["at load, light", {}, null],
    ["a fault with a fix shown, light", {}, showFix],
    ["a link offered, light", {}, offerLink],
    ["go to line asked, light", {}, askLine],
    ["at load, dark", { colorScheme: "dark" }, null],
    ["a fault shown, dark", { colorScheme: "dark" }, showFault(UNKNOWN_AT_LINE_END)],
    ["a fault with a fix shown, dark", { colorScheme: "dark" }, showFix],
    ["at load, phone", phone, null],
    ["a fault with a fix shown, phone", phone, showFix],
    ["go to line asked, phone", phone, askLine],
  ];
  for (const [name, options, prepare] of states) {
    const { page, errors } = await openPage(undefined, { colorScheme: "light", ...options, bypassCSP: true });
    if (prepare) await prepare(page);
    assert.deepEqual(await axeViolations(page), [], name);
    assert.deepEqual(errors, []);
    await closePage(page);
  }
});
