// The shape of the text around a fault, for the rules on constructs: the
// indentation of lines, and the constructs that the ENDs before the fault
// closed, found by walking the tokens with the core's outline.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "hints/scene.h"

namespace hinting {

// Whether only blanks stand between the start of its line and `offset`.
inline bool StartsLine(const Text& text, std::size_t offset) {
  for (std::size_t at = offset; at > 0; --at) {
    const unsigned char c = text.Byte(at - 1);
    if (c == '\n' || c == '\r') return true;
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// The column of the first character of the line that holds `offset`.
inline std::int32_t LineIndent(const Text& text, std::size_t offset) {
  std::size_t start = offset;
  while (start > 0 && text.Byte(start - 1) != '\n' && text.Byte(start - 1) != '\r') --start;
  while (text.Byte(start) == ' ' || text.Byte(start) == '\t') ++start;
  return text.At(start).column;
}

// The column where the token at `offset` stands, if it starts its line.
inline std::optional<std::int32_t> ColumnIfFirst(const Text& text, std::size_t offset) {
  if (!StartsLine(text, offset)) return std::nullopt;
  return text.At(offset).column;
}

// The outline of the text before `offset`. Reads the tokens the fault's
// record read already, from the parser's restart where `offset` lies after
// it (else from the text's start); a keyword that the scanner took for
// something else stops nothing, as the text before the fault checked
// without an error.
inline Outline OutlineBefore(const Scene& s, std::size_t offset) {
  // Most rules ask for the outline before the token at fault: made once.
  const bool atFault = offset == s.token.begin;
  if (atFault && s.outlineAtFault) return *s.outlineAtFault;
  const FaultFacts::Restart* restart = RestartOf(s.fault, s.tokens);
  const bool seeded = restart && restart->at < offset;
  ConstructOutline outline = seeded ? ConstructOutline(*restart) : ConstructOutline();
  Outline out;
  std::vector<std::optional<std::size_t>> starts;  // one for each open construct
  bool statementNext = false;  // the next token starts a statement of the innermost
  if (seeded) {
    // Each construct open at the restart but the innermost was last in the
    // middle of the statement that the next one belongs to.
    for (std::size_t i = 1; i < restart->open.size(); ++i)
      starts.push_back(static_cast<std::size_t>(restart->open[i].statement));
    if (!restart->open.empty()) starts.emplace_back(restart->inStatement);
    statementNext = restart->startsStatement;
  }
  for (const ScannedToken& t : s.tokens.Between(seeded ? static_cast<std::size_t>(restart->at) : 0, offset)) {
    const std::size_t before = outline.open.size();
    const auto inner = outline.Innermost();
    if (t.kind == symEnd && inner)
      out.lastEnds.push_back({t.begin, {*inner, outline.offsets.back()}});
    else if (t.kind != symSemicolon)
      out.lastEnds.clear();
    if (statementNext && !starts.empty()) starts.back() = t.begin;
    outline.Take(t.kind, t.begin);
    starts.resize(outline.open.size());
    const auto now = outline.Innermost();
    // A body starts after DO, THEN, ELSE or a BEGIN; a ';' in it starts the
    // next statement.
    const bool bodyOpened =
        now && (outline.open.size() > before || (outline.open.size() == before && now != inner)) &&
        (now == Construct::WhileBody || now == Construct::ThenBranch ||
         now == Construct::ElseBranch || now == Construct::Block ||
         now == Construct::ModuleBody || now == Construct::ProcedureBody);
    if (bodyOpened) starts.back().reset();
    statementNext = bodyOpened || t.kind == symSemicolon;
  }
  for (std::size_t i = 0; i < outline.open.size(); ++i)
    out.open.push_back({outline.open[i].kind, outline.offsets[i]});
  if (!starts.empty()) out.statementStart = starts.back();
  if (atFault) s.outlineAtFault = out;
  return out;
}

// The text of a token.
inline std::string_view TextOf(const Text& text, ScannedToken t) {
  return text.bytes.substr(t.begin, t.end - t.begin);
}

// The keyword that opened the construct `o`, as written.
inline std::string_view OpeningWord(const Text& text, const Opened& o) {
  const auto keyword = NextToken(text.bytes, o.keyword);
  return keyword ? TextOf(text, *keyword) : std::string_view{};
}

// Keyword `k` as this text writes keywords, for the code a note shows or a
// fix puts in: in the letter case of its MODULE (the language takes any),
// else upper case.
inline std::string KeywordAsWritten(const Text& text, TSymbol k) {
  const auto first = NextToken(text.bytes, 0);
  const bool module = first && KeywordAt(text.bytes, *first) == symModule;
  return InCaseOf(Spelling(k), module ? TextOf(text, *first) : std::string_view("MODULE"));
}

// The name a MODULE or PROCEDURE keyword at `keyword` gives, as written.
inline std::optional<ScannedToken> NameAfter(const Text& text, std::size_t keyword) {
  const auto word = NextToken(text.bytes, keyword);
  if (!word) return std::nullopt;
  const auto name = NextToken(text.bytes, word->end);
  if (!name || !IsNameStart(text.Byte(name->begin))) return std::nullopt;
  return name;
}

// Whether the statement at fault stands under the one before it in the body
// of a WHILE, IF or block, and the construct's END follows under its
// keyword: then a ';' between them is missing (rules_structure.cpp).
bool SemicolonInConstruct(const Scene& s);

}  // namespace hinting
