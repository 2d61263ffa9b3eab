// The built page in Chromium (Debian's, driven by playwright-core), served
// on 127.0.0.1: it loads without console errors and asks for nothing but its
// own files; each example shows its expected output in the status line;
// typing a fault underlines the token at fault and mending it clears the
// mark; nesting past the limit gives the report and the page checks on; the
// page works opened from its folder as well; it links the licences of what
// it bundles. Then what a student meets: the finding's place and the
// console's line, findings that take the cursor to their token, the fault
// brought into view, go to line, the program kept across a reload and
// shared as a link, Tab in the editor, the example list, the fix button, the
// page at phone width and in dark mode, and axe-core's verdict. Screenshots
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
  assert.deepEqual(await page.locator("#findings .hints li").allTextContents(), ["did you mean 'mean' (declared on line 2)?"]);

  before = await checks(page);
  for (let i = 0; i < 3; i++) await page.keyboard.press("Backspace");
  await page.keyboard.type("ean");
  await nextCheck(page, before);
  assert.equal(await status(page), "Done, no syntax errors detected...\n");
  assert.deepEqual(await marks(page), []);
  assert.equal(await page.locator(".cm-inline-message").count(), 0);
  assert.equal(await page.locator("#findings li").count(), 0);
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

test("the finding names its token's line and column; a note explains the console's other number", async () => {
  const { page, errors } = await openPage();
  const cases = [
    // program, the finding's place, the status line, the note (null: none)
    [UNKNOWN_AT_LINE_END, "Line 9, column 9", "10: Error 4: Unknown Identifier\n",
     "The command line says line 10 because it has already read on to the start of that line when "
     + "it stops. The mistake itself is on line 9, column 9."],
    // A blank after the token: the console names the token's own line.
    ["MODULE M;\nBEGIN\n  WRITE meen \nEND M;\n", "Line 3, column 9", "3: Error 4: Unknown Identifier\n", null],
  ];
  for (const [text, place, shown, note] of cases) {
    await load(page, text);
    assert.equal(await page.textContent("#findings .finding-place"), place);
    assert.equal(await page.textContent("#findings .message-text"), "Error 4: Unknown Identifier");
    assert.equal(await status(page), shown);
    assert.equal(await page.isVisible("#console-note"), note !== null, place);
    if (note) assert.equal(await page.textContent("#console-note"), note);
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

test("an error out of sight after a check: the control over the editor brings it into view", async () => {
  const { page, errors } = await openPage();
  const text = typical(5000).replace("  WRITE total\n", "  WRITE totl\n");
  await load(page, text);
  const line = text.split("\n").indexOf("  WRITE totl") + 1;
  assert.equal(await page.isVisible("#show-fault"), true);
  assert.equal(await page.textContent("#show-fault"), `Show the error on line ${line}`);
  assert.equal(await inEditorView(page, ".cm-lintRange-error"), false);
  await page.click("#show-fault");
  assert.deepEqual(await selection(page), { line, text: "totl", focused: true });
  assert.equal(await inEditorView(page, ".cm-lintRange-error"), true);
  await page.waitForSelector("#show-fault", { state: "hidden" });
  // An error in sight needs no control.
  await load(page, "MODULE M;\nBEGIN\n  WRITE y\nEND M;\n");
  assert.equal(await page.isVisible("#show-fault"), false);
  assert.deepEqual(errors, []);
  await closePage(page);
});

test("go to line: the button and Ctrl+Alt+G ask for a line and put the cursor there", async () => {
  const { page, errors } = await openPage();
  await load(page, typical(300));
  for (const [open, line] of [[() => page.click("#goto-line"), 120], [() => page.keyboard.press("Control+Alt+G"), 250]]) {
    await open();
    const field = page.getByRole("textbox", { name: "Go to line" });
    await field.fill(String(line));
    await field.press("Enter");
    assert.deepEqual(await selection(page), { line, text: "", focused: true });
    assert.equal(await inEditorView(page, ".cm-activeLine"), true, `line ${line} in view`);
  }
  assert.deepEqual(errors, []);
  await closePage(page);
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
    assert.ok(link.startsWith(`${server.origin}/#program=`) && link.length <= 64000, link.slice(0, 80));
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
  // fragment changes, the page is not loaded again) loads its program.
  await page.evaluate((hash) => { location.hash = hash; }, new URL(links[0]).hash);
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
  // Edited, it is still the example loaded; another whole program is none.
  await page.click(".cm-content");
  await page.keyboard.type("x");
  assert.equal(await page.inputValue("#example"), chosen);
  await load(page, "MODULE M;\nBEGIN\nEND M;\n");
  assert.equal(await page.inputValue("#example"), "");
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

test("desktop and phone, light and dark: the editor's top in the first screen, the message whole", async () => {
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
          background: getComputedStyle(document.body).backgroundColor,
          editorBackground: getComputedStyle(document.querySelector(".cm-editor")).backgroundColor,
        };
      });
      assert.ok(layout.editorTop < viewport.height / 2, `${name}: editor at ${layout.editorTop}`);
      // A taller window, a taller editor.
      const editorHeight = () => page.$eval(".cm-editor", (e) => e.getBoundingClientRect().height);
      const before = await editorHeight();
      await page.setViewportSize({ ...viewport, height: viewport.height + 200 });
      assert.equal(await editorHeight(), before + 200, `${name}: the editor grows with the window`);
      await page.setViewportSize(viewport);
      assert.equal(layout.messageInside, true, `${name}: message cut`);
      assert.equal(layout.sideways, false, `${name}: scrolls sideways`);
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

test("axe-core finds no serious or critical violation: at load, with a fault shown, in dark mode", async () => {
  const states = [
    ["at load, light", "light", null],
    ["a fault with a fix shown, light", "light", "MODULE M;\nVAR x;\nBEGIN\n  x = 1\nEND M;\n"],
    ["at load, dark", "dark", null],
    ["a fault shown, dark", "dark", UNKNOWN_AT_LINE_END],
  ];
  for (const [name, colorScheme, text] of states) {
    const { page, errors } = await openPage(undefined, { colorScheme, bypassCSP: true });
    if (text) {
      await load(page, text);
      await page.click("#share");
    }
    assert.deepEqual(await axeViolations(page), [], name);
    assert.deepEqual(errors, []);
    await closePage(page);
  }
});
