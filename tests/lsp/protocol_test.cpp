// The protocol's rules: the life cycle, the answers to messages that are no
// valid request, and params of the wrong shape.
#include "client.h"

namespace lsp_test {
namespace {

constexpr int kNoReply = 0;
constexpr int kResult = 1;

struct Case {
  const char* name;
  bool initialized;   // initialize is sent first
  const char* body;   // the raw message
  int expected;       // kNoReply, kResult or the error code
  Json id = nullptr;  // the id of the reply
  const char* logged = nullptr;  // the one log line it must cause, if any
};

const Case kCases[] = {
    {"request before initialize", false,
     R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{}})", -32002, 7},
    {"notification before initialize", false,
     R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})", kNoReply},
    {"unknown request", true, R"({"jsonrpc":"2.0","id":"a","method":"workspace/nothing"})", -32601, "a"},
    {"notification's method as a request", true, R"({"jsonrpc":"2.0","id":3,"method":"initialized"})",
     -32601, 3},
    {"unknown notification", true, R"({"jsonrpc":"2.0","method":"workspace/nothing"})", kNoReply,
     nullptr, "the notification workspace/nothing is ignored"},
    {"cancel", true, R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}})", kNoReply},
    {"invalid JSON", true, R"({"jsonrpc":"2.0","id":1,"method")", -32700},
    {"empty body", true, "", -32700},
    {"not an object", true, R"([{"jsonrpc":"2.0","id":1,"method":"shutdown"}])", -32600},
    {"id of the wrong type", true, R"({"jsonrpc":"2.0","id":{"x":1},"method":"shutdown"})", -32600},
    {"fractional id", true, R"({"jsonrpc":"2.0","id":1.5,"method":"shutdown"})", -32600},
    {"no jsonrpc member", true, R"({"id":4,"method":"shutdown"})", -32600, 4},
    {"method not a string", true, R"({"jsonrpc":"2.0","id":4,"method":12})", -32600, 4},
    {"neither method nor result", true, R"({"jsonrpc":"2.0","id":4})", -32600, 4},
    {"a reply from the client", true, R"({"jsonrpc":"2.0","id":4,"result":null})", kNoReply},
    {"initialize twice", true, R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":{}})", -32600, 5},
    {"initialize without params", false, R"({"jsonrpc":"2.0","id":5,"method":"initialize"})", -32602, 5},
    {"params of the wrong type", true,
     R"({"jsonrpc":"2.0","id":6,"method":"textDocument/hover","params":[1,2]})", -32602, 6},
    {"uri of the wrong type", true,
     R"({"jsonrpc":"2.0","id":6,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":3}}})",
     -32602, 6},
    {"document not open", true,
     R"({"jsonrpc":"2.0","id":6,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"file:///x"}}})",
     -32602, 6},
    {"wrong types in a notification", true,
     R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"u","version":"1","text":5}}})",
     kNoReply, nullptr, "textDocument/didOpen: the member text is no string"},
    {"change to a document never opened", true,
     R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///x","version":2},"contentChanges":[{"text":""}]}})",
     kNoReply, nullptr, "textDocument/didChange: the document is not open: file:///x"},
    {"shutdown", true, R"({"jsonrpc":"2.0","id":9,"method":"shutdown"})", kResult, 9},
};

TEST(LspProtocol, AnswersEachMessageAsTheProtocolSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Client client;
    if (c.initialized) client.Initialize();
    const auto replies = client.SendRaw(c.body);
    if (c.logged) {
      EXPECT_EQ(client.logged(), std::vector<std::string>{c.logged});
    }
    if (c.expected == kNoReply) {
      EXPECT_TRUE(replies.empty()) << replies.front().dump();
      continue;
    }
    ASSERT_EQ(replies.size(), 1u);
    const Json& reply = replies.front();
    EXPECT_EQ(reply["jsonrpc"], "2.0");
    EXPECT_EQ(reply["id"], c.id);
    if (c.expected == kResult) {
      EXPECT_TRUE(reply.contains("result")) << reply.dump();
    } else {
      EXPECT_EQ(reply["error"]["code"], c.expected) << reply.dump();
      EXPECT_TRUE(reply["error"]["message"].is_string());
    }
  }
}

