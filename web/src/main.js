// The page: an editor for one program, checked in the page itself by the
// checker compiled to WebAssembly after every pause in typing. The token at
// fault is underlined, with its message at the end of its line; the list
// below the editor names each finding's line and column (a click takes the
// cursor there) with its hints, and the status line shows exactly what the
// command line would print. The program is kept in the browser and can be
// shared as a link.
import { Compartment, EditorState, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration, EditorView, WidgetType, drawSelection, highlightActiveLine,
  keymap, lineNumbers,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, indentWithTab, isolateHistory } from "@codemirror/commands";
import { syntaxHighlighting } from "@codemirror/language";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import { gotoLine } from "@codemirror/search";
import { classHighlighter } from "@lezer/highlight";
import createModule from "checker-module";
import wasmBinary from "checker-bytes";
import examples from "examples-data";
import { loadChecker } from "./checker.js";
import {
  browserStorage, linkFor, LINK_LIMIT, programOfFragment, storedProgram, storeProgram,
} from "./keep.js";
import { languageSupport } from "./language.js";
import { spanOf, spanToRange } from "./positions.js";

const PAUSE_MS = 250;  // quiet time after typing before the next check
const storage = browserStorage();

const byId = (id) => document.getElementById(id);
const statusLine = byId("status");
const consoleNote = byId("console-note");
const findingsList = byId("findings");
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
    source: f.code,
    message: f.message,
    renderMessage: () => renderMessage(f),
  }));
  const related = findings.flatMap((f) => f.hints.filter(elsewhere(f)).map((h) => ({
    ...spanToRange(doc, spanOf(h.related)),
    severity: "hint",
    source: f.code,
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

const placeText = (f) => `Line ${f.line}, column ${f.column}`;

// The list below the editor: each finding's place (a button that takes the
// cursor there), its message and its hints.
function showFindings(doc, findings) {
  findingsList.replaceChildren(...findings.map((f, i) => {
    const item = element("li", `finding finding-${severityOf(f)}`);
    const place = spanOf(f)
      ? button("finding-place", placeText(f), () => goToFinding(i))
      : element("span", "finding-place", "No line");
    item.append(place, " ", renderMessage(f, { doc, applyFix: (h) => applyFix(i, h) }));
    return item;
  }));
}

// The console names the line of the character after the token at fault,
// which is the next line when the token ends its line; the note says so
// where the two differ, so that the two numbers on the page agree.
function showConsoleNote(ending) {
  const differs = ending && spanOf(ending) && ending.consoleLine != null && ending.consoleLine !== ending.line;
  consoleNote.hidden = !differs;
  consoleNote.textContent = differs
    ? `The command line says line ${ending.consoleLine} because it has already read on to the start `
      + `of that line when it stops. The mistake itself is on line ${ending.line}, column ${ending.column}.`
    : "";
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
  let answer;
  try {
    answer = checker.check(state.doc.toString());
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
  showFindings(state.doc, findings);
  showConsoleNote(ending);
  statusLine.textContent = answer.status;
  pageState.lastCheckMs = performance.now() - started;  // the check with its marks
  pageState.checks += 1;
  statusLine.dataset.checks = String(pageState.checks);
  storeProgram(storage, state.doc.toString());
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

// Puts a whole program in the editor and checks it. The example list then
// shows the example it is, or none.
function setText(text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
  showLoadedExample();
  runCheck();
}

// Puts the cursor on the token of `finding`, in view, and the focus in the
// editor.
function revealFinding(finding) {
  const { from, to } = spanToRange(view.state.doc, spanOf(finding));
  view.dispatch({ selection: { anchor: from, head: to },
                  effects: EditorView.scrollIntoView(from, { y: "center" }) });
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

// The program to start with: a link's, else the one kept, else the first
// example.
function startingProgram() {
  const linked = programOfFragment(location.hash);
  if (linked !== null) return linked;
  const kept = storedProgram(storage);
  if (kept !== null) return kept;
  return (examples.find((e) => e.name === "clean") ?? examples[0]).text;
}

window.addEventListener("hashchange", () => {
  const linked = programOfFragment(location.hash);
  if (linked !== null && linked !== view.state.doc.toString()) setText(linked);
});

// ---- Examples ---------------------------------------------------------------

// The list only chooses; the Load button loads, so that moving through the
// list with the arrow keys loads nothing. The list then shows the example
// loaded, edited or not, until another whole program is put in.
function fillExamples() {
  for (const { name } of examples) examplePicker.append(new Option(name, name));
  byId("load-example").addEventListener("click", () => {
    const chosen = examples.find((e) => e.name === examplePicker.value);
    if (chosen) setText(chosen.text);
  });
}

function showLoadedExample() {
  const text = view.state.doc.toString();
  const loaded = examples.find((e) => e.text.replace(/\r\n?/g, "\n") === text);
  examplePicker.value = loaded?.name ?? "";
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
        keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab, { key: "Mod-Alt-g", run: gotoLine }]),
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

async function start() {
  checker = await loadChecker(createModule, { wasmBinary });
  pageState.nesting = checker.nesting;
  byId("nesting-limit").textContent = String(checker.nesting);
  fillExamples();
  view = makeEditor(startingProgram());
  showLoadedExample();
  byId("goto-line").addEventListener("click", () => gotoLine(view));
  byId("share").addEventListener("click", share);
  runCheck();
  pageState.readyMs = performance.now();
  document.body.dataset.ready = "true";
}

window.parserPage = {
  state: pageState, setText, text: () => view.state.doc.toString(), check: (text) => checker.check(text),
  cursor: () => view.state.selection.main, hasFocus: () => view.hasFocus,
};
start().catch((error) => {
  console.error("the checker could not be loaded:", error);
  statusLine.textContent = `The checker could not be loaded: ${error}`;
});
