// Quick fixes: the edit that a hint carries, offered as a code action for
// the finding it mends.
#include <algorithm>

#include "lsp/handlers.h"
#include "lsp/names.h"

namespace lsp {
namespace {

// The source text of `span`.
std::string TextOf(Document& document, const Span& span) {
  const LineIndex& lines = document.Lines();
  const std::size_t start = lines.Offset(span.start);
  const std::size_t end = std::max(start, lines.Offset(span.end));
  return document.text.substr(start, end - start);
}

// What applying `fix` does, in a few words.
std::string TitleOf(Document& document, const Fix& fix) {
  const std::string old = TextOf(document, fix.span);
  if (old.empty()) return "Insert '" + fix.text + "'";
  if (fix.text.empty()) return "Delete '" + old + "'";
  return "Replace '" + old + "' with '" + fix.text + "'";
}

// Whether the finding's place meets the range the editor asks about (a
// finding without a place stands at the start of the document).
bool Meets(const TextRange& finding, const TextRange& asked) {
  return !(finding.end < asked.start) && !(asked.end < finding.start);
}

// Whether the request's context.only, where it has one, takes quick fixes:
// the only kind of action offered, or the empty kind that holds them all.
bool AsksForQuickFixes(const Json& params) {
  const auto context = params.find("context");
  if (context == params.end() || !context->is_object() || !context->contains("only")) return true;
  const Json& only = (*context)["only"];
  if (!only.is_array()) throw ProtocolError{kInvalidParams, "context.only is no array"};
  return std::any_of(only.begin(), only.end(),
                     [](const Json& kind) { return kind == "quickfix" || kind == ""; });
}

}  // namespace

Json CodeActions(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  const TextRange asked = RangeMember(params, "range");
  const LineIndex& lines = document.Lines();
  Json actions = Json::array();
  if (!AsksForQuickFixes(params)) return actions;
  for (const Finding& finding : document.result.findings) {
    const TextRange at = finding.span ? lines.Range(*finding.span, session.encoding) : TextRange{};
    if (!Meets(at, asked)) continue;
    std::size_t fixes = 0;
    for (const Hint& hint : finding.hints) fixes += hint.fix.has_value();
    for (const Hint& hint : finding.hints) {
      if (!hint.fix) continue;
      const Json edit = {{"range", ToJson(lines.Range(hint.fix->span, session.encoding))},
                         {"newText", hint.fix->text}};
      actions.push_back({{"title", TitleOf(document, *hint.fix)},
                         {"kind", "quickfix"},
                         {"diagnostics", {DiagnosticOf(finding, uri, document, session.encoding)}},
                         {"isPreferred", fixes == 1},
                         {"edit", WorkspaceEdit(session, uri, document, Json::array({edit}))}});
    }
  }
  return actions;
}

}  // namespace lsp
