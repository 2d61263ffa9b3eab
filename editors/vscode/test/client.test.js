// The bundled client, built as the package builds it, started inside a
// stand-in of the editor's API: it must start the program that parser.path
// names with --lsp, hand it the .mod documents (and no others), show the
// diagnostics it publishes, and restart it when the setting changes. The
// server here is a small stand-in (fixtures/fake-server.js) that records
// what it gets.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { createVscode, textDocument } = require('./fixtures/fake-vscode');
const { scratchFolder, bundle, loadClient, until: waitFor } = require('./fixtures/client-harness');

const scratch = scratchFolder(test);
const bundled = bundle(scratch);

// A program to give as parser.path: the stand-in server under a name.
function serverProgram(name) {
  const file = path.join(scratch, `${name}-parser`);
  const server = path.join(__dirname, 'fixtures', 'fake-server.js');
  fs.writeFileSync(file, `#!/bin/sh\nPARSER_FAKE_SERVER_NAME=${name} exec '${process.execPath}' '${server}' "$@"\n`,
    { mode: 0o755 });
  return file;
}

const serverLog = path.join(scratch, 'server.log');
const logged = () => (fs.existsSync(serverLog) ? fs.readFileSync(serverLog, 'utf8') : '')
  .split('\n').filter(Boolean).map((line) => JSON.parse(line));
const until = (what, condition) => waitFor(what, condition, () => `; the server logged ${JSON.stringify(logged())}`);

test('the client runs parser.path --lsp for .mod documents and restarts on a new path', async () => {
  process.env.PARSER_FAKE_SERVER_LOG = serverLog;
  const settings = { 'parser.path': serverProgram('first') };
  const source = 'MODULE m;\nBEGIN\n  y := 1\nEND m;\n';
  const program = textDocument(path.join(scratch, 'fault.mod'), 'mod', source);
  const other = textDocument(path.join(scratch, 'notes.txt'), 'plaintext', 'MODULE');
  const editor = createVscode({ settings, documents: [program, other] });
  const client = loadClient(bundled, editor.vscode);
  const context = { subscriptions: [] };

  await client.activate(context);
  const uri = program.uri.toString();
  await until('the diagnostics', () => editor.shown.diagnostics.has(uri));

  const [diagnostic, ...more] = editor.shown.diagnostics.get(uri);
  assert.deepEqual(more, []);
  assert.deepEqual([diagnostic.range.start, diagnostic.range.end].map((p) => [p.line, p.character]),
    [[2, 2], [2, 3]]);
  assert.equal(diagnostic.message, 'Error 4: Unknown Identifier');
  assert.equal(diagnostic.severity, editor.vscode.DiagnosticSeverity.Error);
  assert.equal(diagnostic.source, 'parser');
  assert.equal(diagnostic.code, 'E4');

  const methods = (server) => logged().filter((e) => e.server === server && e.method).map((e) => e.method);
  assert.deepEqual(logged()[0], { server: 'first', argv: ['--lsp'] });
  assert.deepEqual(methods('first').slice(0, 2), ['initialize', 'initialized']);
  const opened = logged().filter((e) => e.method === 'textDocument/didOpen');
  assert.deepEqual(opened, [{ server: 'first', method: 'textDocument/didOpen', uri, languageId: 'mod', text: source }]);

  // A new path: the running server is shut down and the new one started,
  // and handed the open document again.
  settings['parser.path'] = serverProgram('second');
  editor.events.changeConfiguration.fire({ affectsConfiguration: (s) => s === 'parser.path' || s === 'parser' });
  await until('the second server', () => methods('second').includes('textDocument/didOpen'));
  assert.deepEqual(methods('first').slice(-2), ['shutdown', 'exit']);
  assert.deepEqual(logged().filter((e) => e.argv).map((e) => [e.server, e.argv]),
    [['first', ['--lsp']], ['second', ['--lsp']]]);

  // Two changes in quick succession leave one server running, the last.
  const running = () => logged().filter((e) => e.argv).length - logged().filter((e) => e.method === 'exit').length;
  settings['parser.path'] = serverProgram('third');
  editor.events.changeConfiguration.fire({ affectsConfiguration: (s) => s === 'parser.path' });
  settings['parser.path'] = serverProgram('fourth');
  editor.events.changeConfiguration.fire({ affectsConfiguration: (s) => s === 'parser.path' });
  await until('the fourth server', () => methods('fourth').includes('textDocument/didOpen') && running() === 1);
  assert.deepEqual(methods('second').slice(-2), ['shutdown', 'exit']);

  await client.deactivate();
  await until('the shutdown', () => running() === 0);
  assert.deepEqual(methods('fourth').slice(-2), ['shutdown', 'exit']);
  assert.deepEqual(editor.shown.errors, []);
});

test('a parser.path that cannot be started is named in an error message', async () => {
  const missing = path.join(scratch, 'no-such-parser');
  const editor = createVscode({ settings: { 'parser.path': missing }, documents: [] });
  const client = loadClient(bundled, editor.vscode);
  await client.activate({ subscriptions: [] });
  const named = (m) => m.includes(`could not start "${missing} --lsp"`) && m.includes('parser.path');
  await until('the error message', () => editor.shown.errors.some(named));
  await client.deactivate();
});
