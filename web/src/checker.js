// The checker compiled to WebAssembly, as the page and the node scripts use
// it. `createModule` is the factory that the WebAssembly build's glue
// exports; `options` go to it, among them `wasmBinary`, the module's bytes:
// the page's bundle holds them and node reads them from their file, so that
// the glue never fetches them (node's fetch cannot).
//
// A check returns the module's answer, parsed:
//   console  the console text, every line ended by CR LF as the command line
//            prints it
//   status   the same text without the CRs
//   result   the structured result: outcome and findings (code, severity,
//            message, span, hints)
export async function loadChecker(createModule, options = {}) {
  const module = await createModule(options);
  const run = module.cwrap("parser_check", "number", ["number", "number"]);
  const nesting = module.ccall("parser_nesting", "number", [], []);

  function check(text) {
    const size = module.lengthBytesUTF8(text);
    const source = module._malloc(size + 1);
    // The run's stack pointer is put back after every check, however it
    // ended, so that a check cut short cannot leave the next one less stack.
    const stack = module.stackSave();
    try {
      module.stringToUTF8(text, source, size + 1);
      return JSON.parse(module.UTF8ToString(run(source, size)));
    } finally {
      module.stackRestore(stack);
      module._free(source);
    }
  }

  // The module's memory in bytes (it grows, never shrinks).
  const memoryBytes = () => module.HEAPU8.length;

  return { check, nesting, memoryBytes };
}
