// The JUnit form: the XML report of test results that CI servers read (a
// GitLab merge request's test report, Jenkins' test results). Each file is
// one test case; an error in its source is the case's failure, and a file
// that could not be checked is the case's error.
#include <cstdint>
#include <string>

#include "cli/forms.h"

namespace {

struct Entity {
  char c;
  std::string_view content, attribute;  // empty: the character itself
};

constexpr Entity kEntities[] = {
    {'&', "&amp;", "&amp;"},   {'<', "&lt;", "&lt;"},  {'>', "&gt;", "&gt;"},
    {'"', "", "&quot;"},       {'\t', "", "&#9;"},     {'\n', "", "&#10;"},
    {'\r', "&#13;", "&#13;"},
};

// The length of the well-formed UTF-8 sequence at the start of `s` (shortest
// form, no surrogate, at most U+10FFFF) that encodes a character XML allows;
// 0 if there is none.
std::size_t XmlCharLength(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07;
  else return 0;
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF) return 0;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return 0;
  return length;
}

// The XML text of a value, for an attribute (`attribute`) or for element
// content. XML 1.0 allows no control characters but tab, line feed and
// carriage return, not even as references, and the document is declared
// UTF-8: each byte of a character that it does not allow (a control byte, a
// byte that is no part of well-formed UTF-8, U+FFFE, U+FFFF) is written as
// the text \xHH instead. Line ends and tabs in an attribute are written as
// references, which its reader would else turn into blanks.
std::string XmlText(std::string_view text, bool attribute) {
  std::string out;
  while (!text.empty()) {
    const std::size_t length = XmlCharLength(text);
    if (length == 0) {
      AppendPrintable(out, text.substr(0, 1));
      text.remove_prefix(1);
      continue;
    }
    std::string_view as = text.substr(0, length);
    for (const Entity& e : kEntities) {
      const std::string_view entity = attribute ? e.attribute : e.content;
      if (length == 1 && e.c == text[0] && !entity.empty()) as = entity;
    }
    out += as;
    text.remove_prefix(length);
  }
  return out;
}

void AppendElement(std::string& out, std::string_view tag, const Finding& finding,
                   std::string_view body) {
  out += "      <";
  out += tag;
  out += " message=\"";
  out += XmlText(GnuMessage(finding), true);
  out += "\" type=\"";
  out += finding.code;
  out += "\">";
  out += XmlText(body, false);
  out += "</";
  out += tag;
  out += ">\n";
}

void AppendCounts(std::string& out, const JunitCounts& counts) {
  out += " tests=\"" + std::to_string(counts.tests) + "\" failures=\"" +
         std::to_string(counts.failures) + "\" errors=\"" + std::to_string(counts.errors) +
         "\"";
}

}  // namespace

std::string JunitTestCase(const CheckResult& result, std::string_view file) {
  const std::string name = XmlText(file, true);
  std::string out = "    <testcase classname=\"parser\" name=\"" + name + "\" file=\"" + name + "\"";
  // The case's text is the file's lines in the GNU form: its warnings, the
  // error with its place and the hints.
  const std::string lines = GnuText(result, file);
  if (lines.empty()) return out + "/>\n";
  out += ">\n";
  const Finding* error = result.Error();
  if (error == nullptr) {
    out += "      <system-out>" + XmlText(lines, false) + "</system-out>\n";
  } else {
    AppendElement(out, result.outcome == Outcome::Failure ? "error" : "failure", *error, lines);
  }
  out += "    </testcase>\n";
  return out;
}

std::string JunitDocument(std::string_view testCases, const JunitCounts& counts) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"parser\"";
  AppendCounts(out, counts);
  out += ">\n  <testsuite name=\"parser\"";
  AppendCounts(out, counts);
  out += " skipped=\"0\">\n";
  out += testCases;
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}
