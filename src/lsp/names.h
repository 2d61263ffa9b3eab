// The names of a checked document as the checker resolved them: which name
// stands at a place, which declarations are visible there, and every place
// that names one declaration. All of it comes from the declarations and uses
// that the check recorded (CheckResult::names), read by the checker's own
// scoping rules, so a broken document answers as far as its check got.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/session.h"

namespace lsp {

// The word of the protocol's SymbolKind and of the hover for each
// Declaration::Kind.
std::string_view KindWord(Declaration::Kind kind);

// `text` in upper case, as the checker compares names and keywords.
std::string UpperText(std::string_view text);

// The name as the source spells it (the checker keeps it in upper case).
std::string SourceName(Document& document, const Declaration& declaration);

struct NameAt {
  std::int32_t declaration = -1;  // index into names.declarations; -1: none
  Span span;                      // the name under the cursor
};

// The declared name at the checker's place `place`: a use's declaration, or
// the declaration's own when the place is on it; a place just after a name
// finds it too.
NameAt NameAtPlace(const NameIndex& names, Position place);
// The same for the protocol's params.position.
NameAt NameAtCursor(Document& document, const Json& params, Encoding encoding);

// Every place that names declaration `d`: its own span first (where
// `withDeclaration`), then its uses in source order.
std::vector<Span> PlacesOf(const NameIndex& names, std::int32_t d, bool withDeclaration);

// The scopes of a document: for a place, the procedures whose text holds it.
class Scopes {
 public:
  // `result` must outlive the Scopes. A procedure (or the module) whose text
  // the check did not finish holds every place after its start.
  explicit Scopes(const CheckResult& result);

  // The innermost procedure whose text holds `place`, -1 for the module.
  std::int32_t Innermost(Position place) const;
  // Whether declaration `d` is visible to a lookup at `place`: declared
  // before it, in the module or in a procedure that holds the place. The
  // module's own name is never looked up, so it is never visible.
  bool Visible(std::int32_t d, Position place) const;
  // The declaration a lookup of `name` (upper case) at `place` finds, -1 for
  // none: of the visible ones, the one declared last, as a local hides an
  // outer name and a later declaration an earlier one.
  std::int32_t Lookup(std::string_view name, Position place) const;
  // The declarations visible at `place`, each name once (the one a lookup
  // finds), in source order.
  std::vector<std::int32_t> VisibleAt(Position place) const;
  // Whether the text of declaration `d` (a procedure or the module) holds
  // `place`.
  bool Holds(std::int32_t d, Position place) const;

 private:
  const NameIndex& names_;
  std::optional<Position> unfinished_;  // where a check that stopped ended
};

}  // namespace lsp
