// Packs the extension with vsce as a user would install it and reads the
// package back: it must hold the manifest, the language's files and the
// bundled client, and nothing of node_modules, whose libraries the bundle
// carries inside it. The package is written to PARSER_VSIX (the build folder
// under ctest) or to a temporary folder.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { root, requireInstalled, resolveInstalled } = require('./support');

const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));

function pack() {
  const out = process.env.PARSER_VSIX ||
    path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'parser-vsix-')), 'parser-mod.vsix');
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.rmSync(out, { force: true });
  const vsce = path.join(path.dirname(resolveInstalled('@vscode/vsce/package.json')), 'vsce');
  resolveInstalled('esbuild');
  execFileSync(process.execPath, [vsce, 'package', '--no-dependencies',
    '--allow-missing-repository', '--out', out], { cwd: root, stdio: ['ignore', 'pipe', 'inherit'] });
  return out;
}

function readZip(file) {
  const yauzl = requireInstalled('yauzl');
  return new Promise((resolve, reject) => {
    yauzl.open(file, { lazyEntries: true }, (err, zip) => {
      if (err) return reject(err);
      const entries = new Map();
      zip.on('error', reject);
      zip.on('end', () => resolve(entries));
      zip.on('entry', (entry) => {
        zip.openReadStream(entry, (streamErr, stream) => {
          if (streamErr) return reject(streamErr);
          const chunks = [];
          stream.on('data', (c) => chunks.push(c));
          stream.on('end', () => {
            entries.set(entry.fileName, Buffer.concat(chunks));
            zip.readEntry();
          });
        });
      });
      zip.readEntry();
    });
  });
}

const xml = (entries) => entries.get('extension.vsixmanifest').toString('utf8');

test('the .vsix holds the manifest, the grammar and the self-contained client', async () => {
  const entries = await readZip(pack());
  const names = [...entries.keys()].sort();
  for (const name of ['extension.vsixmanifest', 'extension/package.json',
    'extension/language-configuration.json', 'extension/syntaxes/mod.tmLanguage.json',
    'extension/dist/extension.js', 'extension/images/icon.png']) {
    assert.ok(entries.has(name), `${name} is missing; the package holds ${names.join(', ')}`);
  }
  assert.deepEqual(names.filter((n) => n.includes('node_modules')), []);

  // The packed manifest names the files that are packed.
  const packed = JSON.parse(entries.get('extension/package.json'));
  const inPackage = (file) => `extension/${path.posix.normalize(file)}`;
  assert.equal(inPackage(packed.main), 'extension/dist/extension.js');
  const [language] = packed.contributes.languages;
  assert.ok(entries.has(inPackage(language.configuration)), language.configuration);
  // VS Code names the language by its first alias.
  assert.equal(language.aliases[0], 'Teaching language (parser)');

  // The licence and the icon, as the manifest names them: the icon a PNG
  // file of the size the marketplace asks for.
  const license = [...entries.keys()].find((n) => /^extension\/LICENSE(\.txt|\.md)?$/i.test(n));
  assert.ok(license, `no licence in ${names.join(', ')}`);
  assert.match(entries.get(license).toString('utf8'), /^MIT License/);
  assert.match(xml(entries), /<License>extension\/LICENSE/);
  const icon = entries.get(inPackage(packed.icon));
  assert.deepEqual([...icon.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.deepEqual([icon.readUInt32BE(16), icon.readUInt32BE(20)], [128, 128]);

  // Saved without a byte order mark, which the checker would reject.
  assert.equal(packed.contributes.configurationDefaults['[mod]']['files.encoding'], 'utf8');
  const [grammar] = packed.contributes.grammars;
  assert.equal(JSON.parse(entries.get(inPackage(grammar.path))).scopeName, grammar.scopeName);

  // The client needs no library beside it: the only module it asks the
  // editor for is vscode itself, and the node built-ins.
  const client = entries.get('extension/dist/extension.js').toString('utf8');
  const required = new Set([...client.matchAll(/\brequire\(\s*"([^"]+)"\s*\)/g)].map((m) => m[1]));
  const builtins = new Set(require('node:module').builtinModules);
  const foreign = [...required].filter((m) => m !== 'vscode' && !builtins.has(m.replace(/^node:/, '')));
  assert.deepEqual(foreign, []);
  assert.ok(required.has('vscode'), 'the client does not load the vscode module');

  assert.match(xml(entries), new RegExp(`Id="${manifest.name}"`));
  assert.match(xml(entries), new RegExp(`Version="${manifest.version.replace(/\./g, '\\.')}"`));
});
