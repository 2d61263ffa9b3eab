// Text sync and diagnostics: the document kept in step with the editor's
// changes, checked after each, and its findings published with ranges in
// the agreed encoding.
#include "client.h"

namespace lsp_test {
namespace {

const std::string kUri = "file:///work/m.mod";

Client Initialized(const char* encoding = "utf-16") {
  Client client;
  client.Initialize({{"general", {{"positionEncodings", {encoding}}}}});
  return client;
}

TEST(LspDiagnostics, PublishesEachFindingWithItsRangeSeverityAndCode) {
  struct Case {
    const char* name;
    std::string text;
    // The findings: code, severity, message, range.
    std::vector<std::tuple<const char*, int, const char*, Json>> expected;
  };
  const Case kCases[] = {
      {"clean", "MODULE m;\r\nBEGIN\r\nEND m;\r\n", {}},
      {"unknown name",
       "MODULE m;\r\nVAR a;\r\nBEGIN\r\n  a := b\r\nEND m;",
       {{"E4", 1, "Error 4: Unknown Identifier", Range(3, 7, 3, 8)}}},
      {"two warnings, no error",
       "MODULE m;\nBEGIN\nEND n; x",
       {{"W1", 2, "Warning: Module ID <> End ID", Range(2, 4, 2, 5)},
        {"W2", 2, "Code after Module END is ignored!", Range(2, 7, 2, 8)}}},
      {"a warning, then the error",
       "MODULE m; BEGIN END n; ?",
       {{"W1", 2, "Warning: Module ID <> End ID", Range(0, 20, 0, 21)},
        {"E0", 1, "Error 0: Scanner: Unexpected Char Found in Stream: ?", Range(0, 23, 0, 24)}}},
      {"expected, at the end of the text",
       "MODULE m;\rBEGIN\rEND m",
       {{"E1", 1, "Error 1: Parser: ; expected, !none! found instead", Range(2, 5, 2, 5)}}},
      {"a failure at its token",
       "MODULE m;\nCONST c = 99999999999;\nBEGIN END m;",
       {{"L1", 1, "'99999999999' is not a valid integer", Range(1, 10, 1, 21)}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Client client = Initialized();
    const Json published = client.Open(kUri, c.text);
    ASSERT_TRUE(published.is_object());
    EXPECT_EQ(published["uri"], kUri);
    EXPECT_EQ(published["version"], 1);
    const Json& diagnostics = published["diagnostics"];
    ASSERT_EQ(diagnostics.size(), c.expected.size()) << diagnostics.dump();
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const auto& [code, severity, message, range] = c.expected[i];
      EXPECT_EQ(diagnostics[i]["code"], code);
      EXPECT_EQ(diagnostics[i]["severity"], severity);
      EXPECT_EQ(diagnostics[i]["message"], message);
      EXPECT_EQ(diagnostics[i]["range"], range) << code;
      EXPECT_EQ(diagnostics[i]["source"], "parser");
    }
  }
}

// A line with text beyond ASCII in a comment: the error's column counts
// UTF-16 code units or bytes, as agreed, and an edit given in those units
// lands where the editor meant it.
TEST(LspDiagnostics, CountsColumnsInTheAgreedEncoding) {
  // "für" has a two-byte letter, the emoji four bytes and two UTF-16 units.
  const std::string text = "MODULE m;\nBEGIN (* f\u00fcr \U0001F600 *) y := 1\nEND m;";
  struct {
    const char* encoding;
    int column;
  } const kEncodings[] = {{"utf-16", 19}, {"utf-8", 22}};
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.encoding);
    Client client = Initialized(e.encoding);
    const Json diagnostics = client.Open(kUri, text)["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["range"], Range(1, e.column, 1, e.column + 1));
    // Deleting "y := 1" by its range mends the program.
    const Json mended = client.Change(kUri, 2, {{{"range", Range(1, e.column, 1, e.column + 6)}, {"text", ""}}});
    EXPECT_EQ(mended["version"], 2);
    EXPECT_EQ(mended["diagnostics"], Json::array());
    EXPECT_EQ(client.session().documents.at(kUri).text,
              "MODULE m;\nBEGIN (* f\u00fcr \U0001F600 *) \nEND m;");
  }
}

// The message and the range hold the whole character, never half of it,
// whichever way its columns are counted.
TEST(LspDiagnostics, ShowsTheWholeCharacterThatTheScannerRejects) {
  struct {
    const char* encoding;
    const char* character;
    int end;  // the range's end column; it starts at 16
  } const kCases[] = {
      {"utf-16", "\u00e9", 17}, {"utf-8", "\u00e9", 18},
      {"utf-16", "\U0001F600", 18}, {"utf-8", "\U0001F600", 20},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.character);
    Client client = Initialized(c.encoding);
    const Json diagnostics =
        client.Open(kUri, std::string("MODULE m; BEGIN ") + c.character + " END m;")["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["message"],
              std::string("Error 0: Scanner: Unexpected Char Found in Stream: ") + c.character);
    EXPECT_EQ(diagnostics[0]["range"], Range(0, 16, 0, c.end));
  }
}

// An edit whose range ends inside a character (in UTF-8 bytes) takes the
// whole character, rather than leaving half of it in the text.
TEST(LspSync, AnEditInsideACharacterTakesItWhole) {
  Client client = Initialized("utf-8");
  client.Open(kUri, "MODULE m; BEGIN \u00e9 END m;");
  client.Change(kUri, 2, {{{"range", Range(0, 17, 0, 18)}, {"text", "x"}}});
  EXPECT_EQ(client.session().documents.at(kUri).text, "MODULE m; BEGIN x END m;");
}

// A failure without a token (the source could not be read, memory ran out)
// stands at the start; hints go with their finding as related information.
TEST(LspDiagnostics, PlacesAFailureWithoutATokenAtTheStartAndHintsAsRelatedInformation) {
  Client client = Initialized();
  client.Open(kUri, "MODULE m;\nBEGIN\n  x\nEND m;");
  CheckResult& result = client.session().documents.at(kUri).result;
  ASSERT_EQ(result.findings.size(), 1u);
  result.findings.front().hints = {{"x is declared nowhere above", Span{{1, 8}, {1, 9}}},
                                   {"names are declared before BEGIN", std::nullopt}};
  Finding failure;
  failure.code = "F4";
  failure.message = "Out of memory";
  result.findings.push_back(failure);
  // A save without text publishes the check of the text held.
  const Json diagnostics = Client::PublishedIn(client.Notify(
      "textDocument/didSave", {{"textDocument", {{"uri", kUri}}}}))["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 2u);
  const Json& related = diagnostics[0]["relatedInformation"];
  ASSERT_EQ(related.size(), 2u);
  EXPECT_EQ(related[0], Json::parse(R"({"location":{"uri":"file:///work/m.mod",
      "range":{"start":{"line":0,"character":7},"end":{"line":0,"character":8}}},
      "message":"x is declared nowhere above"})"));
  EXPECT_EQ(related[1]["location"]["range"], Range(2, 2, 2, 3));
  EXPECT_EQ(diagnostics[1]["range"], Range(0, 0, 0, 0));
  EXPECT_EQ(diagnostics[1]["code"], "F4");
  EXPECT_FALSE(diagnostics[1].contains("relatedInformation"));
}

// The session asks the check for hints: a faulty text opened in the editor
// gets them as related information, at the hint's own position or, where it
// has none, at the diagnostic's.
TEST(LspDiagnostics, GivesTheCheckersHintsAsRelatedInformation) {
  struct Case {
    const char* name;
    std::string text;
    const char* hint;
    Json range;
  };
  const Case kCases[] = {
      {"'=' for ':='", "MODULE m; VAR a;\nBEGIN\n  a = 1\nEND m;",
       "an assignment is written ':='; '=' compares two values in a condition", Range(2, 4, 2, 5)},
      {"a comment never closed", "MODULE m;\nBEGIN (* note\nEND m;",
       "this comment is never closed, so it takes the rest of the file; '*)' ends a comment",
       Range(1, 6, 1, 8)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Client client = Initialized();
    const Json diagnostics = client.Open(kUri, c.text)["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    ASSERT_TRUE(diagnostics[0].contains("relatedInformation")) << diagnostics.dump();
    const Json& related = diagnostics[0]["relatedInformation"];
    ASSERT_EQ(related.size(), 1u) << diagnostics.dump();
    EXPECT_EQ(related[0]["message"], c.hint);
    EXPECT_EQ(related[0]["location"]["uri"], kUri);
    EXPECT_EQ(related[0]["location"]["range"], c.range);
  }
}

TEST(LspSync, AppliesIncrementalChangesInOrder) {
  struct Case {
    const char* name;
    Json changes;
    std::string text;  // after the changes, from "MODULE m;\r\nBEGIN\r\nEND m;"
  };
  const Case kCases[] = {
      {"insert", {{{"range", Range(1, 5, 1, 5)}, {"text", " WRITE 1"}}}, "MODULE m;\r\nBEGIN WRITE 1\r\nEND m;"},
      {"two in turn, the second on the first's text",
       {{{"range", Range(0, 7, 0, 8)}, {"text", "Main"}}, {{"range", Range(2, 4, 2, 5)}, {"text", "Main"}}},
       "MODULE Main;\r\nBEGIN\r\nEND Main;"},
      {"across a line end", {{{"range", Range(0, 9, 1, 0)}, {"text", " "}}}, "MODULE m; BEGIN\r\nEND m;"},
      {"start after end", {{{"range", Range(2, 0, 1, 0)}, {"text", ""}}}, "MODULE m;\r\nEND m;"},
      {"past the line's end and the text's", {{{"range", Range(0, 99, 9, 9)}, {"text", ""}}}, "MODULE m;"},
      {"the whole text", {{{"text", "MODULE x; BEGIN END x;"}}}, "MODULE x; BEGIN END x;"},
      {"a malformed change leaves the text as it was",
       {{{"range", Range(0, 0, 0, 6)}, {"text", ""}}, {{"range", {{"start", Pos(0, 0)}}}, {"text", ""}}},
       "MODULE m;\r\nBEGIN\r\nEND m;"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Client client = Initialized();
    client.Open(kUri, "MODULE m;\r\nBEGIN\r\nEND m;");
    client.Change(kUri, 2, c.changes);
    EXPECT_EQ(client.session().documents.at(kUri).text, c.text);
  }
}

TEST(LspSync, ClosingPublishesAnEmptyListAndForgetsTheDocument) {
  Client client = Initialized();
  ASSERT_EQ(client.Open(kUri, "MODULE m; BEGIN x END m;")["diagnostics"].size(), 1u);
  const Json closed = Client::PublishedIn(client.Notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}}));
  EXPECT_EQ(closed, Json::parse(R"({"uri":"file:///work/m.mod","diagnostics":[]})"));
  EXPECT_TRUE(client.session().documents.empty());
  // A change to it now is logged and dropped; the server goes on.
  EXPECT_TRUE(client.Change(kUri, 3, {{{"text", ""}}}).is_null());
  EXPECT_FALSE(client.logged().empty());
  EXPECT_EQ(client.Request("textDocument/hover", At(kUri, 0, 0))["error"]["code"], -32602);
}

}  // namespace
}  // namespace lsp_test
