// The declarations a whole text writes for a name, found by walking its
// tokens: for the rules that must know whether a name at fault is declared
// somewhere the use cannot see.
#pragma once

#include <cstdint>
#include <vector>

#include "hints/scene.h"

namespace hinting {

// How surely a name token declares its name, judged by its neighbours and
// the section it stands in (the last VAR, CONST, PROCEDURE or BEGIN before
// it). It surely does after VAR, CONST or PROCEDURE, after the "," of a list
// of variables, and after a ";" when a "," follows in a VAR section (a list
// of variables) or an "=" in a CONST section (a constant); in statements the
// same "; NAME =" is a comparison written for an assignment. After a ";"
// and before another it may (a variable, or a call statement, which calls a
// name that PROCEDURE declares anyway).
enum class Declares : std::uint8_t { No, Maybe, Surely };

// A declaration of a name written in the text, and where it stands from a use
// of that name.
struct WrittenDeclaration {
  enum Where : std::uint8_t {
    InSight,  // in the module or a procedure that is open at the use
    Hidden,   // in a procedure that is not
    Outside,  // after the END of the module's body, or before its heading
  };
  ScannedToken token;
  Where where;
  std::optional<ScannedToken> owner = std::nullopt;  // the name of the procedure it is declared in
};

// The tokens other than `at` that declare the name of `at`, at least as
// surely as `least`, in the order of the text.
std::vector<WrittenDeclaration> DeclarationsElsewhere(const Scene& s, ScannedToken at, Declares least);

// Whether the name of token `at` may be declared elsewhere in the text: then
// it is more likely a name meant as written (one that this use cannot see,
// say, declared later or in another procedure) than a slip.
bool DeclaredElsewhere(const Scene& s, ScannedToken at);

// A declaration of a name that a use can see, and what it declares.
struct VisibleDeclaration {
  ScannedToken token;
  Declaration::Kind kind;
  std::size_t depth;  // 0: the module's; deeper for procedures inside it
};

// The declarations of `name` (upper case) before `use` that are visible at
// it, outermost first: the last is the one the use means, those before it
// are hidden by it.
std::vector<VisibleDeclaration> DeclarationsInSight(const Scene& s, std::string_view name,
                                                    ScannedToken use);

}  // namespace hinting
