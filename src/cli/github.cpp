// The GitHub form: workflow commands that a GitHub Actions runner turns into
// annotations on the files of a pull request,
//   ::error file=FILE,line=L,col=C,endLine=L,endColumn=C,title=TITLE::MESSAGE
// The runner splits a command at "::" and its properties at "," and ":", and
// ends it at a line end, so those characters are written %-encoded where
// they are data. No raw control byte reaches the log: a file name's are
// written \xHH as in the GNU form, and the message is the GNU form's.
#include <algorithm>
#include <cstdint>
#include <string>

#include "cli/forms.h"

namespace {

constexpr std::string_view kCommands[] = {"::error ", "::warning "};

struct Encoding {
  char c;
  std::string_view as;
};

// What a command's message must encode, and a property's value besides.
constexpr Encoding kDataEncodings[] = {{'%', "%25"}, {'\r', "%0D"}, {'\n', "%0A"}};
constexpr Encoding kPropertyEncodings[] = {
    {'%', "%25"}, {'\r', "%0D"}, {'\n', "%0A"}, {':', "%3A"}, {',', "%2C"}};

template <std::size_t N>
void AppendEncoded(std::string& out, std::string_view text, const Encoding (&encodings)[N]) {
  for (const char c : text) {
    const Encoding* found = nullptr;
    for (const Encoding& e : encodings)
      if (e.c == c) found = &e;
    if (found != nullptr) out += found->as;
    else out += c;
  }
}

void AppendProperty(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += '=';
  AppendEncoded(out, value, kPropertyEncodings);
}

void AppendFileProperty(std::string& out, std::string_view file) {
  std::string shown;
  AppendFileName(shown, file);
  AppendProperty(out, "file", shown);
}

void AppendNumber(std::string& out, std::string_view name, std::int32_t value) {
  out += ',';
  out += name;
  out += '=';
  out += std::to_string(value);
}

// The place of a finding. GitHub marks columns only within one line, and
// counts the end column as the last one marked: the column of the token's
// last byte, or its start for the empty place at the end of the source.
void AppendPlace(std::string& out, const Span& span) {
  AppendNumber(out, "line", span.start.line);
  if (span.start.line == span.end.line) {
    AppendNumber(out, "col", span.start.column);
    AppendNumber(out, "endLine", span.end.line);
    AppendNumber(out, "endColumn", std::max(span.start.column, span.end.column - 1));
  } else {
    AppendNumber(out, "endLine", span.end.line);
  }
}

// The message shown: the GNU form's, then each hint on a line of its own,
// "LINE:COLUMN: note: HINT" where it is placed elsewhere than its finding,
// else "note: HINT".
std::string MessageWithHints(const Finding& finding) {
  std::string text = GnuMessage(finding);
  for (const Hint& hint : finding.hints) {
    text += '\n';
    const std::optional<Span>& place = HintPlace(finding, hint);
    if (place && place != finding.span) {
      text += std::to_string(place->start.line);
      text += ':';
      text += std::to_string(place->start.column);
      text += ": ";
    }
    text += "note: ";
    AppendPrintable(text, hint.text);
  }
  return text;
}

}  // namespace

std::string GithubText(const CheckResult& result, std::string_view file) {
  std::string out;
  for (const Finding& finding : result.findings) {
    out += kCommands[static_cast<int>(finding.severity)];
    AppendFileProperty(out, file);
    if (finding.span) AppendPlace(out, *finding.span);
    out += ',';
    AppendProperty(out, "title", "parser " + std::string(finding.code));
    out += "::";
    AppendEncoded(out, MessageWithHints(finding), kDataEncodings);
    out += '\n';
  }
  return out;
}
