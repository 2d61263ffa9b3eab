// Text sync: the editor's copy of each open document, kept in step by full
// and incremental changes, and checked again after each one; the findings
// go back as diagnostics.
#include <utility>
#include <vector>

#include "lsp/handlers.h"

namespace lsp {
namespace {

constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;

// The scanner's message ends in the byte it rejected; of a character beyond
// ASCII that is only the first byte, which is no text by itself, so the
// editor is shown the whole character as the document holds it.
std::string ConsoleMessageOf(const Finding& finding, Document& document) {
  std::string message = finding.message;
  if (finding.code != "E0" || !finding.span || message.empty() ||
      static_cast<unsigned char>(message.back()) < 0x80)
    return message;
  const std::string_view text = document.text;
  std::size_t at = document.Lines().Offset(finding.span->start);
  if (at >= text.size() || text[at] != message.back()) return message;
  message.pop_back();
  do message.push_back(text[at++]);
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
  return message;
}

// The message as the editor shows it: the console's text, the name at fault
// in single quotes where the console leaves it out (as the GNU form writes
// it), and each hint on a line of its own.
std::string MessageOf(const Finding& finding, Document& document) {
  std::string message = ConsoleMessageOf(finding, document);
  if (!finding.name.empty()) message.append(" '").append(finding.name).append("'");
  for (const Hint& hint : finding.hints) message.append("\n").append(hint.text);
  return message;
}

}  // namespace

Json DiagnosticOf(const Finding& finding, const std::string& uri, Document& document,
                  Encoding encoding) {
  const LineIndex& lines = document.Lines();
  // A failure that no token caused is shown at the start of the document.
  const TextRange range = finding.span ? lines.Range(*finding.span, encoding) : TextRange{};
  Json diagnostic = {
      {"range", ToJson(range)},
      {"severity", finding.severity == Severity::Error ? kSeverityError : kSeverityWarning},
      {"code", finding.code},
      {"source", "parser"},
      {"message", MessageOf(finding, document)},
  };
  if (finding.hints.empty()) return diagnostic;
  // Most editors show the message alone: the hints go there too, one a
  // line, and to the related information for those that show it.
  Json related = Json::array();
  for (const Hint& hint : finding.hints) {
    const TextRange at = hint.related ? lines.Range(*hint.related, encoding) : range;
    related.push_back({{"location", {{"uri", uri}, {"range", ToJson(at)}}}, {"message", hint.text}});
  }
  diagnostic["relatedInformation"] = std::move(related);
  return diagnostic;
}

namespace {

void Publish(Session& session, const std::string& uri, Document& document) {
  Json diagnostics = Json::array();
  for (const Finding& finding : document.result.findings)
    diagnostics.push_back(DiagnosticOf(finding, uri, document, session.encoding));
  session.Notify("textDocument/publishDiagnostics",
                 {{"uri", uri}, {"version", document.version}, {"diagnostics", std::move(diagnostics)}});
}

// One entry of a didChange: a range and the text that replaces it, or the
// whole new text.
struct Change {
  std::optional<TextRange> range;
  const std::string* text;
};

// All changes are read before any is made, so that a malformed one leaves
// the document as it was.
std::vector<Change> ReadChanges(const Json& params) {
  const Json& entries = Member(params, "contentChanges");
  if (!entries.is_array()) throw ProtocolError{kInvalidParams, "contentChanges is no array"};
  std::vector<Change> changes;
  for (const Json& entry : entries) {
    Change change{std::nullopt, &StringMember(entry, "text")};
    if (entry.contains("range")) change.range = RangeMember(entry, "range");
    changes.push_back(change);
  }
  return changes;
}

void Apply(Document& document, const Change& change, Encoding encoding) {
  if (!change.range) return document.Assign(*change.text);
  const LineIndex& lines = document.Lines();
  std::size_t start = lines.Offset(change.range->start, encoding);
  std::size_t end = lines.Offset(change.range->end, encoding);
  if (end < start) std::swap(start, end);
  document.Replace(start, end, *change.text);
}

}  // namespace

void DidOpen(Session& session, const Json& params) {
  const Json& item = Member(params, "textDocument");
  const std::string& uri = StringMember(item, "uri");
  const std::string& text = StringMember(item, "text");
  const std::int64_t version = IntegerMember(item, "version");
  Document& document = session.documents[uri];
  document.Assign(text);
  document.version = version;
  document.Check();
  Publish(session, uri, document);
}

void DidChange(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  const std::int64_t version = IntegerMember(Member(params, "textDocument"), "version");
  for (const Change& change : ReadChanges(params)) Apply(document, change, session.encoding);
  document.version = version;
  document.Check();
  Publish(session, uri, document);
}

void DidSave(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  if (params.contains("text")) {
    document.Assign(StringMember(params, "text"));
    document.Check();
  }
  Publish(session, uri, document);
}

void DidClose(Session& session, const Json& params) {
  const std::string uri = OpenDocument(session, params).first;
  session.documents.erase(uri);
  session.Notify("textDocument/publishDiagnostics",
                 {{"uri", uri}, {"diagnostics", Json::array()}});
}

}  // namespace lsp
