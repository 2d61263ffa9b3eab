// The client: starts `parser --lsp` for every .mod document and shows its
// findings. The program comes from the setting parser.path (a name looked up
// in PATH by default); a change of that setting restarts the server.
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

// The server is the checker itself, talking over its standard streams. No
// transport is named: the client would add --stdio to the arguments for
// TransportKind.stdio, and the checker takes exactly `--lsp`.
function serverOptions(command) {
  const run = { command, args: ['--lsp'] };
  return { run, debug: run };
}

function configuredPath() {
  const path = vscode.workspace.getConfiguration('parser').get('path');
  return typeof path === 'string' && path.trim() !== '' ? path.trim() : 'parser';
}

async function startClient() {
  const command = configuredPath();
  client = new LanguageClient('parser', 'parser', serverOptions(command), {
    documentSelector: [
      { scheme: 'file', language: 'mod' },
      { scheme: 'untitled', language: 'mod' },
    ],
  });
  try {
    await client.start();
  } catch {
    // The client has logged why in its output channel; say what to change.
    vscode.window.showErrorMessage(
      `parser: could not start "${command} --lsp"; set parser.path to the checker program.`);
  }
}

async function stopClient() {
  const running = client;
  client = undefined;
  if (!running) return;
  try {
    await running.stop();
  } catch {
    // A server that never started or has already gone leaves nothing to stop.
  }
}

// Restarts run one after another, so that settings changed in quick
// succession never leave two servers running.
let restarting = Promise.resolve();

async function activate(context) {
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (!event.affectsConfiguration('parser.path')) return;
      restarting = restarting.then(stopClient).then(startClient);
    }),
    { dispose: () => stopClient() });
  await startClient();
}

function deactivate() {
  return restarting.then(stopClient);
}

module.exports = { activate, deactivate };
