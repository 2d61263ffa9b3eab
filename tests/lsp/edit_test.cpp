// What helps while editing: the hints' fixes as quick fixes, completion of
// the names visible at the cursor and the keywords that may stand there,
// and folding.

#include "client.h"

namespace lsp_test {
namespace {

const std::string kUri = "file:///work/edit.mod";

Client Opened(const std::string& text, const char* encoding = "utf-16") {
  Client client;
  client.Initialize({{"general", {{"positionEncodings", {encoding}}}}});
  client.Open(kUri, text);
  return client;
}

Json InRange(const Json& range) { return {{"textDocument", {{"uri", kUri}}}, {"range", range}, {"context", {{"diagnostics", Json::array()}}}}; }

// A quick fix applied as the editor applies it mends the finding: the
// document checks clean afterwards. The text before the fault holds a
// character beyond ASCII, so that the fix's range is counted in the agreed
// encoding.
TEST(LspCodeActions, OffersTheHintsFixAndTheFixMendsTheFinding) {
  const std::string text = "MODULE m; VAR a;\nBEGIN\n  (* \u00e9\U0001F600 *) a = 1\nEND m;";
  struct {
    const char* encoding;
    int column;  // of the "="
  } const kEncodings[] = {{"utf-16", 14}, {"utf-8", 17}};
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.encoding);
    Client client = Opened(text, e.encoding);
    const Json actions = client.Request("textDocument/codeAction", InRange(Range(2, e.column, 2, e.column)))["result"];
    ASSERT_EQ(actions.size(), 1u) << actions.dump();
    const Json& action = actions[0];
    EXPECT_EQ(action["kind"], "quickfix");
    EXPECT_EQ(action["title"], "Replace '=' with ':='");
    EXPECT_EQ(action["isPreferred"], true);
    ASSERT_EQ(action["diagnostics"].size(), 1u);
    EXPECT_EQ(action["diagnostics"][0]["code"], "E1");
    const Json& edits = action["edit"]["changes"][kUri];
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], Json({{"range", Range(2, e.column, 2, e.column + 1)}, {"newText", ":="}}));
    EXPECT_EQ(client.ApplyEdits(kUri, 2, edits)["diagnostics"], Json::array());
    EXPECT_EQ(client.session().documents.at(kUri).text, "MODULE m; VAR a;\nBEGIN\n  (* \u00e9\U0001F600 *) a := 1\nEND m;");
  }
}

// Where a finding has two fixes, both are offered and neither is preferred;
// each is the edit its hint carries.
TEST(LspCodeActions, PrefersAFixOnlyWhereItIsTheOnlyOne) {
  Client client = Opened("MODULE m; VAR a;\nBEGIN\n  a = 1\nEND m;");
  std::vector<Hint>& hints = client.session().documents.at(kUri).result.findings.at(0).hints;
  ASSERT_EQ(hints.size(), 1u);
  hints.push_back({"or delete the name", std::nullopt, Fix{Span{{3, 3}, {3, 4}}, ""}});
  const Json actions = client.Request("textDocument/codeAction", InRange(Range(2, 4, 2, 4)))["result"];
  ASSERT_EQ(actions.size(), 2u) << actions.dump();
  EXPECT_EQ(actions[0]["title"], "Replace '=' with ':='");
  EXPECT_EQ(actions[1]["title"], "Delete 'a'");
  EXPECT_EQ(actions[1]["edit"]["changes"][kUri][0],
            Json({{"range", Range(2, 2, 2, 3)}, {"newText", ""}}));
  for (const Json& action : actions) EXPECT_EQ(action["isPreferred"], false);
}

