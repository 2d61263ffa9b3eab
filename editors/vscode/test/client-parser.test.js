// The bundled client with the real server: the program that PARSER_PROGRAM
// names (the built parser, under ctest), started as parser.path --lsp,
// inside a stand-in of the editor's API. A faulty example gets its
// diagnostic on the token at fault; hover, definition and the outline go
// through the providers the client registers; mending the fault clears it.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { root } = require('./support');
const { createVscode, textDocument } = require('./fixtures/fake-vscode');
const { scratchFolder, bundle, loadClient, until } = require('./fixtures/client-harness');

const program = process.env.PARSER_PROGRAM;
const scratch = scratchFolder(test);

// Of a range, [[start line, start character], [end line, end character]].
const span = (range) => [range.start, range.end].map((p) => [p.line, p.character]);

test('with parser --lsp the editor gets diagnostics, hover, definition and the outline', async () => {
  assert.ok(program, 'PARSER_PROGRAM must name the built parser program (ctest sets it)');
  assert.ok(fs.existsSync(program), `PARSER_PROGRAM is ${program}, which does not exist`);

  // examples/unknown-name.mod: "WRITE meen" on line 9 uses an undeclared name.
  const source = fs.readFileSync(path.join(root, '..', '..', 'examples', 'unknown-name.mod'), 'utf8');
  const lines = source.split('\n');
  const faultLine = lines.findIndex((l) => l.includes('meen'));
  const faultAt = lines[faultLine].indexOf('meen');
  const declLine = lines.findIndex((l) => /^VAR\b/.test(l));
  const useLine = lines.findIndex((l) => /^\s*mean :=/.test(l));
  const document = textDocument(path.join(scratch, 'unknown-name.mod'), 'mod', source);
  const editor = createVscode({ settings: { 'parser.path': program }, documents: [document] });
  const client = loadClient(bundle(scratch), editor.vscode);
  const uri = document.uri.toString();
  const diagnostics = () => editor.shown.diagnostics.get(uri);

  await client.activate({ subscriptions: [] });
  try {
    await until('the diagnostics', () => diagnostics() && diagnostics().length > 0,
      () => `; the client's output: ${editor.shown.output.join('\n')}`);
    const [diagnostic, ...more] = diagnostics();
    assert.deepEqual(more, []);
    // The message holds the name at fault and, on a line of its own, the hint.
    assert.match(diagnostic.message, /^Error 4: Unknown Identifier 'MEEN'\n.*'mean'/);
    assert.equal(diagnostic.severity, editor.vscode.DiagnosticSeverity.Error);
    assert.equal(diagnostic.source, 'parser');
    assert.equal(diagnostic.code, 'E4');
    assert.deepEqual(span(diagnostic.range), [[faultLine, faultAt], [faultLine, faultAt + 4]]);

    const { CancellationTokenSource, Position } = editor.vscode;
    const token = new CancellationTokenSource().token;
    const at = new Position(useLine, lines[useLine].indexOf('mean') + 1);
    const ask = (name, method, ...args) => {
      const provider = editor.shown.providers.get(name);
      assert.ok(provider, `the client registered no ${name} (the server's capabilities lack it?)`);
      return provider[method](document, ...args, token);
    };

    const [location, ...others] = [].concat(await ask('registerDefinitionProvider', 'provideDefinition', at));
    assert.deepEqual(others, []);
    assert.equal(location.uri.toString(), uri);
    const declAt = lines[declLine].indexOf('mean');
    assert.deepEqual(span(location.range), [[declLine, declAt], [declLine, declAt + 4]]);

    const hover = await ask('registerHoverProvider', 'provideHover', at);
    assert.match(hover.contents.map((c) => c.value ?? c).join('\n'), /variable/i);

    const symbols = await ask('registerDocumentSymbolProvider', 'provideDocumentSymbols');
    // The module, with its variables inside it (the editor's kinds count from 0: Module 1, Variable 12).
    const outline = (list) => list.map((s) => [s.name.toUpperCase(), s.kind, outline(s.children ?? [])]);
    assert.deepEqual(outline(symbols), [['AVERAGE', 1, [['A', 12, []], ['B', 12, []], ['MEAN', 12, []]]]]);

    // Mending the name clears the diagnostic.
    editor.events.changeDocument.fire(document.edit(faultLine, faultAt, faultAt + 4, 'mean'));
    await until('the diagnostics to clear', () => diagnostics().length === 0);
  } finally {
    await client.deactivate();
  }
  assert.deepEqual(editor.shown.errors, []);
});
