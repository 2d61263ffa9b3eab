// The GNU form: the line shape that compilers, editors' problem matchers and
// CI annotations read, "FILE:LINE:COLUMN: error: MESSAGE".
#include <string>

#include "cli/forms.h"

namespace {

void AppendHex(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  // The high four bits come first and both digits are written even for small values, so a line
  // feed (0x0A) becomes \x0A.
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

void AppendPlace(std::string& out, std::string_view file, const std::optional<Span>& span) {
  AppendFileName(out, file);
  out += ':';
  // Without a span the text ends at "FILE:", and the space that the callers add next gives "FILE:
  // error: ...".
  if (!span) return;
  out += std::to_string(span->start.line);
  out += ':';
  out += std::to_string(span->start.column);
  out += ':';
}

void AppendHint(std::string& out, std::string_view file, const Finding& finding,
                const Hint& hint) {
  AppendPlace(out, file, HintPlace(finding, hint));
  out += " note: ";
  AppendPrintable(out, hint.text);
  out += '\n';
}

}  // namespace

void AppendPrintable(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) out += c;
    else AppendHex(out, byte);
  }
}

void AppendFileName(std::string& out, std::string_view file) {
  for (const char c : file) {
    // Where char is signed, 0xC3 would compare as -61, below 0x20, and without this cast UTF-8
    // names would come out escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) AppendHex(out, byte);
    else out += c;
  }
}

std::string GnuMessage(const Finding& finding) {
  std::string out;
  // The prefix is cut before escaping because it counts bytes of the raw message, and escaping
  // turns one byte into four; substr throws if the prefix exceeds the message's length.
  AppendPrintable(out, std::string_view(finding.message).substr(finding.consolePrefix));
  if (finding.name.empty()) return out;
  out += " '";
  AppendPrintable(out, finding.name);
  out += '\'';
  return out;
}

std::string GnuText(const CheckResult& result, std::string_view file) {
  std::string out;
  // With no findings the result stays empty, which JunitReport::Add tests before it writes a
  // system-out element.
  for (const Finding& finding : result.findings) {
    AppendPlace(out, file, finding.span);
    out += ' ';
    out += SeverityName(finding.severity);
    out += ": ";
    out += GnuMessage(finding);
    out += '\n';
    for (const Hint& hint : finding.hints) AppendHint(out, file, finding, hint);
  }
  return out;
}
