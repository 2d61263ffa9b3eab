// A name's places, their highlight and the rename of them all, scoped as the
// checker resolves names: a local hides a global of the same name, letter
// case does not matter, and a rename that would change what a use finds is
// refused.
#include "client.h"

namespace lsp_test {
namespace {

const std::string kUri = "file:///work/names.mod";

const std::string& kProgram = kScopesProgram;

Client Opened(const std::string& text, const char* encoding = "utf-16") {
  Client client;
  client.Initialize({{"general", {{"positionEncodings", {encoding}}}}});
  client.Open(kUri, text);
  return client;
}

// The ranges of a list of locations or highlights, in order.
Json Ranges(const Json& entries) {
  Json ranges = Json::array();
  for (const Json& entry : entries) ranges.push_back(entry["range"]);
  return ranges;
}

TEST(LspReferences, AreTheDeclarationAndTheUsesTheCheckerResolved) {
  struct Case {
    const char* name;
    int line, character;
    Json ranges;  // with the declaration, in source order
  };
  const Case kCases[] = {
      {"the local a, not the module's", 6, 8, {Range(4, 6, 4, 7), Range(6, 8, 6, 9), Range(7, 18, 7, 19)}},
      {"the module's a, in either case", 2, 4, {Range(2, 4, 2, 5), Range(9, 2, 9, 3)}},
      {"a procedure: heading, call and closing name", 7, 7,
       {Range(5, 12, 5, 17), Range(6, 21, 6, 26), Range(7, 6, 7, 11)}},
      {"the module: heading and closing name", 10, 5, {Range(0, 7, 0, 13), Range(10, 4, 10, 10)}},
      {"a keyword", 8, 2, Json::array()},
  };
  Client client = Opened(kProgram);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Json references = client.Request("textDocument/references", At(kUri, c.line, c.character))["result"];
    EXPECT_EQ(Ranges(references), c.ranges);
    for (const Json& location : references) EXPECT_EQ(location["uri"], kUri);
    EXPECT_EQ(Ranges(client.Request("textDocument/documentHighlight", At(kUri, c.line, c.character))["result"]),
              c.ranges);
  }
  // Without the declaration, the uses alone.
  Json params = At(kUri, 4, 6);
  params["context"] = {{"includeDeclaration", false}};
  EXPECT_EQ(Ranges(client.Request("textDocument/references", params)["result"]),
            Json({Range(6, 8, 6, 9), Range(7, 18, 7, 19)}));
}

TEST(LspReferences, ReachAsFarAsTheCheckOfABrokenDocumentGot) {
  Client client = Opened("MODULE m;\nVAR x;\nPROCEDURE p;\n  VAR x;\nBEGIN\n  x := x + ?");
  EXPECT_EQ(Ranges(client.Request("textDocument/references", At(kUri, 5, 2))["result"]),
            Json({Range(3, 6, 3, 7), Range(5, 2, 5, 3), Range(5, 7, 5, 8)}));
  EXPECT_EQ(Ranges(client.Request("textDocument/references", At(kUri, 1, 4))["result"]), Json({Range(1, 4, 1, 5)}));
}

// A rename's edits, applied to the document as an editor applies them, make
// a text that checks as clean as before, with the new name in every place.
TEST(LspRename, ChangesEveryPlaceOfTheNameAndNoOther) {
  struct Case {
    const char* name;
    int line, character;
    const char* newName;
    std::string text;  // after the edits
  };
  const Case kCases[] = {
      {"the local a", 4, 6, "count",
       "MODULE Scopes;\nCONST Max = $FF;\nVAR a, b;\nPROCEDURE Outer;\n  VAR count;\n  PROCEDURE Inner;\n"
       "  BEGIN count := Max END Inner;\nBEGIN Inner; b := count END Outer;\nBEGIN\n  A := b; Outer\nEND Scopes;\n"},
      {"a procedure, from its closing name", 6, 22, "Deep",
       "MODULE Scopes;\nCONST Max = $FF;\nVAR a, b;\nPROCEDURE Outer;\n  VAR a;\n  PROCEDURE Deep;\n"
       "  BEGIN a := Max END Deep;\nBEGIN Deep; b := a END Outer;\nBEGIN\n  A := b; Outer\nEND Scopes;\n"},
      {"the module", 0, 8, "Main",
       "MODULE Main;\nCONST Max = $FF;\nVAR a, b;\nPROCEDURE Outer;\n  VAR a;\n  PROCEDURE Inner;\n"
       "  BEGIN a := Max END Inner;\nBEGIN Inner; b := a END Outer;\nBEGIN\n  A := b; Outer\nEND Main;\n"},
      {"the same name in other letters", 1, 6, "MAX",
       "MODULE Scopes;\nCONST MAX = $FF;\nVAR a, b;\nPROCEDURE Outer;\n  VAR a;\n  PROCEDURE Inner;\n"
       "  BEGIN a := MAX END Inner;\nBEGIN Inner; b := a END Outer;\nBEGIN\n  A := b; Outer\nEND Scopes;\n"},
      {"a name that only a finished procedure's local has", 2, 4, "Inner",
       "MODULE Scopes;\nCONST Max = $FF;\nVAR Inner, b;\nPROCEDURE Outer;\n  VAR a;\n  PROCEDURE Inner;\n"
       "  BEGIN a := Max END Inner;\nBEGIN Inner; b := a END Outer;\nBEGIN\n  Inner := b; Outer\nEND Scopes;\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Client client = Opened(kProgram);
    Json params = At(kUri, c.line, c.character);
    params["newName"] = c.newName;
    const Json reply = client.Request("textDocument/rename", params);
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    const Json& changes = reply["result"]["changes"];
    ASSERT_EQ(changes.size(), 1u);
    const Json diagnostics = client.ApplyEdits(kUri, 2, changes[kUri]);
    EXPECT_EQ(client.session().documents.at(kUri).text, c.text);
    EXPECT_EQ(diagnostics["diagnostics"], Json::array());
  }
}

// A client that takes documentChanges gets the same edits under the
// version of the document they were made for.
TEST(LspRename, NamesTheDocumentsVersionWhereTheClientTakesIt) {
  Json params = At(kUri, 2, 4);
  params["newName"] = "z";
  Client plain = Opened(kProgram);
  const Json edits = plain.Request("textDocument/rename", params)["result"]["changes"][kUri];
  ASSERT_FALSE(edits.empty());
  Client versioned;
  versioned.Initialize({{"workspace", {{"workspaceEdit", {{"documentChanges", true}}}}}});
  versioned.Open(kUri, kProgram);
  versioned.Change(kUri, 7, {{{"text", kProgram}}});
  EXPECT_EQ(versioned.Request("textDocument/rename", params)["result"],
            Json({{"documentChanges", {{{"textDocument", {{"uri", kUri}, {"version", 7}}}, {"edits", edits}}}}}));
}

// On a broken document the check goes on to its end, and a rename takes
// every use (also where the error is that the text ends); where it stopped
// short, some uses are not known, and the rename is refused rather than
// made in part.
TEST(LspRename, OnABrokenDocumentTakesEveryUseOrIsRefused) {
  Json params = At(kUri, 0, 14);
  params["newName"] = "b";
  const std::pair<const char*, Json> kWhole[] = {
      {"MODULE m; VAR a;\nBEGIN\n  a = 1;\n  a := a + 1\nEND m;",
       Json({Range(0, 14, 0, 15), Range(2, 2, 2, 3), Range(3, 2, 3, 3), Range(3, 7, 3, 8)})},
      {"MODULE m; VAR a;\nBEGIN\n  a := 1\nEND m", Json({Range(0, 14, 0, 15), Range(2, 2, 2, 3)})},
  };
  Client client = Opened("");
  int version = 1;
  for (const auto& [text, ranges] : kWhole) {
    SCOPED_TRACE(text);
    client.Change(kUri, ++version, {{{"text", text}}});
    const Json reply = client.Request("textDocument/rename", params);
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    EXPECT_EQ(Ranges(reply["result"]["changes"][kUri]), ranges);
  }
  std::string capped = "MODULE m; VAR a;\nBEGIN\n";
  for (int i = 0; i < 200; ++i) capped += "  a = 1; a := 1; a := 1;\n";
  const std::string kShort[] = {
      capped + "  a := 2\nEND m;",                                           // at the cap of errors
      "MODULE m; VAR a;\nBEGIN\n  " + std::string(300, '?') + "\n  a := 2\nEND m;",  // too many held back
      "MODULE m; VAR a;\nBEGIN\n  a := 1\nEND m a := 2;",                    // no resuming at the module's level
  };
  for (const std::string& text : kShort) {
    SCOPED_TRACE(text.substr(text.size() - 20));
    client.Change(kUri, ++version, {{{"text", text}}});
    const Json refused = client.Request("textDocument/rename", params);
    ASSERT_TRUE(refused.contains("error")) << refused.dump();
    EXPECT_EQ(refused["error"]["code"], -32803);
    EXPECT_EQ(refused["error"]["message"],
              "the check stopped before the end of the document, so not every use of the name is known: mend the "
              "errors first");
  }
}

TEST(LspRename, RefusesANameThatWouldClashOrIsNoName) {
  struct Case {
    const char* name;
    int line, character;
    const char* newName;
    const char* message;
  };
  const Case kCases[] = {
      {"a global's uses would find the constant", 2, 7, "max",
       "'max' would clash with the constant Max declared on line 2"},
      {"a call in Outer would find Outer's local", 5, 12, "A",
       "'A' would clash with the variable a declared on line 5"},
      {"the local would hide the global b where b is used", 4, 6, "b",
       "'b' would clash with the variable b declared on line 3"},
      {"a global declared before the name's use", 2, 4, "outer",
       "'outer' would clash with the procedure Outer declared on line 4"},
      {"a keyword", 4, 6, "While", "'While' is a keyword"},
      {"no name", 4, 6, "x y", "'x y' is no name: a name is a letter or '_', then letters, digits or '_'"},
      {"a digit first", 4, 6, "9a", "'9a' is no name: a name is a letter or '_', then letters, digits or '_'"},
      {"empty", 4, 6, "", "a name cannot be empty"},
      {"no declared name there", 8, 1, "x", "there is no declared name here"},
  };
  Client client = Opened(kProgram);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Json params = At(kUri, c.line, c.character);
    params["newName"] = c.newName;
    const Json reply = client.Request("textDocument/rename", params);
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["code"], -32803);
    EXPECT_EQ(reply["error"]["message"], c.message);
  }
  EXPECT_EQ(client.session().documents.at(kUri).text, kProgram);
}

