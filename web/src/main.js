// The page: an editor for one program, checked in the page itself by the
// checker compiled to WebAssembly after every pause in typing. The token at
// fault is underlined, with its message at the end of its line; the list
// below the editor names each finding's line and column (a click takes the
// cursor there) with its hints, and the status line shows exactly what the
// command line would print. The program is kept in the browser and can be
// shared as a link.
import { Compartment, EditorState, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration, EditorView, WidgetType, drawSelection, getDialog, highlightActiveLine,
  keymap, lineNumbers, runScopeHandlers, showDialog,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, indentWithTab, isolateHistory } from "@codemirror/commands";
import { syntaxHighlighting } from "@codemirror/language";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import { classHighlighter } from "@lezer/highlight";
import createModule from "checker-module";
import deflatedModule from "checker-bytes-deflated";
import examples from "examples-data";
import { loadChecker } from "./checker.js";
import { browserStorage, keepWork, keptWork, linkFor, LINK_LIMIT, programOfFragment } from "./keep.js";
import { languageSupport } from "./language.js";
import { byteColumnToIndex, spanOf, spanToRange } from "./positions.js";

const PAUSE_MS = 250;  // quiet time after typing before the next check
const storage = browserStorage();

const byId = (id) => document.getElementById(id);
const statusLine = byId("status");
const consoleNote = byId("console-note");
const findingsList = byId("findings");
const nothingFound = byId("findings-none");
const examplePicker = byId("example");
const faultButton = byId("show-fault");

// ---- The message at the end of the faulty line ---------------------------

class MessageWidget extends WidgetType {
  constructor(text, severity) {
    super();
    this.text = text;
    this.severity = severity;
  }
  eq(other) { return other.text === this.text && other.severity === this.severity; }
  toDOM() {
    const span = document.createElement("span");
    span.className = `cm-inline-message cm-inline-${this.severity}`;
    span.textContent = this.text;
    return span;
  }
}

const setMessages = StateEffect.define();

// The inline messages, moved along with edits until the next check
// replaces them.
const messageField = StateField.define({
  create: () => Decoration.none,
  update(messages, tr) {
    messages = messages.map(tr.changes);
    for (const effect of tr.effects) if (effect.is(setMessages)) messages = effect.value;
    return messages;
  },
  provide: (field) => EditorView.decorations.from(field),
});

// ---- From the checker's result to the editor's marks ---------------------

function severityOf(finding) {
  return finding.severity === "warning" ? "warning" : "error";
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text != null) node.textContent = text;
  return node;
}

function button(className, text, onClick) {
  const node = element("button", className, text);
  node.type = "button";
  node.addEventListener("click", onClick);
  return node;
}

// What a fix button says: the text it removes and the text it puts there.
function fixLabel(fix, doc) {
  const { from, to } = spanToRange(doc, spanOf(fix));
  const old = doc.sliceString(from, to);
  if (!old) return `Insert '${fix.text}'`;
  if (!fix.text) return `Delete '${old}'`;
  return `Replace '${old}' with '${fix.text}'`;
}

// A finding's message and its hints; with `act` (the list below the
// editor), a hint that carries a fix gets a button that applies it.
function renderMessage(finding, act) {
  const box = element("div", "finding-message");
  box.append(element("span", "message-text", finding.message));
  if (finding.hints?.length) {
    const list = element("ul", "hints");
    finding.hints.forEach((hint, h) => {
      const item = element("li", null, hint.text);
      if (act && hint.fix) {
        item.append(" ", button("fix", fixLabel(hint.fix, act.doc), () => act.applyFix(h)));
      }
      list.append(item);
    });
    box.append(list);
  }
  return box;
}

// Each finding with a place, and each of its hints that refers to another
// place (the name in the module's heading, where a ';' is missing), marked
// as a hint there.
const samePlace = (a, b) => ["line", "column", "endLine", "endColumn"].every((k) => a[k] === b[k]);
const elsewhere = (f) => (h) => spanOf(h.related) && !samePlace(h.related, f);

function diagnosticsOf(doc, findings) {
  const marks = findings.filter(spanOf).map((f) => ({
    ...spanToRange(doc, spanOf(f)),
    severity: severityOf(f),
    source: "parser",
    message: f.message,
    renderMessage: () => renderMessage(f),
  }));
  const related = findings.flatMap((f) => f.hints.filter(elsewhere(f)).map((h) => ({
    ...spanToRange(doc, spanOf(h.related)),
    severity: "hint",
    source: "parser",
    message: h.text,
  })));
  return [...marks, ...related];
}

