// Rules for the warnings on the module's end: its closing name (W1) and
// code after it (W2).

#include <algorithm>
#include <string>

#include "hints/rules.h"

namespace hinting {

bool ModuleEndName(const Scene& s, HintList& hints) {
  const auto heading = ModuleNameToken(s.text.bytes);
  if (!heading) return false;
  hints.push_back({Join({"the module is named '", NameKey(s.text.bytes, *heading),
                         "' in its heading, and the name after its END should be the same"}),
                   s.text.SpanOf(heading->begin, heading->end)});
  return true;
}

bool CodeAfterEnd(const Scene&, HintList& hints) {
  hints.push_back(
      {"the module ends at the ';' after its closing name; what follows is not checked", {}});
  return true;
}

}  // namespace hinting
