// The GNU form: the line shape that compilers, editors' problem matchers and
// CI annotations read, "FILE:LINE:COLUMN: error: MESSAGE".
#include <string>

#include "cli/forms.h"

namespace {

void AppendPlace(std::string& out, std::string_view file, const std::optional<Span>& span) {
  out += file;
  out += ':';
  if (!span) return;
  out += std::to_string(span->start.line);
  out += ':';
  out += std::to_string(span->start.column);
  out += ':';
}

// The finding's message as the console shows it; where the console leaves
// the name at fault out (Errors 4, 5 and 8), it follows in single quotes.
void AppendMessage(std::string& out, const Finding& finding) {
  out += finding.message;
  if (finding.name.empty()) return;
  out += " '";
  out += finding.name;
  out += '\'';
}

// A hint is placed where it points, or else where its finding is.
void AppendHint(std::string& out, std::string_view file, const Finding& finding,
                const Hint& hint) {
  AppendPlace(out, file, hint.related ? hint.related : finding.span);
  out += " note: ";
  out += hint.text;
  out += '\n';
}

}  // namespace

std::string GnuText(const CheckResult& result, std::string_view file) {
  std::string out;
  for (const Finding& finding : result.findings) {
    AppendPlace(out, file, finding.span);
    out += ' ';
    out += SeverityName(finding.severity);
    out += ": ";
    AppendMessage(out, finding);
    out += '\n';
    for (const Hint& hint : finding.hints) AppendHint(out, file, finding, hint);
  }
  return out;
}