function messagesOf(doc, findings) {
  const widgets = findings.filter(spanOf).map((f) => {
    const { from } = spanToRange(doc, spanOf(f));
    return Decoration.widget({ widget: new MessageWidget(f.message, severityOf(f)), side: 1 })
      .range(doc.lineAt(from).to);
  });
  return Decoration.set(widgets, true);
}

// The column of a finding's place as the editor counts it, in characters
// (the checker counts bytes of UTF-8), so that it agrees with go to line.
function editorColumn(doc, place) {
  if (place.line > doc.lines) return place.column;
  return byteColumnToIndex(doc.line(place.line).text, place.column) + 1;
}

const placeText = (doc, f) => `line ${f.line}, column ${editorColumn(doc, f)}`;
const capitalised = (text) => text[0].toUpperCase() + text.slice(1);

// The list below the editor: each finding's place (a button that takes the
// cursor there), its message and its hints; for a clean program, a line
// that says so.
function showFindings(doc, findings, outcome) {
  findingsList.replaceChildren(...findings.map((f, i) => {
    const item = element("li", `finding finding-${severityOf(f)}`);
    const place = spanOf(f)
      ? button("finding-place", capitalised(placeText(doc, f)), () => goToFinding(i))
      : element("span", "finding-place", "No line");
    item.append(place, " ", renderMessage(f, { doc, applyFix: (h) => applyFix(i, h) }));
    return item;
  }));
  nothingFound.hidden = !(outcome === "clean" && findings.length === 0);
}

const listed = new Intl.ListFormat("en", { type: "conjunction" });

// The console names the line of the character after a finding's token,
// which is the next line when the token ends its line; the note names each
// finding, warnings too, whose console line so differs from its place in
// the list, so that the numbers on the page agree.
function showConsoleNote(doc, findings) {
  const differing = findings.filter((f) => spanOf(f) && f.consoleLine != null && f.consoleLine !== f.line);
  consoleNote.textContent = differing.length === 0 ? ""
    : `The command line says ${listed.format(differing.map((f) => `line ${f.consoleLine} for the `
        + `${severityOf(f)} on ${placeText(doc, f)}`))}: after a token that ends its line, it has `
      + "already read on to the start of the next line when it reports.";
}

// ---- Checking -------------------------------------------------------------

let checker = null;
let view = null;
let pending = 0;
// The last check: the document it checked and its findings, which the
// list's buttons act on.
let checked = { doc: null, findings: [], ending: null };
// What tests and the benchmark read: how many checks ran, the last one's
// time (with its marks and status line), and when the page first showed a
// result.
const pageState = { checks: 0, lastCheckMs: 0, readyMs: 0, nesting: 0 };

function runCheck() {
  clearTimeout(pending);
  pending = 0;
  const state = view.state;
  const started = performance.now();
  const text = state.doc.toString();
  let answer;
  try {
    answer = checker.check(text);
  } catch (error) {
    console.error("the check failed:", error);
    statusLine.textContent = `The check failed: ${error}`;
    return;
  }
  const findings = answer.result.findings ?? [];
  const ending = answer.result.outcome === "clean" ? null : findings.at(-1) ?? null;
  checked = { doc: state.doc, findings, ending };
  view.dispatch(setDiagnostics(state, diagnosticsOf(state.doc, findings)),
                { effects: setMessages.of(messagesOf(state.doc, findings)) });
  showFindings(state.doc, findings, answer.result.outcome);
  showConsoleNote(state.doc, findings);
  statusLine.textContent = answer.status;
  pageState.lastCheckMs = performance.now() - started;  // the check with its marks
  pageState.checks += 1;
  statusLine.dataset.checks = String(pageState.checks);
  keepWork(storage, { text, example: loadedExample });
  showLoadedExample(text);
  updateFaultButton();
}

function scheduleCheck() {
  clearTimeout(pending);
  pending = setTimeout(runCheck, PAUSE_MS);
}

// The list's buttons act on the text as it is now: a check still waiting
// for the pause to end runs first.
function checkedNow() {
  if (pending || checked.doc !== view.state.doc) runCheck();
  return checked;
}

