// Rules for the warnings on the module's end: its closing name (W1) and
// code after it (W2).

#include <algorithm>
#include <string>

#include "hints/rules.h"
#include "hints/structure.h"

namespace hinting {

// The name after an END differs from the one the heading gives: the note
// names the heading's line and gives the END as it should read.
static void SayEndName(const Scene& s, std::string_view what, ScannedToken heading, HintList& hints) {
  const std::string_view name = s.text.bytes.substr(heading.begin, heading.end - heading.begin);
  hints.push_back({Join({"the ", what, " is named '", name, "' on line ",
                         std::to_string(s.text.At(heading.begin).line),
                         ", and its END repeats that name: ", KeywordAsWritten(s.text, symEnd), " ",
                         name, ";"}),
                   {},
                   Fix{*s.finding.span, std::string(name)}});
}

bool ModuleEndName(const Scene& s, HintList& hints) {
  const auto heading = ModuleNameToken(s.text.bytes);
  if (!heading) return false;
  SayEndName(s, "module", *heading, hints);
  return true;
}

bool ProcedureEndName(const Scene& s, HintList& hints) {
  const Outline o = OutlineBefore(s, s.token.begin);
  if (o.lastEnds.empty() || o.lastEnds.back().closed.kind != Construct::ProcedureBody)
    return false;
  const auto heading = NameAfter(s.text, o.lastEnds.back().closed.keyword);
  if (!heading) return false;
  // "END m;" with the name of the module or of a procedure around: as
  // likely that one's END, after a procedure whose own END is missing.
  const std::string written = NameKey(s.text.bytes, s.token);
  if (std::any_of(s.fault.open.begin(), s.fault.open.end(),
                  [&](const FaultFacts::Open& o) { return !o.name.empty() && o.name == written; }))
    return false;
  SayEndName(s, "procedure", *heading, hints);
  return true;
}

bool CodeAfterEnd(const Scene&, HintList& hints) {
  hints.push_back(
      {"the module ends at the ';' after its closing name; what follows is not checked", {}});
  return true;
}

}  // namespace hinting
