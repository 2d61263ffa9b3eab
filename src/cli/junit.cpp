#include "cli/junit.h"

#include <cstdint>

#include <pugixml.hpp>

#include "cli/forms.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (shortest
// form, no surrogate, at most U+10FFFF) that encodes a character of XML 1.0
// (tab, line feed, carriage return, and from U+0020 on but U+FFFE and
// U+FFFF); 0 if there is none. The library writes the bytes it is given as
// they are, and writes a control character as a reference, which XML 1.0
// does not allow either: what it cannot hold is kept out before.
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

// `text` with each byte of a character that XML 1.0 cannot hold (a control
// byte, a byte that is no part of well-formed UTF-8, U+FFFE, U+FFFF) written
// as the text \xHH, readable where the report is shown.
std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = XmlCharLength(text);
    if (length == 0) {
      AppendPrintable(out, text.substr(0, 1));
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

void SetAttribute(pugi::xml_node node, const char* name, std::string_view value) {
  const std::string text = XmlText(value);
  node.append_attribute(name).set_value(text.c_str());
}

void SetText(pugi::xml_node node, std::string_view value) {
  const std::string text = XmlText(value);
  node.text().set(text.c_str());
}

}  // namespace

// The document as it grows: the declaration, <testsuites> with one
// <testsuite>, whose counts are kept up to date as cases are added.
struct JunitReport::Tree {
  pugi::xml_document document;
  pugi::xml_node suite;
  std::size_t tests = 0, failures = 0, errors = 0;
  pugi::xml_attribute counts[2][3];  // of <testsuites> and <testsuite>
};

namespace {

pugi::xml_node AppendSuite(pugi::xml_node parent, const char* tag,
                           pugi::xml_attribute (&counts)[3]) {
  pugi::xml_node node = parent.append_child(tag);
  node.append_attribute("name").set_value("parser");
  const char* const names[] = {"tests", "failures", "errors"};
  for (int i = 0; i < 3; ++i) {
    counts[i] = node.append_attribute(names[i]);
    counts[i].set_value(0);
  }
  return node;
}

// Appends what the library writes to a string.
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

JunitReport::JunitReport() : tree_(std::make_unique<Tree>()) {
  Tree& t = *tree_;
  pugi::xml_node declaration = t.document.append_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  declaration.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node suites = AppendSuite(t.document, "testsuites", t.counts[0]);
  t.suite = AppendSuite(suites, "testsuite", t.counts[1]);
  t.suite.append_attribute("skipped").set_value(0);
}

JunitReport::~JunitReport() = default;

void JunitReport::Add(const CheckResult& result, std::string_view file) {
  Tree& t = *tree_;
  ++t.tests;
  pugi::xml_node testCase = t.suite.append_child("testcase");
  testCase.append_attribute("classname").set_value("parser");
  SetAttribute(testCase, "name", file);
  SetAttribute(testCase, "file", file);
  // The case's text is the file's lines in the GNU form: its warnings, the
  // error with its place and the hints.
  const std::string lines = GnuText(result, file);
  const Finding* error = result.Error();
  if (error != nullptr) {
    const bool failed = result.outcome == Outcome::Failure;
    ++(failed ? t.errors : t.failures);
    pugi::xml_node element = testCase.append_child(failed ? "error" : "failure");
    SetAttribute(element, "message", GnuMessage(*error));
    SetAttribute(element, "type", error->code);
    SetText(element, lines);
  } else if (!lines.empty()) {
    SetText(testCase.append_child("system-out"), lines);
  }
  const std::size_t counts[] = {t.tests, t.failures, t.errors};
  for (auto& attributes : t.counts)
    for (int i = 0; i < 3; ++i) attributes[i].set_value(static_cast<unsigned long long>(counts[i]));
}

std::string JunitReport::Document() const {
  StringWriter writer;
  tree_->document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  return std::move(writer.text);
}
