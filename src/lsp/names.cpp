#include "lsp/names.h"

#include <algorithm>
#include <map>

namespace lsp {
namespace {

// Indexed by Declaration::Kind.
constexpr std::string_view kKindWords[] = {"constant", "variable", "procedure", "module"};

// The entry of `entries` (in source order, by their `span`) whose name holds
// `place`, its end included so that a cursor just after a name finds it.
template <typename T>
const T* At(const std::vector<T>& entries, Position place) {
  const auto after = std::upper_bound(entries.begin(), entries.end(), place,
                                      [](Position p, const T& e) { return p < e.span.start; });
  if (after == entries.begin()) return nullptr;
  const T& entry = *std::prev(after);
  return entry.span.end < place ? nullptr : &entry;
}

}  // namespace

std::string_view KindWord(Declaration::Kind kind) { return kKindWords[kind]; }

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
  return upper;
}

std::string SourceName(Document& document, const Declaration& declaration) {
  const LineIndex& lines = document.Lines();
  const std::size_t start = lines.Offset(declaration.span.start);
  const std::size_t end = lines.Offset(declaration.span.end);
  if (end <= start) return declaration.name;
  return document.text.substr(start, end - start);
}

NameAt NameAtPlace(const NameIndex& names, Position place) {
  if (const Use* use = At(names.uses, place)) {
    if (use->declaration < 0 || static_cast<std::size_t>(use->declaration) >= names.declarations.size())
      return {};
    return {use->declaration, use->span};
  }
  if (const Declaration* declaration = At(names.declarations, place))
    return {static_cast<std::int32_t>(declaration - names.declarations.data()), declaration->span};
  return {};
}

NameAt NameAtCursor(Document& document, const Json& params, Encoding encoding) {
  const LineIndex& lines = document.Lines();
  return NameAtPlace(document.result.names,
                     lines.Place(lines.Offset(PositionMember(params, "position"), encoding)));
}

std::vector<Span> PlacesOf(const NameIndex& names, std::int32_t d, bool withDeclaration) {
  std::vector<Span> places;
  if (withDeclaration) places.push_back(names.declarations[static_cast<std::size_t>(d)].span);
  for (const Use& use : names.uses)
    if (use.declaration == d) places.push_back(use.span);
  return places;
}

// ---- Scopes -----------------------------------------------------------------

Scopes::Scopes(const CheckResult& result) : names_(result.names) {
  if (const Finding* error = result.Error(); error && error->span) unfinished_ = error->span->end;
}

bool Scopes::Holds(std::int32_t procedure, Position place) const {
  const std::optional<Span>& extent = names_.declarations[static_cast<std::size_t>(procedure)].extent;
  if (!extent || place < extent->start) return false;
  // A text that the check did not finish reaches as far as the check got,
  // and so does the procedure: the rest of the document may still be its.
  if (unfinished_ && !(extent->end < *unfinished_)) return true;
  return !(extent->end < place);
}

std::int32_t Scopes::Innermost(Position place) const {
  const auto& declarations = names_.declarations;
  // The last declaration before the place lies in the innermost procedure
  // or in one nested in it, which has ended: up its parents to the first
  // that holds the place.
  const auto after = std::lower_bound(declarations.begin(), declarations.end(), place,
                                      [](const Declaration& d, Position p) { return d.span.start < p; });
  if (after == declarations.begin()) return -1;
  auto at = static_cast<std::int32_t>(std::prev(after) - declarations.begin());
  while (at >= 0) {
    const Declaration& d = declarations[static_cast<std::size_t>(at)];
    if (d.kind == Declaration::Procedure && Holds(at, place)) return at;
    at = d.kind == Declaration::Module ? -1 : d.parent;
  }
  return -1;
}

bool Scopes::Visible(std::int32_t d, Position place) const {
  const Declaration& declaration = names_.declarations[static_cast<std::size_t>(d)];
  if (declaration.kind == Declaration::Module || !(declaration.span.start < place)) return false;
  for (std::int32_t scope = Innermost(place);; scope = names_.declarations[static_cast<std::size_t>(scope)].parent) {
    if (scope == declaration.parent) return true;
    if (scope < 0) return false;
  }
}

std::int32_t Scopes::Lookup(std::string_view name, Position place) const {
  std::int32_t found = -1;
  const auto count = static_cast<std::int32_t>(names_.declarations.size());
  for (std::int32_t d = 0; d < count; ++d) {
    const Declaration& declaration = names_.declarations[static_cast<std::size_t>(d)];
    if (!(declaration.span.start < place)) break;
    if (declaration.name == name && Visible(d, place)) found = d;
  }
  return found;
}

std::vector<std::int32_t> Scopes::VisibleAt(Position place) const {
  // The procedures that hold the place, and the module (-1).
  std::vector<std::int32_t> chain;
  for (std::int32_t scope = Innermost(place); scope >= 0;
       scope = names_.declarations[static_cast<std::size_t>(scope)].parent)
    chain.push_back(scope);
  chain.push_back(-1);
  std::map<std::string_view, std::int32_t> found;
  const auto count = static_cast<std::int32_t>(names_.declarations.size());
  for (std::int32_t d = 0; d < count; ++d) {
    const Declaration& declaration = names_.declarations[static_cast<std::size_t>(d)];
    if (!(declaration.span.start < place)) break;
    if (declaration.kind == Declaration::Module) continue;
    if (std::find(chain.begin(), chain.end(), declaration.parent) != chain.end())
      found[declaration.name] = d;
  }
  std::vector<std::int32_t> visible;
  for (const auto& [name, d] : found) visible.push_back(d);
  std::sort(visible.begin(), visible.end());
  return visible;
}

}  // namespace lsp
