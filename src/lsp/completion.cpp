// Completion: at the cursor, the names visible there that may stand there
// (by the checker's scoping, with their kind and a constant's value), and
// the keywords the grammar allows there. What may stand is read from the
// tokens before the cursor.
#include <algorithm>
#include <initializer_list>

#include "lsp/handlers.h"
#include "lsp/names.h"
#include "lsp/tokens.h"

namespace lsp {
namespace {

// The protocol's CompletionItemKind, indexed by Declaration::Kind:
// Constant, Variable, Function, Module; and its Keyword.
constexpr int kItemKinds[] = {21, 6, 3, 9};
constexpr int kKeywordItem = 14;

// What may stand at the cursor: keywords, and names of which kinds.
struct Allowed {
  std::vector<TSymbol> keywords;
  bool constants = false, variables = false, procedures = false;
  bool scopeName = false;  // the name of the innermost procedure or the module
};

const Allowed kNothing{};
const Allowed kOperand{{}, true, true, false, false};
const Allowed kStatement{{symBegin, symIf, symWhile, symWrite, symEnd}, false, true, true, false};
const Allowed kDeclarations{{symVar, symConst, symProcedure, symBegin}, false, false, false, false};
// After the END of an IF's THEN or ELSEIF branch, of another statement, and
// of a procedure's or the module's body (its name follows).
const Allowed kAfterBranch{{symElseIf, symElse, symEnd}, false, false, false, false};
const Allowed kAfterStatement{{symEnd}, false, false, false, false};
const Allowed kAfterBody{{}, false, false, false, true};

bool IsOneOf(TSymbol kind, std::initializer_list<TSymbol> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Whether the tokens before `tokens`' place are statements (else
// declarations): back to the construct that holds the place, each END
// matched with the BEGIN, IF, ELSEIF, ELSE or WHILE it closes.
bool InStatements(BackwardTokens tokens) {
  int open = 0;
  for (TSymbol kind = tokens.Previous(); kind != symNone; kind = tokens.Previous()) {
    if (kind == symEnd) {
      ++open;
    } else if (IsOneOf(kind, {symBegin, symIf, symElseIf, symElse, symWhile})) {
      if (open == 0) return true;
      --open;
    } else if (open == 0 && IsOneOf(kind, {symThen, symDo})) {
      return true;
    } else if (open == 0 && IsOneOf(kind, {symVar, symConst, symProcedure, symModule})) {
      return false;
    }
  }
  return false;
}

// What may follow a complete operand: THEN in the condition of an IF or
// ELSEIF, DO in a WHILE's, else the END of the statement sequence.
Allowed AfterOperand(BackwardTokens tokens) {
  for (TSymbol kind = tokens.Previous();; kind = tokens.Previous()) {
    if (IsOneOf(kind, {symIdent, symNumber, symLParen, symRParen}) || (kind >= symPlus && kind <= symNeq))
      continue;
    if (kind == symIf || kind == symElseIf) return {{symThen}};
    if (kind == symWhile) return {{symDo}};
    return {{symEnd}};
  }
}

// What may follow the END just passed (`tokens` stand before it), by what it
// closes: the BEGIN, IF, ELSEIF, ELSE or WHILE it matches, each END between
// matched with its own; a BEGIN with declarations before it begins a body.
Allowed AfterEnd(BackwardTokens tokens) {
  int open = 0;
  for (TSymbol kind = tokens.Previous(); kind != symNone; kind = tokens.Previous()) {
    if (kind == symEnd) ++open;
    if (!IsOneOf(kind, {symBegin, symIf, symElseIf, symElse, symWhile}) || open-- > 0) continue;
    if (kind == symIf || kind == symElseIf) return kAfterBranch;
    return kind == symBegin && !InStatements(tokens) ? kAfterBody : kAfterStatement;
  }
  return kNothing;
}

Allowed AllowedAfter(BackwardTokens tokens) {
  const BackwardTokens before = tokens;
  const TSymbol previous = tokens.Previous();
  switch (previous) {
    case symNone:
      return {{symModule}};
    case symBegin: case symThen: case symDo: case symElse:
      return kStatement;
    case symSemicolon:
      return InStatements(tokens) ? kStatement : kDeclarations;
    case symEnd:
      return AfterEnd(tokens);
    case symEql:  // a constant's value in a declaration
      return InStatements(tokens) ? kOperand : kNothing;
    case symBecomes: case symLParen: case symPlus: case symMinus: case symTimes: case symSlash:
    case symLss: case symGtr: case symGeq: case symLeq: case symNeq:
    case symWrite: case symIf: case symWhile: case symElseIf:
      return kOperand;
    case symIdent: case symNumber: case symRParen:
      return InStatements(tokens) ? AfterOperand(before) : kNothing;
    default:  // a name being declared, or no place for a word
      return kNothing;
  }
}

// Whether the place before byte `offset` is inside a comment: one that holds
// the byte before it and goes on past it, or that is never closed.
bool InsideComment(std::string_view text, const std::vector<Comment>& comments, std::size_t offset) {
  const Comment* comment = offset > 0 ? CommentAt(comments, offset - 1) : nullptr;
  if (!comment) return false;
  const bool closed = comment->end - comment->start >= 4 && text.substr(comment->end - 2, 2) == "*)";
  return offset < comment->end || !closed;
}

Json Item(Document& document, const Declaration& declaration) {
  Json item = {{"label", SourceName(document, declaration)}, {"kind", kItemKinds[declaration.kind]}};
  std::string detail(KindWord(declaration.kind));
  if (declaration.kind == Declaration::Const) detail += " = " + std::to_string(declaration.value);
  item["detail"] = detail;
  return item;
}

}  // namespace

Json Completion(Session& session, const Json& params) {
  Document& document = OpenDocument(session, params).second;
  const LineIndex& lines = document.Lines();
  const std::string_view text = document.text;
  const std::size_t cursor = lines.Offset(PositionMember(params, "position"), session.encoding);
  // The word being typed ends at the cursor; what stands before it decides.
  std::size_t start = cursor;
  while (start > 0 && IsNameByte(static_cast<unsigned char>(text[start - 1]))) --start;
  Json items = Json::array();
  if (start < cursor && text[start] >= '0' && text[start] <= '9') return items;  // a number
  const std::vector<Comment> comments = FindComments(text);
  if (InsideComment(text, comments, start)) return items;
  const Position place = lines.Place(start);
  const Scopes scopes(document.result);
  const auto& declarations = document.result.names.declarations;
  // Past the module's final ";" nothing may stand.
  if (!declarations.empty() && declarations.front().kind == Declaration::Module &&
      declarations.front().extent && declarations.front().extent->start < place && !scopes.Holds(0, place))
    return items;
  const Allowed allowed = AllowedAfter(BackwardTokens(text, comments, start));
  const bool kinds[] = {allowed.constants, allowed.variables, allowed.procedures, false};
  for (const std::int32_t d : scopes.VisibleAt(place)) {
    const Declaration& declaration = declarations[static_cast<std::size_t>(d)];
    if (kinds[declaration.kind]) items.push_back(Item(document, declaration));
  }
  if (allowed.scopeName) {
    const std::int32_t scope = scopes.Innermost(place);
    if (scope >= 0)
      items.push_back(Item(document, declarations[static_cast<std::size_t>(scope)]));
    else if (!declarations.empty() && declarations.front().kind == Declaration::Module)
      items.push_back(Item(document, declarations.front()));
  }
  for (const TSymbol keyword : allowed.keywords)
    items.push_back({{"label", kTokens[keyword].spelling}, {"kind", kKeywordItem}});
  return items;
}

}  // namespace lsp
