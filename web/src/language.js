// Highlighting of the language for the editor: a line-by-line tokenizer.
// Keywords count in any letter case, a comment "(* ... *)" may span lines
// (the state remembers that one is open; comments do not nest), and a number
// is decimal digits or "$" and hexadecimal digits.
import { StreamLanguage } from "@codemirror/language";

const KEYWORDS = new Set([
  "BEGIN", "CONST", "DO", "ELSE", "ELSEIF", "END", "IF", "MODULE",
  "PROCEDURE", "THEN", "VAR", "WHILE", "WRITE",
]);

// Characters that form the language's operators and punctuation.
const OPERATOR_START = /[+\-*/=<>#(),.;:]/;

// Reads the rest of an open comment; clears the flag at its "*)".
function readComment(stream, state) {
  while (!stream.eol()) {
    if (stream.match("*)")) {
      state.inComment = false;
      return "comment";
    }
    stream.next();
  }
  return "comment";
}

// Each rule: does it start here, and what it consumes. The first that
// matches gives the token's style.
const RULES = [
  { test: (s) => s.match("(*"), style: (s, state) => { state.inComment = true; return readComment(s, state); } },
  { test: (s) => s.match(/^[A-Za-z_][A-Za-z0-9_]*/, false), style: readWord },
  { test: (s) => s.match(/^[0-9]+/), style: () => "number" },
  { test: (s) => s.match(/^\$[0-9A-Fa-f]+/), style: () => "number" },
  { test: (s) => s.match(/^(:=|>=|<=)/), style: () => "operator" },
  { test: (s) => s.match(OPERATOR_START), style: () => "operator" },
];

function readWord(stream) {
  const word = stream.match(/^[A-Za-z_][A-Za-z0-9_]*/)[0];
  return KEYWORDS.has(word.toUpperCase()) ? "keyword" : "variableName";
}

export const languageSupport = StreamLanguage.define({
  name: "module-language",
  startState: () => ({ inComment: false }),
  copyState: (state) => ({ inComment: state.inComment }),
  token(stream, state) {
    if (state.inComment) return readComment(stream, state);
    if (stream.eatSpace()) return null;
    for (const rule of RULES) {
      if (rule.test(stream)) return rule.style(stream, state);
    }
    stream.next();  // a character outside the language
    return "invalid";
  },
  languageData: { commentTokens: { block: { open: "(*", close: "*)" } } },
});
