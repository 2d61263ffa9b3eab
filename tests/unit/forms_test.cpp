// The GNU and JSON forms on results built by hand, so that every field is
// rendered as documented, also those the checker gives only on rare paths
// (a failure without a position, bytes that are not UTF-8) and hints of any
// shape.
#include <gtest/gtest.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "cli/forms.h"
#include "cli/json_form.h"
#include "diagnostics.h"

namespace {

Span At(int line, int column, int endColumn) {
  return Span{{line, column}, {line, endColumn}};
}

Finding Make(Severity severity, std::string_view code, std::string message,
             std::optional<Span> span, std::string name = "") {
  Finding f;
  f.severity = severity;
  f.code = code;
  f.message = std::move(message);
  f.name = std::move(name);
  f.consoleLine = span ? span->start.line : 0;
  f.span = span;
  return f;
}

// A result that ends in its one finding, an error in the source.
CheckResult Diagnostic(Finding finding) {
  CheckResult r;
  r.outcome = Outcome::Diagnostic;
  r.findings.push_back(std::move(finding));
  return r;
}

CheckResult WarningThenUnknown() {
  CheckResult r;
  r.outcome = Outcome::Diagnostic;
  // The warning as the message table gives it, with what only the console
  // shows marked.
  Finding w1 = Make(Severity::Warning, WarnModuleEnd.code, std::string(WarnModuleEnd.text),
                    At(3, 5, 6));
  w1.consolePrefix = WarnModuleEnd.consolePrefix;
  r.findings.push_back(std::move(w1));
  Finding e4 = Make(Severity::Error, "E4", "Error 4: Unknown Identifier", At(7, 3, 8), "TOTAL");
  e4.hints.push_back({"a variable of a similar name is declared here", At(2, 5, 10)});
  e4.hints.push_back({"names must be declared before their use", std::nullopt});
  r.findings.push_back(std::move(e4));
  return r;
}

CheckResult MissingFile() {
  CheckResult r;
  r.outcome = Outcome::Failure;
  r.failure = MakeIoFailure(ENOENT, 0);
  r.findings.push_back(Make(Severity::Error, "F1", "No such file", std::nullopt));
  r.findings.back().hints.push_back({"check the path", std::nullopt});
  return r;
}

struct GnuCase {
  std::string name;
  CheckResult result;
  std::string expected;
};

TEST(GnuForm, RendersFindingsAndHints) {
  const GnuCase cases[] = {
      {"clean", CheckResult{}, ""},
      {"warning, diagnostic and hints", WarningThenUnknown(),
       "a.mod:3:5: warning: Module ID <> End ID\n"
       "a.mod:7:3: error: Error 4: Unknown Identifier 'TOTAL'\n"
       "a.mod:2:5: note: a variable of a similar name is declared here\n"
       "a.mod:7:3: note: names must be declared before their use\n"},
      {"failure without a position", MissingFile(),
       "a.mod: error: No such file\n"
       "a.mod: note: check the path\n"},
  };
  for (const GnuCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GnuText(c.result, "a.mod"), c.expected);
  }
}

// No raw byte outside printable ASCII reaches a terminal: in the message, the
// name and the hint each is written \xHH; a file name keeps its letters (it
// must still name the file) but not its control bytes, which would break the
// line.
TEST(GnuForm, EscapesBytesOutsidePrintableAscii) {
  CheckResult r = Diagnostic(Make(Severity::Error, "E0",
                                  "Error 0: Scanner: Unexpected Char Found in Stream: \x7F",
                                  At(1, 17, 18)));
  r.findings.back().hints.push_back({"the character '\xC3\xA4'\r\n", std::nullopt});
  EXPECT_EQ(GnuText(r, "\xC3\x9C" "bung\n1.mod"),
            "\xC3\x9C" "bung\\x0A1.mod:1:17: error: Error 0: Scanner: Unexpected Char Found "
            "in Stream: \\x7F\n"
            "\xC3\x9C" "bung\\x0A1.mod:1:17: note: the character '\\xC3\\xA4'\\x0D\\x0A\n");
}

// The GitHub form on the places and texts that its commands must encode.
TEST(GithubForm, RendersCommands) {
  const CheckResult multiLine = Diagnostic(Make(
      Severity::Error, "E1", "Error 1: Parser: END expected, !none! found instead",
      Span{{2, 9}, {4, 1}}));
  const CheckResult atEnd = Diagnostic(Make(
      Severity::Error, "E1", "Error 1: Parser: ; expected, !none! found instead", At(1, 22, 22)));
  const CheckResult percent = Diagnostic(Make(
      Severity::Error, "E0", "Error 0: Scanner: Unexpected Char Found in Stream: %",
      At(1, 17, 18)));
  const GnuCase cases[] = {
      {"clean", CheckResult{}, ""},
      {"warning, diagnostic and hints", WarningThenUnknown(),
       "::warning file=d%3A/a%2Cb%25.mod,line=3,col=5,endLine=3,endColumn=5,title=parser W1::"
       "Module ID <> End ID\n"
       "::error file=d%3A/a%2Cb%25.mod,line=7,col=3,endLine=7,endColumn=7,title=parser E4::"
       "Error 4: Unknown Identifier 'TOTAL'%0A2:5: note: a variable of a similar name is "
       "declared here%0Anote: names must be declared before their use\n"},
      {"failure without a position", MissingFile(),
       "::error file=d%3A/a%2Cb%25.mod,title=parser F1::No such file%0Anote: check "
       "the path\n"},
      // Columns only within one line.
      {"place over lines", multiLine,
       "::error file=d%3A/a%2Cb%25.mod,line=2,endLine=4,title=parser E1::Error 1: Parser: END "
       "expected, !none! found instead\n"},
      {"the empty place at the end", atEnd,
       "::error file=d%3A/a%2Cb%25.mod,line=1,col=22,endLine=1,endColumn=22,title=parser E1::"
       "Error 1: Parser: ; expected, !none! found instead\n"},
      {"a % in the message", percent,
       "::error file=d%3A/a%2Cb%25.mod,line=1,col=17,endLine=1,endColumn=17,title=parser E0::"
       "Error 0: Scanner: Unexpected Char Found in Stream: %25\n"},
  };
  for (const GnuCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GithubText(c.result, "d:/a,b%.mod"), c.expected);
  }
}

