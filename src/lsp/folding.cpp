// Folding: each procedure, the module's body, and each comment over several
// lines.
#include "lsp/handlers.h"
#include "lsp/tokens.h"

namespace lsp {

Json FoldingRanges(Session& session, const Json& params) {
  Document& document = OpenDocument(session, params).second;
  const LineIndex& lines = document.Lines();
  Json ranges = Json::array();
  // Lines are counted alike in either encoding; only they are asked for.
  const auto add = [&](std::size_t start, std::size_t end, const char* kind) {
    const std::int64_t first = lines.TextPositionAt(start, Encoding::Utf8).line;
    const std::int64_t last = lines.TextPositionAt(end, Encoding::Utf8).line;
    if (last <= first) return;
    Json range = {{"startLine", first}, {"endLine", last}};
    if (kind) range["kind"] = kind;
    ranges.push_back(std::move(range));
  };
  const NameIndex& names = document.result.names;
  const auto fold = [&](const std::optional<Span>& span) {
    if (span) add(lines.Offset(span->start), lines.Offset(span->end), nullptr);
  };
  // The module's heading and declarations stay in sight: its body folds.
  fold(names.moduleBody);
  for (const Declaration& declaration : names.declarations)
    if (declaration.kind == Declaration::Procedure) fold(declaration.extent);
  for (const Comment& comment : FindComments(document.text))
    add(comment.start, comment.end, "comment");
  return ranges;
}

}  // namespace lsp
