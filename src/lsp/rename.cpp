// Every place of a name: its references, their highlight, and the rename
// that changes them all. A name's places are its declaration and the uses
// that the checker resolved to it, so a local that hides a global of the
// same name is another name, and letter case does not matter.
#include <algorithm>

#include "lsp/handlers.h"
#include "lsp/names.h"
#include "lsp/written.h"
#include "symbols.h"

namespace lsp {
namespace {

// The protocol's code for a request that is valid but cannot be done; the
// editor shows its message.
constexpr int kRequestFailed = -32803;

// The declaration of the name at params.position, with its index; throws
// the editor's error where no declared name stands there.
std::int32_t DeclarationAtCursor(Document& document, const Json& params, Encoding encoding) {
  const NameAt name = NameAtCursor(document, params, encoding);
  if (name.declaration < 0)
    throw ProtocolError{kRequestFailed, "there is no declared name here"};
  return name.declaration;
}

// The places as a list of locations, of highlights or of text edits: each
// an object of `before`, the range, and `after`.
std::string Listed(Document& document, const std::vector<Span>& places, Encoding encoding,
                   std::string_view before, std::string_view after) {
  const LineIndex& lines = document.Lines();
  JsonText list;
  list.Raw("[");
  bool first = true;
  for (const Span& place : places)
    list.Comma(first).Raw(before).Range(lines.Range(place, encoding)).Raw(after);
  list.Raw("]");
  return list.Take();
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.append("'").append(text).append("'");
  return quoted;
}

// Why `name` cannot be a name of the language, or empty if it can.
std::string NotAName(std::string_view name) {
  if (name.empty()) return "a name cannot be empty";
  for (std::size_t i = 0; i < name.size(); ++i)
    if (!(i == 0 ? IsNameStartByte : IsNameByte)(static_cast<unsigned char>(name[i])))
      return Quoted(name) + " is no name: a name is a letter or '_', then letters, digits or '_'";
  // The checker keeps the first 255 characters of a name: a longer one
  // could become another name.
  if (name.size() > 255) return "a name has at most 255 characters";
  if (KeywordOf(UpperText(name)) != symIdent) return Quoted(name) + " is a keyword";
  return {};
}

// The declaration other than `d` that `name` (upper case) would meet at one
// of `places` of d: one visible there, which would either take the uses of d
// or be hidden by d at its own. Those visible at d's own declaration cover
// the second case, since d could hide only a name declared before it in an
// enclosing scope. -1 if there is none.
std::int32_t Clash(const CheckResult& result, std::int32_t d, const std::string& name,
                   const std::vector<Span>& places) {
  const Declaration& renamed = result.names.declarations[static_cast<std::size_t>(d)];
  // The module's name is never looked up, and the same name in other
  // letters finds what it found before.
  if (renamed.kind == Declaration::Module || renamed.name == name) return -1;
  std::vector<std::int32_t> namesakes;
  const auto count = static_cast<std::int32_t>(result.names.declarations.size());
  for (std::int32_t other = 0; other < count; ++other)
    if (other != d && result.names.declarations[static_cast<std::size_t>(other)].name == name)
      namesakes.push_back(other);
  if (namesakes.empty()) return -1;
  const Scopes scopes(result);
  // Of those visible at a place, the one a lookup there would find: the
  // one declared last.
  for (const Span& place : places)
    for (auto other = namesakes.rbegin(); other != namesakes.rend(); ++other)
      if (scopes.Visible(*other, place.start)) return *other;
  return -1;
}

}  // namespace

Json References(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  const NameAt name = NameAtCursor(document, params, session.encoding);
  if (name.declaration < 0) return Json::array();
  bool withDeclaration = true;
  if (params.contains("context")) {
    const Json& include = Member(Member(params, "context"), "includeDeclaration");
    if (!include.is_boolean()) throw ProtocolError{kInvalidParams, "includeDeclaration is no boolean"};
    withDeclaration = include.get<bool>();
  }
  const std::string before = "{\"uri\":" + JsonText().String(uri).Take() + ",\"range\":";
  return JsonText()
      .Raw(Listed(document, PlacesOf(document.result.names, name.declaration, withDeclaration), session.encoding,
                  before, "}"))
      .Result();
}

Json DocumentHighlight(Session& session, const Json& params) {
  Document& document = OpenDocument(session, params).second;
  const NameAt name = NameAtCursor(document, params, session.encoding);
  if (name.declaration < 0) return Json::array();
  return JsonText()
      .Raw(Listed(document, PlacesOf(document.result.names, name.declaration, true), session.encoding,
                  "{\"range\":", "}"))
      .Result();
}

Json PrepareRename(Session& session, const Json& params) {
  Document& document = OpenDocument(session, params).second;
  const NameAt name = NameAtCursor(document, params, session.encoding);
  if (name.declaration < 0) throw ProtocolError{kRequestFailed, "there is no declared name here"};
  const LineIndex& lines = document.Lines();
  const std::size_t start = lines.Offset(name.span.start);
  const std::size_t end = std::max(start, lines.Offset(name.span.end));
  return {{"range", ToJson(lines.Range(name.span, session.encoding))},
          {"placeholder", document.text.substr(start, end - start)}};
}

Json Rename(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  // The uses past the place where the check stopped are not known: a
  // rename would change only some of them.
  if (document.result.outcome == Outcome::Failure || document.result.stoppedEarly)
    throw ProtocolError{kRequestFailed,
                        "the check stopped before the end of the document, so not every use of the name is "
                        "known: mend the errors first"};
  const std::int32_t d = DeclarationAtCursor(document, params, session.encoding);
  const std::string& newName = StringMember(params, "newName");
  if (const std::string why = NotAName(newName); !why.empty()) throw ProtocolError{kRequestFailed, why};
  const std::vector<Span> places = PlacesOf(document.result.names, d, true);
  const std::string upper = UpperText(newName);
  if (const std::int32_t other = Clash(document.result, d, upper, places); other >= 0) {
    const Declaration& met = document.result.names.declarations[static_cast<std::size_t>(other)];
    throw ProtocolError{kRequestFailed,
                        Quoted(newName) + " would clash with the " + std::string(KindWord(met.kind)) + " " +
                            SourceName(document, met) + " declared on line " +
                            std::to_string(met.span.start.line)};
  }
  const std::string after = ",\"newText\":" + JsonText().String(newName).Take() + "}";
  return JsonText()
      .Raw(WorkspaceEditText(session, uri, document, Listed(document, places, session.encoding, "{\"range\":", after)))
      .Result();
}

}  // namespace lsp