// Each action names the diagnostic it mends exactly as it was published
// (clients match the two); a client that takes documentChanges gets the
// edit under the document's version; context.only keeps other kinds out.
TEST(LspCodeActions, NameThePublishedDiagnosticTheVersionAndKeepToTheKindsAsked) {
  const std::string text = "MODULE m; VAR a;\nBEGIN\n  a = 1\nEND m;";
  Client client;
  client.Initialize({{"workspace", {{"workspaceEdit", {{"documentChanges", true}}}}}});
  const Json published = client.Open(kUri, text)["diagnostics"];
  ASSERT_EQ(published.size(), 1u);
  Json params = InRange(Range(2, 4, 2, 4));
  const Json actions = client.Request("textDocument/codeAction", params)["result"];
  ASSERT_EQ(actions.size(), 1u) << actions.dump();
  EXPECT_EQ(actions[0]["diagnostics"], published);
  EXPECT_EQ(actions[0]["edit"],
            Json({{"documentChanges",
                   {{{"textDocument", {{"uri", kUri}, {"version", 1}}},
                     {"edits", {{{"range", Range(2, 4, 2, 5)}, {"newText", ":="}}}}}}}}));
  struct Case {
    const char* name;
    Json only;
    std::size_t actions;
  };
  const Case kCases[] = {
      {"quick fixes asked", {"quickfix"}, 1},
      {"every kind asked", {""}, 1},
      {"another kind only", {"refactor", "source.organizeImports"}, 0},
      {"no kind", Json::array(), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    params["context"]["only"] = c.only;
    EXPECT_EQ(client.Request("textDocument/codeAction", params)["result"].size(), c.actions);
  }
}

TEST(LspCodeActions, OffersNoneAwayFromAFindingOrForAHintWithoutAFix) {
  Client client = Opened("MODULE m; VAR a;\nBEGIN\n  a = 1\nEND m;");
  EXPECT_EQ(client.Request("textDocument/codeAction", InRange(Range(0, 0, 1, 2)))["result"], Json::array());
  // The range may hold the finding rather than lie inside it.
  EXPECT_EQ(client.Request("textDocument/codeAction", InRange(Range(0, 0, 3, 0)))["result"].size(), 1u);
  // A procedure used as a value: its hint says why, and no one edit mends it.
  client.Change(kUri, 2, {{{"text", "MODULE m; VAR a; PROCEDURE p; BEGIN END p;\nBEGIN\n  a := p\nEND m;"}}});
  EXPECT_EQ(client.Request("textDocument/codeAction", InRange(Range(2, 7, 2, 7)))["result"], Json::array());
}

// The text with "|" where the cursor is; the request is made at the cursor,
// its character counted in `encoding`.
Json CompletionAt(Client& client, const std::string& marked, bool utf8 = false) {
  const std::size_t cursor = marked.find('|');
  std::string text = marked;
  text.erase(cursor, 1);
  client.Change(kUri, 2, {{{"text", text}}});
  const std::size_t lineStart = text.rfind('\n', cursor == 0 ? 0 : cursor - 1);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  int line = 0;
  for (std::size_t i = 0; i < from; ++i) line += text[i] == '\n';
  int character = 0;
  for (std::size_t i = from; i < cursor; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (utf8) ++character;
    else if ((byte & 0xC0) != 0x80) character += byte >= 0xF0 ? 2 : 1;
  }
  return client.Request("textDocument/completion", At(kUri, line, character))["result"];
}

// The items' labels in the order given, so that a label offered twice or
// out of its place shows.
std::string Labels(const Json& items) {
  std::string out;
  for (const Json& item : items) {
    if (!out.empty()) out += ' ';
    out += item["label"].get<std::string>();
  }
  return out;
}

const std::string kHead =
    "MODULE m;\n"
    "CONST k = 3;\n"
    "VAR g;\n"
    "PROCEDURE p;\n"
    "  VAR loc;\n";

TEST(LspCompletion, OffersTheVisibleNamesThatMayStandThereAndTheKeywords) {
  struct Case {
    const char* name;
    std::string text;
    const char* labels;
  };
  const Case kCases[] = {
      {"a statement in p: variables and procedures, not the constant", kHead + "BEGIN\n  |\nEND p;\nBEGIN END m;",
       "g p loc BEGIN IF WHILE WRITE END"},
      {"a statement after ';', a name begun", kHead + "BEGIN\n  g := 1; lo|\nEND p;\nBEGIN END m;",
       "g p loc BEGIN IF WHILE WRITE END"},
      {"an expression in the module: no local, no procedure",
       kHead + "BEGIN END p;\nPROCEDURE q; BEGIN END q;\nBEGIN\n  g := |\nEND m;", "k g"},
      {"a procedure declared later is not visible", kHead + "BEGIN |\nEND p;\nPROCEDURE q; BEGIN END q;\nBEGIN END m;",
       "g p loc BEGIN IF WHILE WRITE END"},
      {"a local hides the global of its name", kHead + "  g;\nBEGIN g := |", "k loc g"},
      {"declarations", kHead + "|", "VAR CONST PROCEDURE BEGIN"},
      {"a name being declared", kHead + "  VAR |", ""},
      {"a condition's end", kHead + "BEGIN\n  IF g # k |", "THEN"},
      {"a loop's condition's end", kHead + "BEGIN\n  WHILE (g + 1) * k > 0 |", "DO"},
      {"after an assignment", kHead + "BEGIN\n  g := 1 |", "END"},
      {"after an IF branch's END", kHead + "BEGIN\n  IF g = 1 THEN g := 2 END |", "ELSEIF ELSE END"},
      {"after an ELSEIF branch's END", kHead + "BEGIN\n  IF g = 1 THEN END ELSEIF g = 2 THEN END |", "ELSEIF ELSE END"},
      {"after an ELSE branch's END", kHead + "BEGIN\n  IF g = 1 THEN END ELSE g := 2 END |", "END"},
      {"after a loop's END", kHead + "BEGIN\n  WHILE g = 1 DO IF g = 2 THEN END END |", "END"},
      {"after a block's END", kHead + "BEGIN\n  BEGIN g := 1 END |", "END"},
      {"after a procedure's END", kHead + "BEGIN\n  IF g = 1 THEN END\nEND |", "p"},
      {"after the module's END", kHead + "BEGIN END p;\nBEGIN WHILE g = 1 DO END END |", "m"},
      {"the start of the text", "|", "MODULE"},
      {"past the module's end", kHead + "BEGIN END p;\nBEGIN END m;\n|", ""},
      {"a constant's value", "MODULE m; CONST c = |", ""},
      {"inside a comment", kHead + "BEGIN (* g | *)", ""},
      {"after a comment", kHead + "BEGIN (* g *) |", "g p loc BEGIN IF WHILE WRITE END"},
      {"a number", kHead + "BEGIN g := 1|", ""},
      {"before a number", kHead + "BEGIN g := |1", "k g loc"},
  };
  Client client = Opened("");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Labels(CompletionAt(client, c.text)), c.labels);
  }
}

