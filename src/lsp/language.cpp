// What the editor asks about names: the outline of the program, the jump
// from a name to its declaration, and the hover that says what a name is.
// All come from the declarations and uses that the last check resolved, by
// the checker's own scoping rules.
#include <algorithm>
#include <vector>

#include "lsp/handlers.h"

namespace lsp {
namespace {

// Procedures nest without limit; deeper than this the outline shows them
// as children of the procedure at this depth, which keeps the reply (and
// the editor's tree) of bounded depth.
constexpr int kMaxSymbolDepth = 64;

struct KindInfo {
  int symbolKind;  // the protocol's SymbolKind
  std::string_view word;
};

// Indexed by Declaration::Kind.
constexpr KindInfo kKinds[] = {
    {14, "constant"},   // Const: SymbolKind.Constant
    {13, "variable"},   // Var: SymbolKind.Variable
    {12, "procedure"},  // Procedure: SymbolKind.Function
    {2, "module"},      // Module: SymbolKind.Module
};

// The name as the source spells it (the checker keeps it in upper case).
std::string SourceName(Document& document, const Declaration& declaration) {
  const LineIndex& lines = document.Lines();
  const std::size_t start = lines.Offset(declaration.span.start);
  const std::size_t end = lines.Offset(declaration.span.end);
  if (end <= start) return declaration.name;
  return document.text.substr(start, end - start);
}

bool Before(const Position& a, const Position& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// The entry of `entries` (in source order, by their `span`) whose name holds
// `place`, its end included so that a cursor just after a name finds it.
template <typename T>
const T* At(const std::vector<T>& entries, Position place) {
  const auto after = std::upper_bound(entries.begin(), entries.end(), place,
                                      [](Position p, const T& e) { return Before(p, e.span.start); });
  if (after == entries.begin()) return nullptr;
  const T& entry = *std::prev(after);
  return Before(entry.span.end, place) ? nullptr : &entry;
}

struct NameAt {
  const Declaration* declaration = nullptr;
  Span span;  // the name under the cursor
};

// The declaration of the name at params.position: a use's, or the
// declaration's own when the cursor is on it.
NameAt FindName(Document& document, const Json& params, Encoding encoding) {
  const LineIndex& lines = document.Lines();
  const Position place = lines.Place(lines.Offset(PositionMember(params, "position"), encoding));
  const NameIndex& names = document.result.names;
  if (const Use* use = At(names.uses, place)) {
    if (use->declaration < 0 || static_cast<std::size_t>(use->declaration) >= names.declarations.size())
      return {};
    return {&names.declarations[static_cast<std::size_t>(use->declaration)], use->span};
  }
  if (const Declaration* declaration = At(names.declarations, place))
    return {declaration, declaration->span};
  return {};
}

Json Symbol(Document& document, const Declaration& declaration, Encoding encoding) {
  const LineIndex& lines = document.Lines();
  const TextRange name = lines.Range(declaration.span, encoding);
  TextRange whole = declaration.extent ? lines.Range(*declaration.extent, encoding) : name;
  // The whole must hold the name, as the protocol asks.
  const auto before = [](TextPosition a, TextPosition b) {
    return a.line != b.line ? a.line < b.line : a.character < b.character;
  };
  if (before(name.start, whole.start) || before(whole.end, name.end)) whole = name;
  Json symbol = {{"name", SourceName(document, declaration)},
                 {"kind", kKinds[declaration.kind].symbolKind},
                 {"range", ToJson(whole)},
                 {"selectionRange", ToJson(name)}};
  if (declaration.kind == Declaration::Const)
    symbol["detail"] = "= " + std::to_string(declaration.value);
  return symbol;
}

}  // namespace

Json DocumentSymbols(Session& session, const Json& params) {
  Document& document = OpenDocument(session, params).second;
  const std::vector<Declaration>& declarations = document.result.names.declarations;
  const auto count = static_cast<std::int32_t>(declarations.size());
  // Where each symbol goes: under the module (or at the top if there is
  // none yet), or under its procedure, limited in depth.
  std::int32_t module = -1;
  std::vector<std::int32_t> parent(declarations.size(), -1);
  std::vector<int> depth(declarations.size(), 0);
  std::vector<std::vector<std::int32_t>> children(declarations.size());
  std::vector<std::int32_t> top;
  for (std::int32_t i = 0; i < count; ++i) {
    const Declaration& declaration = declarations[static_cast<std::size_t>(i)];
    std::int32_t up = declaration.parent;
    if (declaration.kind == Declaration::Module && module < 0) {
      module = i;
      up = -1;
    } else if (up < 0 || up >= i) {
      up = module;
    } else if (depth[static_cast<std::size_t>(up)] >= kMaxSymbolDepth) {
      up = parent[static_cast<std::size_t>(up)];
    }
    parent[static_cast<std::size_t>(i)] = up;
    if (up < 0) {
      top.push_back(i);
    } else {
      depth[static_cast<std::size_t>(i)] = depth[static_cast<std::size_t>(up)] + 1;
      children[static_cast<std::size_t>(up)].push_back(i);
    }
  }
  // Children come after their parent, so building from the last symbol to
  // the first finds every child made; no recursion, however deep the nesting.
  std::vector<Json> symbols(declarations.size());
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const auto at = static_cast<std::size_t>(i);
    symbols[at] = Symbol(document, declarations[at], session.encoding);
    if (declarations[at].kind != Declaration::Procedure && declarations[at].kind != Declaration::Module)
      continue;
    Json nested = Json::array();
    for (const std::int32_t child : children[at])
      nested.push_back(std::move(symbols[static_cast<std::size_t>(child)]));
    symbols[at]["children"] = std::move(nested);
  }
  Json result = Json::array();
  for (const std::int32_t i : top) result.push_back(std::move(symbols[static_cast<std::size_t>(i)]));
  return result;
}

Json Definition(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  const NameAt name = FindName(document, params, session.encoding);
  if (!name.declaration) return nullptr;
  return {{"uri", uri}, {"range", ToJson(document.Lines().Range(name.declaration->span, session.encoding))}};
}

Json Hover(Session& session, const Json& params) {
  Document& document = OpenDocument(session, params).second;
  const NameAt name = FindName(document, params, session.encoding);
  if (!name.declaration) return nullptr;
  const Declaration& declaration = *name.declaration;
  std::string text = std::string(kKinds[declaration.kind].word) + " " + SourceName(document, declaration);
  if (declaration.kind == Declaration::Const) text += " = " + std::to_string(declaration.value);
  return {{"contents", {{"kind", "plaintext"}, {"value", text}}},
          {"range", ToJson(document.Lines().Range(name.span, session.encoding))}};
}

}  // namespace lsp
