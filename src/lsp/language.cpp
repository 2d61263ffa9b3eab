// What the editor asks about names: the outline of the program, the jump
// from a name to its declaration, and the hover that says what a name is.
// All come from the declarations and uses that the last check resolved, by
// the checker's own scoping rules.
#include <algorithm>
#include <vector>

#include "lsp/handlers.h"
#include "lsp/names.h"
#include "lsp/written.h"

namespace lsp {
namespace {

// Procedures nest without limit; deeper than this the outline shows them
// as children of the procedure at this depth, which keeps the reply (and
// the editor's tree) of bounded depth.
constexpr int kMaxSymbolDepth = 64;

// The protocol's SymbolKind, indexed by Declaration::Kind: Constant,
// Variable, Function, Module.
constexpr int kSymbolKinds[] = {14, 13, 12, 2};

struct Outline {
  Document& document;
  Encoding encoding;
  std::vector<std::vector<std::int32_t>> children;
  JsonText text;

  // Writes symbol `i` and, below it, its children; the depth is bounded by
  // kMaxSymbolDepth, and so is the recursion.
  void Write(std::int32_t i) {
    const Declaration& declaration = document.result.names.declarations[static_cast<std::size_t>(i)];
    const LineIndex& lines = document.Lines();
    const TextRange name = lines.Range(declaration.span, encoding);
    TextRange whole = declaration.extent ? lines.Range(*declaration.extent, encoding) : name;
    // The whole must hold the name, as the protocol asks.
    const auto before = [](TextPosition a, TextPosition b) {
      return a.line != b.line ? a.line < b.line : a.character < b.character;
    };
    if (before(name.start, whole.start) || before(whole.end, name.end)) whole = name;
    text.Raw("{\"name\":").String(SourceName(document, declaration));
    text.Raw(",\"kind\":").Integer(kSymbolKinds[declaration.kind]);
    text.Raw(",\"range\":").Range(whole).Raw(",\"selectionRange\":").Range(name);
    if (declaration.kind == Declaration::Const)
      text.Raw(",\"detail\":").String("= " + std::to_string(declaration.value));
    if (declaration.kind == Declaration::Procedure || declaration.kind == Declaration::Module) {
      text.Raw(",\"children\":[");
      bool first = true;
      for (const std::int32_t child : children[static_cast<std::size_t>(i)]) {
        text.Comma(first);
        Write(child);
      }
      text.Raw("]");
    }
    text.Raw("}");
  }
};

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
  // The reply is written as text: a long program has thousands of symbols.
  Outline outline{document, session.encoding, std::move(children), {}};
  outline.text.Raw("[");
  bool first = true;
  for (const std::int32_t i : top) {
    outline.text.Comma(first);
    outline.Write(i);
  }
  outline.text.Raw("]");
  return outline.text.Result();
}

Json Definition(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  const NameAt name = NameAtCursor(document, params, session.encoding);
  if (name.declaration < 0) return nullptr;
  const Declaration& declaration = document.result.names.declarations[static_cast<std::size_t>(name.declaration)];
  return {{"uri", uri}, {"range", ToJson(document.Lines().Range(declaration.span, session.encoding))}};
}

Json Hover(Session& session, const Json& params) {
  Document& document = OpenDocument(session, params).second;
  const NameAt name = NameAtCursor(document, params, session.encoding);
  if (name.declaration < 0) return nullptr;
  const Declaration& declaration = document.result.names.declarations[static_cast<std::size_t>(name.declaration)];
  std::string text = std::string(KindWord(declaration.kind)) + " " + SourceName(document, declaration);
  if (declaration.kind == Declaration::Const) text += " = " + std::to_string(declaration.value);
  return {{"contents", {{"kind", "plaintext"}, {"value", text}}},
          {"range", ToJson(document.Lines().Range(name.span, session.encoding))}};
}

}  // namespace lsp