TEST(LspRename, PreparesOnANameAndRefusesElsewhere) {
  Client client = Opened(kProgram);
  EXPECT_EQ(client.Request("textDocument/prepareRename", At(kUri, 9, 3))["result"],
            Json({{"range", Range(9, 2, 9, 3)}, {"placeholder", "A"}}));
  for (const Json& where : {At(kUri, 8, 2), At(kUri, 1, 13)}) {
    const Json reply = client.Request("textDocument/prepareRename", where);
    EXPECT_EQ(reply["error"]["code"], -32803) << reply.dump();
  }
  // An unknown name has no declaration to rename.
  client.Change(kUri, 2, {{{"text", "MODULE m;\nBEGIN\n  nope := 1\nEND m;"}}});
  EXPECT_EQ(client.Request("textDocument/prepareRename", At(kUri, 2, 3))["error"]["code"], -32803);
}

// Text beyond ASCII before the name: each place counts in the agreed
// encoding, and the rename's edits land where they must.
TEST(LspRename, CountsPlacesInTheAgreedEncoding) {
  // "für" has a two-byte letter, the emoji four bytes and two UTF-16 units.
  const std::string text = "MODULE m; (* f\u00fcr \U0001F600 *) VAR x;\nBEGIN x := 1 END m;";
  struct {
    const char* encoding;
    int column;
  } const kEncodings[] = {{"utf-16", 27}, {"utf-8", 30}};
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.encoding);
    Client client = Opened(text, e.encoding);
    EXPECT_EQ(Ranges(client.Request("textDocument/references", At(kUri, 1, 6))["result"]),
              Json({Range(0, e.column, 0, e.column + 1), Range(1, 6, 1, 7)}));
    Json params = At(kUri, 0, e.column);
    params["newName"] = "y\u00e4";  // no name: a letter beyond ASCII
    EXPECT_EQ(client.Request("textDocument/rename", params)["error"]["code"], -32803);
    params["newName"] = "total";
    const Json edits = client.Request("textDocument/rename", params)["result"]["changes"][kUri];
    client.ApplyEdits(kUri, 2, edits);
    EXPECT_EQ(client.session().documents.at(kUri).text,
              "MODULE m; (* f\u00fcr \U0001F600 *) VAR total;\nBEGIN total := 1 END m;");
  }
}

}  // namespace
}  // namespace lsp_test
