// The page: an editor for one program, checked in the page itself by the
// checker compiled to WebAssembly after every pause in typing. The status
// line shows what the command line would print; the token at fault is
// underlined, with its message at the end of its line and its hints in the
// list of findings below the editor.
import { EditorState, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration, EditorView, WidgetType, drawSelection, highlightActiveLine,
  keymap, lineNumbers,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { defaultHighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import createModule from "checker-module";
import wasmBinary from "checker-bytes";
import examples from "examples-data";
import { loadChecker } from "./checker.js";
import { languageSupport } from "./language.js";
import { spanOf, spanToRange } from "./positions.js";

const PAUSE_MS = 250;  // quiet time after typing before the next check

const statusLine = document.getElementById("status");
const findingsList = document.getElementById("findings");
const examplePicker = document.getElementById("example");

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

function renderMessage(finding) {
  const box = document.createElement("div");
  box.className = "finding-message";
  box.textContent = finding.message;
  if (finding.hints?.length) {
    const list = document.createElement("ul");
    list.className = "hints";
    for (const hint of finding.hints) {
      const item = document.createElement("li");
      item.textContent = hint.text;
      list.append(item);
    }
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

function showFindings(findings) {
  findingsList.replaceChildren(...findings.map((f) => {
    const item = document.createElement("li");
    item.className = `finding finding-${severityOf(f)}`;
    const where = f.line != null ? `line ${f.line}, column ${f.column}` : "no position";
    const head = document.createElement("div");
    head.textContent = `${f.code} (${where}): `;
    head.append(renderMessage(f));
    item.append(head);
    return item;
  }));
}

// ---- Checking -------------------------------------------------------------

let checker = null;
let view = null;
let pending = 0;
// What tests and the benchmark read: how many checks ran, the last one's
// time (with its marks and status line), and when the page first showed a
// result.
const pageState = { checks: 0, lastCheckMs: 0, readyMs: 0, nesting: 0 };

function runCheck() {
  clearTimeout(pending);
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
  view.dispatch(setDiagnostics(state, diagnosticsOf(state.doc, findings)),
                { effects: setMessages.of(messagesOf(state.doc, findings)) });
  showFindings(findings);
  statusLine.textContent = answer.status;
  pageState.lastCheckMs = performance.now() - started;  // the check with its marks
  pageState.checks += 1;
  statusLine.dataset.checks = String(pageState.checks);
}

function scheduleCheck() {
  clearTimeout(pending);
  pending = setTimeout(runCheck, PAUSE_MS);
}

function setText(text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
  runCheck();
}

// ---- The page -------------------------------------------------------------

function fillExamples() {
  for (const { name } of examples) {
    const option = document.createElement("option");
    option.value = name;
    option.textContent = name;
    examplePicker.append(option);
  }
  // The list shows its first entry, "Load an example…", again once an
  // example is loaded: picking the entry already shown fires no change, so
  // this keeps every example one pick away, the one just loaded too.
  examplePicker.addEventListener("change", () => {
    const chosen = examples.find((e) => e.name === examplePicker.value);
    examplePicker.value = "";
    if (chosen) setText(chosen.text);
  });
}

function makeEditor(text) {
  return new EditorView({
    parent: document.getElementById("editor"),
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(), history(), drawSelection(), highlightActiveLine(),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        languageSupport, syntaxHighlighting(defaultHighlightStyle),
        lintGutter(), messageField,
        EditorView.updateListener.of((update) => { if (update.docChanged) scheduleCheck(); }),
        EditorView.contentAttributes.of({ "aria-label": "Program" }),
      ],
    }),
  });
}

async function start() {
  checker = await loadChecker(createModule, { wasmBinary });
  pageState.nesting = checker.nesting;
  document.getElementById("nesting-limit").textContent = String(checker.nesting);
  fillExamples();
  const first = examples.find((e) => e.name === "clean") ?? examples[0];
  view = makeEditor(first.text);
  runCheck();
  pageState.readyMs = performance.now();
  document.body.dataset.ready = "true";
}

window.parserPage = {
  state: pageState, setText, text: () => view.state.doc.toString(), check: (text) => checker.check(text),
};
start().catch((error) => {
  console.error("the checker could not be loaded:", error);
  statusLine.textContent = `The checker could not be loaded: ${error}`;
});
