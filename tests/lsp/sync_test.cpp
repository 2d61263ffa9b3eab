// Text sync and diagnostics: the document kept in step with the editor's
// changes, checked after each, and its findings published with ranges in
// the agreed encoding.
#include "client.h"

namespace lsp_test {
namespace {

const std::string kUri = "file:///work/m.mod";

std::string FirstLine(const Json& message) {
  const std::string text = message.get<std::string>();
  return text.substr(0, text.find('\n'));
}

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
       {{"E4", 1, "Error 4: Unknown Identifier 'B'", Range(3, 7, 3, 8)}}},
      {"two warnings, no error",
       "MODULE m;\nBEGIN\nEND n; x",
       {{"W1", 2, "Warning: Module ID <> End ID", Range(2, 4, 2, 5)},
        {"W2", 2, "Code after Module END is ignored!", Range(2, 7, 2, 8)}}},
      {"two errors at once",
       "MODULE m;\nVAR a;\nBEGIN\n  a := b;\n  a := ;\n  a := 1\nEND m;",
       {{"E4", 1, "Error 4: Unknown Identifier 'B'", Range(3, 7, 3, 8)},
        {"E1", 1, "Error 1: Parser: Identifier, Integer, ( expected, ; found instead",
         Range(4, 7, 4, 8)}}},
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
      // The console's text comes first; what follows it is the name at
      // fault and the hints (shown below).
      EXPECT_EQ(FirstLine(diagnostics[i]["message"]), message);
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
    EXPECT_EQ(FirstLine(diagnostics[0]["message"]),
              std::string("Error 0: Scanner: Unexpected Char Found in Stream: ") + c.character);
    EXPECT_EQ(diagnostics[0]["range"], Range(0, 16, 0, c.end));
  }
}