// Puts a whole program in the editor (one step of the history) and checks
// it. The example list then shows `example`, the example loaded, by default
// the one whose text it is, or none.
function setText(text, example = exampleWithText(text)) {
  setLoadedExample(example);
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
  runCheck();
}

// Scrolls `pos` into view with a third of the editor's height around it.
// The editor scrolls first; the window scrolls only where the editor is not
// in it, so that the editor, sized to fit the window, stays in place (to
// centre the line would centre it in the window as well, moving the page).
function intoView(editor, pos) {
  return EditorView.scrollIntoView(pos, { y: "nearest", yMargin: editor.scrollDOM.clientHeight / 3 });
}

// Puts the cursor on the token of `finding`, in view, and the focus in the
// editor.
function revealFinding(finding) {
  const { from, to } = spanToRange(view.state.doc, spanOf(finding));
  view.dispatch({ selection: { anchor: from, head: to }, effects: intoView(view, from) });
  view.focus();
}

function goToFinding(i) {
  const finding = checkedNow().findings[i];
  if (finding && spanOf(finding)) revealFinding(finding);
}

// Applies the fix of hint `h` of finding `i` as one step of the history, so
// that one undo takes it back, and checks the result at once.
function applyFix(i, h) {
  const fix = checkedNow().findings[i]?.hints[h]?.fix;
  if (!fix) return;
  const { from, to } = spanToRange(view.state.doc, spanOf(fix));
  view.dispatch({ changes: { from, to, insert: fix.text }, selection: { anchor: from + fix.text.length },
                  annotations: isolateHistory.of("full"), userEvent: "input.fix" });
  runCheck();
  view.focus();
}

// ---- The fault kept in sight ----------------------------------------------

// The button over the editor that brings the error into view shows while
// the error's line is scrolled out of the editor or the window. The place
// is read when the editor measures, by then maybe for a later text: an
// error of an earlier text has no place in it and shows no button.
function faultInSight() {
  const ending = checked.ending;
  if (!ending || !spanOf(ending) || checked.doc !== view.state.doc) return null;
  const place = view.coordsAtPos(spanToRange(view.state.doc, spanOf(ending)).from);
  const box = view.scrollDOM.getBoundingClientRect();
  const top = Math.max(box.top, 0);
  const bottom = Math.min(box.bottom, window.innerHeight);
  return { ending, inSight: place !== null && place.top >= top && place.bottom <= bottom };
}

function updateFaultButton() {
  view.requestMeasure({
    key: faultButton,
    read: faultInSight,
    write: (fault) => {
      faultButton.hidden = !fault || fault.inSight;
      if (fault) faultButton.textContent = `Show the ${severityOf(fault.ending)} on line ${fault.ending.line}`;
    },
  });
}

faultButton.addEventListener("click", () => {
  if (checked.ending) revealFinding(checked.ending);
});
window.addEventListener("scroll", () => view && updateFaultButton(), { passive: true });

// ---- Keeping and sharing --------------------------------------------------

