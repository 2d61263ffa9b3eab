// The outline, the jump to a declaration and the hover, by the checker's
// scoping rules.
#include "client.h"

namespace lsp_test {
namespace {

const std::string kUri = "file:///work/scopes.mod";

const std::string& kProgram = kScopesProgram;

Client Opened(const std::string& text) {
  Client client;
  client.Initialize();
  client.Open(kUri, text);
  return client;
}

// A symbol's name, kind and children, as one line of text, depth first.
std::string Outline(const Json& symbols) {
  std::string out;
  for (const Json& s : symbols) {
    out.append(s["name"].get<std::string>()).append(":").append(std::to_string(s["kind"].get<int>()));
    if (s.contains("children")) out.append("(").append(Outline(s["children"])).append(")");
    out.append(" ");
  }
  if (!out.empty()) out.pop_back();
  return out;
}

TEST(LspSymbols, NestsProceduresAndTheirNamesUnderTheModule) {
  Client client = Opened(kProgram);
  const Json symbols = client.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"];
  EXPECT_EQ(Outline(symbols), "Scopes:2(Max:14 a:13 b:13 Outer:12(a:13 Inner:12()))");
  const Json& module = symbols[0];
  EXPECT_EQ(module["selectionRange"], Range(0, 7, 0, 13));
  EXPECT_EQ(module["range"], Range(0, 0, 10, 11));
  const Json& outer = module["children"][3];
  EXPECT_EQ(outer["range"], Range(3, 0, 7, 30));
  EXPECT_EQ(outer["selectionRange"], Range(3, 10, 3, 15));
  EXPECT_EQ(module["children"][0]["detail"], "= 255");
}

TEST(LspSymbols, ShowsAsMuchAsTheCheckGot) {
  Client client = Opened("MODULE Part;\nVAR x;\nPROCEDURE P;\n  VAR y;\nBEGIN\n  y := ?");
  const Json symbols = client.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"];
  EXPECT_EQ(Outline(symbols), "Part:2(x:13 P:12(y:13))");
  // An empty document has nothing to show.
  client.Change(kUri, 2, {{{"text", ""}}});
  EXPECT_EQ(client.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"],
            Json::array());
}

TEST(LspSymbols, KeepsTheOutlineOfDeepNestingShallow) {
  constexpr int kDepth = 200;
  std::string text = "MODULE d;\n";
  for (int i = 0; i < kDepth; ++i) text += "PROCEDURE p" + std::to_string(i) + ";\n";
  for (int i = kDepth - 1; i >= 0; --i) text += "BEGIN END p" + std::to_string(i) + ";\n";
  text += "BEGIN END d;\n";
  Client client = Opened(text);
  Json level = client.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"];
  int depth = 0;
  std::size_t symbols = 0;
  // Follow the last child down, counting every symbol on the way.
  while (!level.empty()) {
    symbols += level.size();
    ++depth;
    const Json next = level.back().value("children", Json::array());
    level = next;
  }
  EXPECT_EQ(symbols, kDepth + 1u);  // none lost
  // The module and 64 levels of procedures; the deeper ones stand side by
  // side on the last level.
  EXPECT_EQ(depth, 65);
}

TEST(LspNames, FindsTheDeclarationByTheScopingRules) {
  struct Case {
    const char* name;
    int line, character;
    Json declaration;  // its range, or null
    const char* hover;  // or null
  };
  const Case kCases[] = {
      {"the local a that hides the module's", 6, 8, Range(4, 6, 4, 7), "variable a"},
      {"a constant, with its value", 6, 13, Range(1, 6, 1, 9), "constant Max = 255"},
      {"just after the name", 6, 16, Range(1, 6, 1, 9), "constant Max = 255"},
      {"a call", 7, 7, Range(5, 12, 5, 17), "procedure Inner"},
      {"the module's a", 9, 2, Range(2, 4, 2, 5), "variable a"},
      {"a procedure's closing name", 7, 25, Range(3, 10, 3, 15), "procedure Outer"},
      {"a declaration itself", 2, 7, Range(2, 7, 2, 8), "variable b"},
      {"the module's name", 0, 9, Range(0, 7, 0, 13), "module Scopes"},
      {"a keyword", 8, 2, nullptr, nullptr},
      {"blanks", 9, 0, nullptr, nullptr},
      {"past the end", 40, 0, nullptr, nullptr},
  };
  Client client = Opened(kProgram);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Json definition = client.Request("textDocument/definition", At(kUri, c.line, c.character))["result"];
    const Json hover = client.Request("textDocument/hover", At(kUri, c.line, c.character))["result"];
    if (c.declaration.is_null()) {
      EXPECT_TRUE(definition.is_null()) << definition.dump();
      EXPECT_TRUE(hover.is_null()) << hover.dump();
      continue;
    }
    EXPECT_EQ(definition, Json({{"uri", kUri}, {"range", c.declaration}}));
    EXPECT_EQ(hover["contents"], Json({{"kind", "plaintext"}, {"value", c.hover}}));
  }
}

TEST(LspNames, AnUnknownNameHasNoDeclaration) {
  struct {
    const char* name;
    const char* text;
    int line, character;
  } const kCases[] = {
      {"an unknown name", "MODULE m;\nBEGIN\n  WRITE nope\nEND m;", 2, 8},
      {"a procedure's wrong closing name", "MODULE m;\nPROCEDURE p; BEGIN END q;\nBEGIN END m;", 1, 23},
      {"the module's wrong closing name", "MODULE m;\nBEGIN END n;", 1, 10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Client client = Opened(c.text);
    EXPECT_TRUE(client.Request("textDocument/definition", At(kUri, c.line, c.character))["result"].is_null());
    EXPECT_TRUE(client.Request("textDocument/hover", At(kUri, c.line, c.character))["result"].is_null());
  }
}

TEST(LspNames, HoverRangeIsTheNameUnderTheCursor) {
  Client client = Opened(kProgram);
  EXPECT_EQ(client.Request("textDocument/hover", At(kUri, 9, 3))["result"]["range"], Range(9, 2, 9, 3));
}

}  // namespace
}  // namespace lsp_test