nlohmann::json Parsed(const CheckResult& result, std::string_view file) {
  const std::string line = JsonLine(result, file);
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, ended by a line feed";
  return nlohmann::json::parse(line);
}

TEST(JsonForm, CarriesEveryFieldOfTheFindings) {
  const nlohmann::json j = Parsed(WarningThenUnknown(), "dir/a.mod");
  EXPECT_EQ(j["version"], 2);
  EXPECT_EQ(j["file"], "dir/a.mod");
  EXPECT_EQ(j["outcome"], "diagnostic");
  EXPECT_TRUE(j["failure"].is_null());
  ASSERT_EQ(j["findings"].size(), 2u);
  const nlohmann::json& w = j["findings"][0];
  EXPECT_EQ(w["severity"], "warning");
  EXPECT_EQ(w["code"], "W1");
  EXPECT_TRUE(w["name"].is_null());
  EXPECT_TRUE(w["hints"].empty());
  const nlohmann::json& e = j["findings"][1];
  EXPECT_EQ(e, nlohmann::json::parse(R"({
      "severity": "error", "code": "E4", "message": "Error 4: Unknown Identifier",
      "consoleMessage": "Error 4: Unknown Identifier", "name": "TOTAL", "line": 7, "column": 3, "endLine": 7, "endColumn": 8,
      "consoleLine": 7,
      "hints": [
        {"text": "a variable of a similar name is declared here",
         "related": {"line": 2, "column": 5, "endLine": 2, "endColumn": 10}, "fix": null},
        {"text": "names must be declared before their use", "related": null, "fix": null}]})"));
}

TEST(JsonForm, FailureWithoutPosition) {
  const nlohmann::json j = Parsed(MissingFile(), "a.mod");
  EXPECT_EQ(j["outcome"], "failure");
  EXPECT_EQ(j["failure"], nlohmann::json::parse(
                              R"({"kind": "input-output", "message": "Datei nicht gefunden"})"));
  const nlohmann::json& f = j["findings"][0];
  EXPECT_EQ(f["code"], "F1");
  EXPECT_EQ(f["message"], "No such file");
  EXPECT_EQ(f["consoleMessage"], "Datei nicht gefunden");
  for (const char* key : {"line", "column", "endLine", "endColumn", "consoleLine"})
    EXPECT_TRUE(f[key].is_null()) << key;
}

// An unexpected byte above 127 and a path in Latin-1 are no UTF-8: they come
// out as U+FFFD, and the line stays valid JSON.
TEST(JsonForm, BytesThatAreNoUtf8) {
  const CheckResult r = Diagnostic(Make(Severity::Error, "E0",
                                        "Error 0: Scanner: Unexpected Char Found in Stream: \xE4",
                                        At(1, 17, 18)));
  const nlohmann::json j = Parsed(r, "\xFC" "bung.mod");
  EXPECT_EQ(j["file"], "\xEF\xBF\xBD" "bung.mod");
  EXPECT_EQ(j["findings"][0]["message"],
            "Error 0: Scanner: Unexpected Char Found in Stream: \xEF\xBF\xBD");
}

// The fields a front end adds go into the object of every place the result
// has, and only there: a finding's own, a hint's related place, a fix; the
// rest of the form is what JsonLine writes.
TEST(JsonForm, AddsFieldsToEveryPlace) {
  CheckResult r = WarningThenUnknown();
  r.findings[1].hints.push_back({"write := here", std::nullopt, Fix{At(7, 10, 11), ":="}});
  r.findings.push_back(MissingFile().findings[0]);
  const JsonObject form = JsonForm(r, "a.mod", [](JsonObject& place, const Span& span) {
    place["at"] = std::to_string(span.start.line) + ":" + std::to_string(span.start.column);
  });
  const JsonObject& findings = form["findings"];
  EXPECT_EQ(findings[0]["at"], "3:5");
  EXPECT_EQ(findings[1]["at"], "7:3");
  EXPECT_EQ(findings[1]["hints"][0]["related"]["at"], "2:5");
  EXPECT_TRUE(findings[1]["hints"][1]["related"].is_null());
  EXPECT_TRUE(findings[1]["hints"][1]["fix"].is_null());
  EXPECT_EQ(findings[1]["hints"][2]["fix"]["at"], "7:10");
  EXPECT_EQ(findings[1]["hints"][2]["fix"]["text"], ":=");
  EXPECT_FALSE(findings[2].contains("at")) << "a finding without a place";

  JsonObject plain = form;
  for (auto& f : plain["findings"]) {
    f.erase("at");
    for (auto& h : f["hints"])
      for (const char* part : {"related", "fix"})
        if (h[part].is_object()) h[part].erase("at");
  }
  EXPECT_EQ(plain.dump() + "\n", JsonLine(r, "a.mod"));
}

}  // namespace