// The page's address without a fragment.
const pageAddress = () => location.href.replace(/#.*$/, "");

// The share button puts the program into the page's URL fragment and shows
// the link, selected to be copied; nothing is sent anywhere.
function share() {
  const link = linkFor(pageAddress(), view.state.doc.toString());
  const box = byId("share-box");
  const field = byId("share-link");
  const note = byId("share-note");
  box.hidden = false;
  if (link === null) {
    field.value = "";
    note.textContent = `This program is too long for a link (a link holds at most ${LINK_LIMIT} `
      + "characters): copy the text itself instead.";
    return;
  }
  window.history.replaceState(null, "", link);
  field.value = link;
  field.focus();
  field.select();
  note.textContent = "Copy this link and send it: it holds the whole program. Nothing has been sent.";
  navigator.clipboard?.writeText(link).then(
    () => { note.textContent = "The link is copied: paste it to send it. It holds the whole program."; },
    () => {});
}

// Once the program changes, a fragment in the address no longer holds it:
// it is dropped, so that a reload restores the program as kept.
function dropStaleFragment() {
  if (location.hash) window.history.replaceState(null, "", pageAddress());
}

// A link's program replaces the editor's text `text` only where that loses
// nothing (the text is empty, or an example as loaded); else the page
// offers it beside the student's own and replaces nothing unasked.
function linkAction(linked, text) {
  if (linked === null || linked === text) return "none";
  return text.trim() === "" || exampleWithText(text) !== null ? "open" : "offer";
}

const linkOffer = byId("link-offer");
let offered = null;  // the program of the link on offer

function offerLink(linked) {
  offered = linked;
  byId("link-offer-text").textContent = "The link you opened holds a shared program; the editor still "
    + "shows yours. Opening the shared one puts it in place of yours (Undo brings yours back).";
  linkOffer.hidden = false;
}

// Either choice closes the offer and puts the focus back in the editor.
function answerOffer(open) {
  const linked = offered;
  offered = null;
  linkOffer.hidden = true;
  if (open) setText(linked);
  else dropStaleFragment();
  view.focus();
}

byId("open-linked").addEventListener("click", () => answerOffer(true));
byId("keep-mine").addEventListener("click", () => answerOffer(false));

window.addEventListener("hashchange", () => {
  const linked = programOfFragment(location.hash);
  const action = linkAction(linked, view.state.doc.toString());
  if (action === "open") setText(linked);
  if (action === "offer") offerLink(linked);
});

// ---- Examples ---------------------------------------------------------------

// The list only chooses; the Load button loads, so that moving through the
// list with the arrow keys loads nothing. The example loaded stays shown, in
// the list and in words beside it, edited or not and across a reload, until
// another whole program is put in.
const unixLines = (text) => text.replace(/\r\n?/g, "\n");  // as the editor keeps them
const exampleNamed = (name) => examples.find((e) => e.name === name) ?? null;
const exampleWithText = (text) => examples.find((e) => unixLines(e.text) === text)?.name ?? null;
let loadedExample = null;  // the name of the example loaded, or null

function fillExamples() {
  for (const { name } of examples) examplePicker.append(new Option(name, name));
  byId("load-example").addEventListener("click", () => {
    const chosen = exampleNamed(examplePicker.value);
    if (chosen) setText(unixLines(chosen.text), chosen.name);
  });
}

function setLoadedExample(name) {
  loadedExample = exampleNamed(name)?.name ?? null;
  examplePicker.value = loadedExample ?? "";
}

// The words beside the list, for the editor's text `text`.
function showLoadedExample(text) {
  const example = exampleNamed(loadedExample);
  byId("loaded-example").textContent = example === null ? ""
    : `Loaded: ${example.name}${unixLines(example.text) === text ? "" : ", edited"}`;
}

// The work to start with: the one kept, else the first example.
function startingWork() {
  const kept = keptWork(storage);
  if (kept !== null) return kept;
  const first = exampleNamed("clean") ?? examples[0];
  return { text: unixLines(first.text), example: first.name };
}

// ---- The editor -------------------------------------------------------------

// The editor's own parts (cursor, selection, gutters, dialogs) follow the
// colour scheme of the system; the page and the highlighting follow it in
// style.css.
const darkScheme = window.matchMedia("(prefers-color-scheme: dark)");
const scheme = new Compartment();
const schemeOf = () => EditorView.darkTheme.of(darkScheme.matches);
darkScheme.addEventListener("change", () => view.dispatch({ effects: scheme.reconfigure(schemeOf()) }));

function makeEditor(text) {
  return new EditorView({
    parent: byId("editor"),
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(), history(), drawSelection(), highlightActiveLine(), EditorView.lineWrapping,
        keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab, GOTO_LINE]),
        languageSupport, syntaxHighlighting(classHighlighter), scheme.of(schemeOf()),
        lintGutter(), messageField,
        EditorView.updateListener.of((update) => {
          if (update.docChanged) {
            scheduleCheck();
            dropStaleFragment();
          }
          if (update.docChanged || update.viewportChanged || update.geometryChanged) updateFaultButton();
        }),
        EditorView.domEventHandlers({ scroll: () => updateFaultButton() }),
        // The text is in the Tab order already, being editable; the
        // explicit tabindex tells checkers that its scrolled box can be
        // reached from the keyboard.
        EditorView.contentAttributes.of({ "aria-label": "Program", tabindex: "0" }),
      ],
    }),
  });
}