TEST(LspCompletion, GivesEachNamesKindAndAConstantsValue) {
  Client client = Opened("");
  const Json items = CompletionAt(client, kHead + "BEGIN\n  WRITE | \nEND p;\nBEGIN END m;");
  ASSERT_EQ(Labels(items), "k g loc");
  for (const Json& item : items) {
    if (item["label"] == "k") {
      EXPECT_EQ(item, Json({{"label", "k"}, {"kind", 21}, {"detail", "constant = 3"}}));
    } else if (item["label"] == "g") {
      EXPECT_EQ(item, Json({{"label", "g"}, {"kind", 6}, {"detail", "variable"}}));
    }
  }
  const Json calls = CompletionAt(client, kHead + "BEGIN\n  | \nEND p;\nBEGIN END m;");
  for (const Json& item : calls) {
    if (item["label"] == "p") {
      EXPECT_EQ(item["kind"], 3);
    } else if (item["label"] == "BEGIN") {
      EXPECT_EQ(item["kind"], 14);
    }
  }
}

TEST(LspCompletion, CountsTheCursorInTheAgreedEncoding) {
  const std::string text = kHead + "BEGIN\n  (* \u00fc\U0001F600 *) WRITE | \nEND p;\nBEGIN END m;";
  for (const char* encoding : {"utf-16", "utf-8"}) {
    SCOPED_TRACE(encoding);
    Client client = Opened("", encoding);
    EXPECT_EQ(Labels(CompletionAt(client, text, std::string(encoding) == "utf-8")), "k g loc");
  }
}

TEST(LspFolding, FoldsProceduresTheModulesBodyAndLongComments) {
  Client client = Opened(
      "MODULE m;\n"           // 0
      "(* one line *)\n"      // 1
      "PROCEDURE p;\n"        // 2
      "  (* two\n"            // 3
      "     lines *)\n"       // 4
      "BEGIN\n"               // 5
      "END p;\n"              // 6
      "PROCEDURE q; BEGIN END q;\n"  // 7
      "BEGIN\n"               // 8
      "END m;\n"              // 9
      "(* never closed\n\n");  // 10
  const Json ranges = client.Request("textDocument/foldingRange", {{"textDocument", {{"uri", kUri}}}})["result"];
  EXPECT_EQ(ranges, Json::parse(R"([{"startLine":8,"endLine":9},{"startLine":2,"endLine":6},
      {"startLine":3,"endLine":4,"kind":"comment"},{"startLine":10,"endLine":12,"kind":"comment"}])"));
  // A broken program folds as far as its check got; a module whose BEGIN
  // the check never reached has no body to fold.
  const std::pair<const char*, const char*> broken[] = {
      {"MODULE m;\nPROCEDURE p;\nBEGIN\n  WRITE 1;\n  ?", R"([{"startLine":1,"endLine":4}])"},
      {"MODULE m;\nVAR x;\nBEGIN\n  x := 1;\n  ?\nEND m;", R"([{"startLine":2,"endLine":4}])"},
  };
  int version = 2;
  for (const auto& [text, expected] : broken) {
    SCOPED_TRACE(text);
    client.Change(kUri, version++, {{{"text", text}}});
    EXPECT_EQ(client.Request("textDocument/foldingRange", {{"textDocument", {{"uri", kUri}}}})["result"],
              Json::parse(expected));
  }
}

}  // namespace
}  // namespace lsp_test