TEST(LspProtocol, PositionsOfTheWrongTypeAreInvalidParams) {
  const Json kPositions[] = {
      {{"line", "1"}, {"character", 0}}, {{"line", 1.5}, {"character", 0}},
      {{"line", 1e300}, {"character", 0}}, {{"line", 0}}, Json::array(), nullptr,
  };
  Client client;
  client.Initialize();
  client.Open("file:///m.mod", "MODULE m; BEGIN END m;");
  for (const Json& position : kPositions) {
    for (const char* method : {"textDocument/hover", "textDocument/definition"}) {
      const Json reply = client.Request(
          method, {{"textDocument", {{"uri", "file:///m.mod"}}}, {"position", position}});
      EXPECT_EQ(reply["error"]["code"], -32602) << method << " " << position.dump();
    }
  }
  // Huge and negative numbers are positions all the same, clamped to the text.
  for (const Json& position : {Pos(-5, -5), Json{{"line", 1u << 31}, {"character", UINT64_MAX}}}) {
    const Json reply = client.Request("textDocument/hover",
                                      {{"textDocument", {{"uri", "file:///m.mod"}}}, {"position", position}});
    EXPECT_TRUE(reply.contains("result")) << reply.dump();
  }
}

TEST(LspProtocol, ShutdownThenExitEndsWithStatusZero) {
  Client client;
  client.Initialize();
  EXPECT_TRUE(client.Request("shutdown")["result"].is_null());
  // After shutdown every request is refused, and only exit is acted on.
  EXPECT_EQ(client.Request("textDocument/hover", At("file:///m.mod", 0, 0))["error"]["code"], -32600);
  EXPECT_TRUE(client.Notify("textDocument/didOpen", {}).empty());
  EXPECT_FALSE(client.session().Exited());
  EXPECT_TRUE(client.Notify("exit", nullptr).empty());
  EXPECT_TRUE(client.session().Exited());
  EXPECT_EQ(client.session().ExitStatus(), 0);
}

TEST(LspProtocol, ExitWithoutShutdownEndsWithStatusOne) {
  for (const bool initialized : {false, true}) {
    Client client;
    if (initialized) client.Initialize();
    client.Notify("exit", nullptr);
    EXPECT_TRUE(client.session().Exited());
    EXPECT_EQ(client.session().ExitStatus(), 1);
  }
}

TEST(LspProtocol, InitializeTellsTheCapabilities) {
  Client client;
  const Json result = client.Initialize()["result"];
  const Json& capabilities = result["capabilities"];
  EXPECT_EQ(capabilities["textDocumentSync"],
            Json::parse(R"({"openClose":true,"change":2,"save":{"includeText":false}})"));
  for (const char* provider : {"documentSymbolProvider", "definitionProvider", "hoverProvider",
                               "referencesProvider", "documentHighlightProvider", "foldingRangeProvider"})
    EXPECT_EQ(capabilities[provider], true) << provider;
  EXPECT_EQ(capabilities["renameProvider"], Json({{"prepareProvider", true}}));
  EXPECT_EQ(capabilities["codeActionProvider"], Json({{"codeActionKinds", {"quickfix"}}}));
  EXPECT_TRUE(capabilities["completionProvider"].is_object());
  EXPECT_EQ(result["serverInfo"]["name"], "parser");
}

TEST(LspProtocol, NegotiatesThePositionEncoding) {
  struct {
    Json capabilities;
    const char* chosen;
  } const kOffers[] = {
      {Json::object(), "utf-16"},
      {Json::parse(R"({"general":{"positionEncodings":["utf-16"]}})"), "utf-16"},
      {Json::parse(R"({"general":{"positionEncodings":["utf-32","utf-16"]}})"), "utf-16"},
      {Json::parse(R"({"general":{"positionEncodings":["utf-16","utf-8"]}})"), "utf-8"},
      {Json::parse(R"({"general":{"positionEncodings":"utf-8"}})"), "utf-16"},
      {Json::parse(R"({"general":[]})"), "utf-16"},
  };
  for (const auto& offer : kOffers) {
    Client client;
    EXPECT_EQ(client.Initialize(offer.capabilities)["result"]["capabilities"]["positionEncoding"],
              offer.chosen)
        << offer.capabilities.dump();
  }
}

}  // namespace
}  // namespace lsp_test