// Go to line: asks for a line, or a line and a column ("12:5"), both counted
// from 1 as the list of findings counts them (the column in characters), and
// puts the cursor there, in view. Any other answer just closes the dialog.
const LINE_AND_COLUMN = /^\s*(\d+)\s*(?::\s*(\d+)\s*)?$/;

function goToLine(editor) {
  const open = getDialog(editor, "cm-goto-line");
  if (open) {
    open.dom.querySelector("input")?.select();
    return true;
  }
  const { doc, selection } = editor.state;
  const { close, result } = showDialog(editor, {
    class: "cm-goto-line", label: "Go to line (or line:column)", submitLabel: "Go", focus: true,
    input: { type: "text", name: "line", value: String(doc.lineAt(selection.main.head).number) },
  });
  result.then((form) => {
    const answer = form && LINE_AND_COLUMN.exec(form.elements.line.value);
    if (!answer) {
      editor.dispatch({ effects: close });
      return;
    }
    const now = editor.state.doc;
    const line = now.line(Math.min(Math.max(Number(answer[1]), 1), now.lines));
    const at = line.from + Math.min(Math.max(Number(answer[2] ?? 1) - 1, 0), line.length);
    editor.dispatch({ selection: { anchor: at }, effects: [close, intoView(editor, at)] });
  });
  return true;
}

// Ctrl+Alt+G, or Cmd+Option+G on Apple's systems (the editor's "Mod"), in
// the editor and, through the page's scope, anywhere else on the page.
const GOTO_LINE = { key: "Mod-Alt-g", run: goToLine, scope: "editor page" };
const apple = /Mac|iPhone|iPad|iPod/.test(navigator.platform);
byId("goto-keys").textContent = apple ? "Cmd+Option+G" : "Ctrl+Alt+G";
byId("goto-line").setAttribute("aria-keyshortcuts", apple ? "Meta+Alt+G" : "Control+Alt+G");
window.addEventListener("keydown", (event) => {
  if (view && !view.hasFocus && !event.defaultPrevented && runScopeHandlers(view, event, "page")) {
    event.preventDefault();
  }
});

// On a narrow or a low window the introduction starts folded, so that the
// editor starts near the top; style.css says which windows are so (--intro).
const introStyle = getComputedStyle(document.documentElement).getPropertyValue("--intro");
if (introStyle.trim() === "folded") byId("intro").open = false;

// The editor's height is what the window leaves below it (style.css): the
// page keeps --editor-top at the editor's place in the page as what is
// above it changes (the toolbar wraps, the introduction unfolds, the share
// box opens).
function placeEditor() {
  const top = byId("editor").getBoundingClientRect().top + window.scrollY;
  document.documentElement.style.setProperty("--editor-top", `${Math.round(top)}px`);
}
const aboveEditor = new ResizeObserver(placeEditor);
for (const part of document.querySelectorAll("header, .toolbar, #share-box, #link-offer")) aboveEditor.observe(part);

// The module's bytes, as the bundle holds them deflate-compressed (build.mjs),
// inflated by the browser's own decompressor.
function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
  return new Response(stream).arrayBuffer();
}

async function start() {
  checker = await loadChecker(createModule, { wasmBinary: await inflate(deflatedModule) });
  pageState.nesting = checker.nesting;
  byId("nesting-limit").textContent = String(checker.nesting);
  fillExamples();
  const work = startingWork();
  const linked = programOfFragment(location.hash);
  const action = linkAction(linked, work.text);
  view = makeEditor(action === "open" ? linked : work.text);
  setLoadedExample(action === "open" ? exampleWithText(linked) : work.example);
  if (action === "offer") offerLink(linked);
  byId("goto-line").addEventListener("click", () => goToLine(view));
  byId("share").addEventListener("click", share);
  runCheck();
  pageState.readyMs = performance.now();
  document.body.dataset.ready = "true";
}

// What is typed in the pause before a check is kept as the page closes.
window.addEventListener("pagehide", () => {
  if (view) keepWork(storage, { text: view.state.doc.toString(), example: loadedExample });
});

window.parserPage = {
  state: pageState, setText, text: () => view.state.doc.toString(), check: (text) => checker.check(text),
  cursor: () => view.state.selection.main, hasFocus: () => view.hasFocus,
};
start().catch((error) => {
  console.error("the checker could not be loaded:", error);
  statusLine.textContent = `The checker could not be loaded: ${error}`;
});