// A character that would show nothing in the message is named by its code
// point: the byte order mark (which an editor may hide at the start of a
// file), a zero-width or other format character, a space other than the
// blank, a control character.
TEST(LspDiagnostics, NamesAnInvisibleRejectedCharacterByItsCodePoint) {
  struct {
    const char* name;
    std::string text;
    const char* shown;
  } const kCases[] = {
      {"a byte order mark", "\xEF\xBB\xBFMODULE m; BEGIN END m;", "U+FEFF"},
      {"a zero-width space", "MODULE m; BEGIN \u200B END m;", "U+200B"},
      {"a no-break space", "MODULE m; BEGIN \u00A0 END m;", "U+00A0"},
      {"a control character", "MODULE m; BEGIN \x7F END m;", "U+007F"},
      {"a visible one", "MODULE m; BEGIN \u20AC END m;", "\u20AC"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Client client = Initialized("utf-16");
    const Json diagnostics = client.Open(kUri, c.text)["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(FirstLine(diagnostics[0]["message"]),
              std::string("Error 0: Scanner: Unexpected Char Found in Stream: ") + c.shown);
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
       "'=' compares two values; to give 'a' a value, write ':=': a := 1", Range(2, 4, 2, 5)},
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

// Editors that show only the message still show all: the name at fault as
// the GNU form quotes it, then each hint on a line of its own.
TEST(LspDiagnostics, TheMessageHoldsTheNameAtFaultAndEachHint) {
  Client client = Initialized();
  client.Open(kUri, "MODULE m; VAR price;\nBEGIN\n  price := prise\nEND m;");
  CheckResult& result = client.session().documents.at(kUri).result;
  ASSERT_EQ(result.findings.size(), 1u);
  // The hints as the check made them, and one more, so that two are shown.
  std::vector<Hint>& hints = result.findings.front().hints;
  ASSERT_FALSE(hints.empty());
  hints.push_back({"a second hint", std::nullopt});
  std::string expected = "Error 4: Unknown Identifier 'PRISE'";
  for (const Hint& hint : hints) expected += "\n" + hint.text;
  const Json diagnostics = Client::PublishedIn(client.Notify(
      "textDocument/didSave", {{"textDocument", {{"uri", kUri}}}}))["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["message"], expected);
  EXPECT_NE(expected.find("'price'"), std::string::npos) << "the check's own hint names price";
  EXPECT_EQ(diagnostics[0]["relatedInformation"].size(), hints.size());
  EXPECT_EQ(diagnostics[0]["code"], "E4");
  EXPECT_EQ(diagnostics[0]["source"], "parser");
}

TEST(LspSync, AppliesIncrementalChangesInOrder) {
  struct Case {
    const char* name;
    Json changes;
    std::string text;  // after the changes, from `start`
    std::string start = "MODULE m;\r\nBEGIN\r\nEND m;";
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
      // Edits in order whose ranges reach past a line's end or the text's,
      // clamped to where the edit before them ended: each comes after that
      // one's text, and one that changes nothing changes nothing.
      {"in order past the text's end",
       {{{"range", Range(5, 0, 5, 0)}, {"text", "X"}}, {{"range", Range(6, 0, 6, 1)}, {"text", ""}},
        {{"range", Range(7, 0, 7, 0)}, {"text", "Y"}}, {{"range", Range(8, 0, 8, 0)}, {"text", "Z\r"}}},
       "a\rb\rcXYZ\r", "a\rb\rc"},
      {"in order past a line's end",
       {{{"range", Range(0, 1, 0, 1)}, {"text", "x"}}, {{"range", Range(0, 9, 1, 0)}, {"text", "y"}}}, "axyb\rc",
       "a\rb\rc"},
      // The CR before the deleted "b" and the LF put where it was make one
      // line end: the "X" goes on the line of "c".
      {"clamped after a deletion, a line end joined to the one before it",
       {{{"range", Range(1, 0, 1, 1)}, {"text", ""}}, {{"range", Range(1, 5, 1, 5)}, {"text", "\n"}},
        {{"range", Range(2, 1, 2, 1)}, {"text", "X"}}},
       "a\r\n\rcX", "a\rb\rc"},
      {"clamped after an insertion, a line end joined to it",
       {{{"range", Range(0, 1, 0, 1)}, {"text", "\r"}}, {{"range", Range(1, 5, 1, 5)}, {"text", "\n"}},
        {{"range", Range(2, 1, 2, 1)}, {"text", "X"}}},
       "a\r\n\rbX\rc", "a\rb\rc"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Client client = Initialized();
    client.Open(kUri, c.start);
    client.Change(kUri, 2, c.changes);
    EXPECT_EQ(client.session().documents.at(kUri).text, c.text);
  }
}

// Many edits in one change (a multi-cursor edit) are made together; the text
// must come out as if each were made alone, on the text the ones before it
// made, whatever their order, line ends and characters.
TEST(LspSync, ManyEditsInOneChangeMakeTheTextThatEachAloneWould) {
  const std::string start =
      "MODULE m;\r\n(* f\u00fcr \U0001F600 *) VAR a;\nBEGIN\r  a := 1;\n\n  WRITE a\r\nEND m;";
  const char* const kTexts[] = {"", "x", "\u00e9", "\U0001F600y", "\n", "\r", "\r\n", "a\nb", "\n\r"};
  for (const char* encoding : {"utf-16", "utf-8"}) {
    const lsp::Encoding units = std::string(encoding) == "utf-8" ? lsp::Encoding::Utf8 : lsp::Encoding::Utf16;
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % below;
    };
    for (int round = 0; round < 300; ++round) {
      SCOPED_TRACE(std::string(encoding) + " round " + std::to_string(round));
      // Edits first to last, last to first, anywhere, or first to last
      // reaching past the ends of lines and of the text (which clamp them
      // to where the edit before ended): each range read in the text that
      // the ones before it made, as the editor sends them.
      const std::uint32_t order = next(4);
      std::string expected = start;
      Json changes = Json::array();
      std::int64_t line = order == 1 ? 8 : 0, character = order == 1 ? 9 : 0;
      for (int i = 0, count = 1 + static_cast<int>(next(8)); i < count; ++i) {
        const lsp::LineIndex lines(expected);
        lsp::TextPosition from{line, character};
        if (order == 0) from = {line + next(2), character + next(4)};
        if (order == 1) from = {std::max<std::int64_t>(0, line - next(2)), std::max<std::int64_t>(0, character - next(4))};
        if (order == 2) from = {next(8), next(12)};
        if (order == 3) from = {line + 9 * next(2), character + 9 * next(2)};
        lsp::TextPosition to = {from.line + (next(4) == 0 ? 1 : 0), from.character + next(3)};
        const std::string with = kTexts[next(std::size(kTexts))];
        std::size_t a = lines.Offset(from, units), b = lines.Offset(to, units);
        if (b < a) std::swap(a, b);
        expected.replace(a, b - a, with);
        changes.push_back({{"range", Range(static_cast<int>(from.line), static_cast<int>(from.character),
                                           static_cast<int>(to.line), static_cast<int>(to.character))},
                           {"text", with}});
        const lsp::LineIndex after(expected);
        const lsp::TextPosition past = after.TextPositionAt(a + with.size(), units);
        line = past.line;
        character = past.character;
        if (order == 1) {
          const lsp::TextPosition before = after.TextPositionAt(a, units);
          line = before.line;
          character = before.character;
        }
      }
      Client client = Initialized(encoding);
      client.Open(kUri, start);
      client.Change(kUri, 2, changes);
      ASSERT_EQ(client.session().documents.at(kUri).text, expected) << changes.dump();
    }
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
