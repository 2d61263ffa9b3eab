// Programs for the tests and the benchmark: sources nested to a given depth
// in each construct that nests, and long, name-heavy programs.

// Each statement that nests, as the text before and after the statements
// of one level.
const STATEMENTS = {
  block: ["BEGIN ", " END"],
  if: ["IF x = 1 THEN ", " END"],
  elseif: ["IF x = 1 THEN END ELSEIF x = 2 THEN ", " END"],
  else: ["IF x = 1 THEN END ELSE ", " END"],
  while: ["WHILE x < 1 DO ", " END"],
};
const STATEMENT_KINDS = Object.keys(STATEMENTS);

// Procedures declared inside each other, `depth` deep; the innermost one's
// statements are `body`.
function procedures(depth, body) {
  let open = "";
  let close = "";
  for (let i = 0; i < depth; i++) {
    open += `PROCEDURE P${i}; `;
    close = ` BEGIN ${i === depth - 1 ? body : "x := 1"} END P${i};${close}`;
  }
  return open + close;
}

// Statements nested `depth` deep, going round `kinds`, around `inner`.
function statements(depth, kinds, inner) {
  let open = "";
  let close = "";
  for (let i = 0; i < depth; i++) {
    const [o, c] = STATEMENTS[kinds[i % kinds.length]];
    open += o;
    close = c + close;
  }
  return open + inner + close;
}

const parens = (depth) => `x := ${"(".repeat(depth)}1${")".repeat(depth)}`;
const module = (declarations, body) => `MODULE M; VAR x; ${declarations} BEGIN ${body} END M;`;

// A mix: a third of the levels procedures, a third statements of every kind
// in turn, the rest parentheses, each inside the one before.
function mixed(depth) {
  const p = Math.floor(depth / 3);
  const s = Math.floor(depth / 3);
  const body = statements(s, STATEMENT_KINDS, parens(depth - p - s));
  return p > 0 ? module(procedures(p, body), "x := 1") : module("", body);
}

// Each nesting construct: depth -> source.
export const NESTINGS = {
  paren: (d) => module("", parens(d)),
  procedure: (d) => module(procedures(d, "x := 1"), "x := 1"),
  ...Object.fromEntries(STATEMENT_KINDS.map((k) => [k, (d) => module("", statements(d, [k], "x := 1"))])),
  mixed,
};

// A small deterministic generator (mulberry32), so that every run checks
// the same text.
function random(seed) {
  let s = seed >>> 0;
  return (n) => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
}

const LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";

function name(pick, i) {
  // Lengths from 1 to 300 characters: names past 255 characters differ only
  // in their first 255.
  const length = [1, 2, 3, 8, 16, 40, 255, 300][pick(8)];
  let text = LETTERS[pick(52)];
  while (text.length < length - 1) text += LETTERS[pick(LETTERS.length)];
  return `${text}${i}`.slice(0, Math.max(length, String(i).length + 1));
}

// A program of about `lines` lines with many names: global variables and
// constants, procedures with locals that hide globals, and statements that
// use names of every kind. `ending` picks the last statement of the module:
// "clean", "unknown" (Error 4), "procedure" (Error 5) or "constant" (Error 8).
export function nameHeavy(lines, seed = 1, ending = "clean") {
  const pick = random(seed);
  const vars = [];
  const consts = [];
  const out = ["MODULE Names;"];
  for (let i = 0; i < lines / 4; i++) {
    const n = name(pick, i);
    if (pick(4) === 0) {
      consts.push(n);
      out.push(`CONST ${n} = ${pick(1000)};`);
    } else {
      vars.push(n);
      out.push(`VAR ${n};`);
    }
  }
  const use = () => (pick(3) === 0 && consts.length ? consts[pick(consts.length)] : vars[pick(vars.length)]);
  const procs = [];
  for (let p = 0; out.length < lines * 0.75; p++) {
    const own = `Proc${p}`;
    procs.push(own);
    const local = vars[pick(vars.length)];
    out.push(`PROCEDURE ${own};`, `  VAR ${local}, L${p};`, "BEGIN");
    for (let k = 0; k < 6; k++) out.push(`  ${vars[pick(vars.length)]} := ${use()} + ${local} * L${p};`);
    if (procs.length > 1) out.push(`  ${procs[pick(procs.length - 1)]};`);
    out.push(`  IF ${use()} # ${use()} THEN ${own} END`, `END ${own};`);
  }
  out.push("BEGIN");
  while (out.length < lines - 2) out.push(`  ${vars[pick(vars.length)]} := ${use()} - ${use()};`);
  const endings = {
    clean: `  ${vars[0]} := ${use()}`,
    unknown: `  ${vars[0]} := NotDeclaredAnywhere`,
    procedure: `  ${vars[0]} := ${procs[pick(procs.length)]}`,
    constant: `  ${consts[0] ?? "C"} := 1`,
  };
  out.push(endings[ending], "END Names;");
  return out.join("\n") + "\n";
}

// A program of `lines` lines as students write them: short names, a few
// procedures with their own variables, loops and branches.
export function typical(lines, seed = 1) {
  const pick = random(seed);
  const out = ["MODULE Typical;", "CONST Limit = 100; Mask = $FF;", "VAR total, count, i, j, k;"];
  const procs = [];
  const statement = (locals) => {
    const v = () => locals[pick(locals.length)];
    const e = () => `${v()} ${"+-*/"[pick(4)]} ${pick(2) ? v() : pick(100)}`;
    switch (pick(4)) {
      case 0: return [`  IF ${v()} < Limit THEN ${v()} := ${e()} END;`];
      case 1: return [`  WHILE ${v()} > 0 DO`, `    ${v()} := ${e()}`, "  END;"];
      case 2: return procs.length ? [`  ${procs[pick(procs.length)]};`] : [`  WRITE ${e()};`];
      default: return [`  ${v()} := (${e()}) * 2;`];
    }
  };
  while (out.length < lines * 0.8) {
    const name = `Step${procs.length}`;
    const locals = ["total", "count", "i", "a", "b"];
    out.push(`PROCEDURE ${name};`, "  VAR a, b;", "BEGIN", "  a := 1; b := 2;");
    for (let n = 0; n < 8; n++) out.push(...statement(locals));
    out.push("  total := total + a", `END ${name};`, "");
    procs.push(name);
  }
  out.push("BEGIN", "  total := 0; count := 0;");
  while (out.length < lines - 2) {
    // A statement takes up to three lines; the last few are one line each.
    if (out.length < lines - 5) out.push(...statement(["total", "count", "i", "j", "k"]));
    else out.push("  count := count + 1;");
  }
  out.push("  WRITE total", "END Typical;");
  return out.join("\n") + "\n";
}

// `length` printable ASCII characters at random: the text that compresses
// worst (a link to it is longest).
export function asciiNoise(length, seed = 1) {
  const pick = random(seed);
  let text = "";
  while (text.length < length) text += String.fromCharCode(32 + pick(95));
  return text;
}
