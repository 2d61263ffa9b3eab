// The checker counts columns in bytes of the UTF-8 text; the editor counts
// UTF-16 code units. These turn a checker's place into an editor offset.

// The UTF-8 length of the code point that starts at `text[i]`, and how many
// UTF-16 units it takes.
function codePointSize(text, i) {
  const c = text.codePointAt(i);
  if (c < 0x80) return [1, 1];
  if (c < 0x800) return [2, 1];
  if (c < 0x10000) return [3, 1];
  return [4, 2];
}

// The offset within `lineText` of byte column `column` (1-based). A column
// past the line's end is its end; one inside a character (a lone byte of it
// is at fault) is that character's start, or with `roundUp` its end, so that
// a span over part of a character still covers it.
export function byteColumnToIndex(lineText, column, roundUp = false) {
  let bytes = 0;
  let i = 0;
  while (i < lineText.length) {
    const [b, units] = codePointSize(lineText, i);
    if (bytes + b > column - 1) return roundUp && bytes < column - 1 ? i + units : i;
    bytes += b;
    i += units;
  }
  return i;
}

// The document offset of a checker position { line, column } in `doc` (a
// CodeMirror Text). A line past the last is the document's end.
export function positionToOffset(doc, position, roundUp = false) {
  if (position.line > doc.lines) return doc.length;
  const line = doc.line(Math.max(1, position.line));
  return line.from + byteColumnToIndex(line.text, position.column, roundUp);
}

// The { from, to } of a span in `doc`: the offsets the checker gave it,
// where it did.
export function spanToRange(doc, span) {
  if (span.from16 != null) return { from: span.from16, to: Math.max(span.from16, span.to16) };
  const from = positionToOffset(doc, span.start);
  const to = Math.max(from, positionToOffset(doc, span.end, true));
  return { from, to };
}

// The span of a finding or hint of the JSON form ({ line, column, endLine,
// endColumn, and from16 and to16 from the page's checker }, null where it
// has no place), or null.
export function spanOf(place) {
  if (place?.line == null) return null;
  return {
    start: { line: place.line, column: place.column },
    end: { line: place.endLine, column: place.endColumn },
    from16: place.from16,
    to16: place.to16,
  };
}
