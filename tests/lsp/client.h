// A client in the test's own process: it hands message bodies to a session
// and keeps what the session sends back, parsed.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lsp/session.h"

namespace lsp_test {

using lsp::Json;

class Client {
 public:
  Client()
      : session_([this](std::string_view body) { sent_.push_back(Json::parse(body)); },
                 [this](std::string_view text) { logged_.emplace_back(text); }) {}

  lsp::Session& session() { return session_; }
  const std::vector<std::string>& logged() const { return logged_; }

  // Sends a raw body; returns everything the session sent in reply.
  std::vector<Json> SendRaw(std::string_view body) {
    sent_.clear();
    session_.Handle(std::string(body));
    return std::move(sent_);
  }
  std::vector<Json> Notify(const std::string& method, const Json& params) {
    return SendRaw(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
  }
  // The one reply to a request (a failure of the test if there is not
  // exactly one message back).
  Json Request(const std::string& method, const Json& params = nullptr) {
    const auto replies =
        SendRaw(Json{{"jsonrpc", "2.0"}, {"id", ++lastId_}, {"method", method}, {"params", params}}.dump());
    EXPECT_EQ(replies.size(), 1u) << method;
    return replies.empty() ? Json() : replies.front();
  }

  Json Initialize(const Json& capabilities = Json::object()) {
    return Request("initialize", {{"processId", nullptr}, {"capabilities", capabilities}});
  }
  // Opens `text` as `uri`; returns the diagnostics published for it.
  Json Open(const std::string& uri, const std::string& text) {
    return PublishedIn(Notify("textDocument/didOpen",
                              {{"textDocument", {{"uri", uri}, {"languageId", "parser"}, {"version", 1}, {"text", text}}}}));
  }
  Json Change(const std::string& uri, int version, const Json& changes) {
    return PublishedIn(Notify("textDocument/didChange",
                              {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", changes}}));
  }

  // Applies the server's text edits of one document as an editor does: in
  // one change, from the last edit to the first, so that each edit's range
  // still means the text it was made for. Returns the diagnostics then.
  Json ApplyEdits(const std::string& uri, int version, Json edits) {
    std::sort(edits.begin(), edits.end(), [](const Json& a, const Json& b) {
      const Json& x = a["range"]["start"];
      const Json& y = b["range"]["start"];
      return std::pair(x["line"].get<int>(), x["character"].get<int>()) >
             std::pair(y["line"].get<int>(), y["character"].get<int>());
    });
    Json changes = Json::array();
    for (const Json& edit : edits) changes.push_back({{"range", edit["range"]}, {"text", edit["newText"]}});
    return Change(uri, version, changes);
  }

  // The diagnostics of the one publishDiagnostics among `sent`, or null.
  static Json PublishedIn(const std::vector<Json>& sent) {
    Json found;
    for (const Json& message : sent) {
      if (message.value("method", "") != "textDocument/publishDiagnostics") continue;
      EXPECT_TRUE(found.is_null()) << "two publishDiagnostics for one message";
      found = message["params"];
    }
    return found;
  }

 private:
  lsp::Session session_;
  std::vector<Json> sent_;
  std::vector<std::string> logged_;
  int lastId_ = 0;
};

// A program whose names show the checker's scoping: a local that hides a
// global, a constant, nested procedures, a call, closing names, and a use
// in other letters than its declaration. Lines and columns from 0.
inline const std::string kScopesProgram =
    "MODULE Scopes;\n"                 // 0
    "CONST Max = $FF;\n"               // 1
    "VAR a, b;\n"                      // 2
    "PROCEDURE Outer;\n"               // 3
    "  VAR a;\n"                       // 4
    "  PROCEDURE Inner;\n"             // 5
    "  BEGIN a := Max END Inner;\n"    // 6
    "BEGIN Inner; b := a END Outer;\n" // 7
    "BEGIN\n"                          // 8
    "  A := b; Outer\n"                // 9
    "END Scopes;\n";                   // 10

inline Json Pos(int line, int character) { return {{"line", line}, {"character", character}}; }
inline Json Range(int l1, int c1, int l2, int c2) { return {{"start", Pos(l1, c1)}, {"end", Pos(l2, c2)}}; }
inline Json At(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", Pos(line, character)}};
}

}  // namespace lsp_test
