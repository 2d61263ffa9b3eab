// The server as the editor runs it: the loop over a pair of pipes, to the
// end of the session, however the client ends it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

using Json = nlohmann::json;

std::string Message(const Json& message) { return lsp::Frame(message.dump()); }
std::string Request(int id, const std::string& method, const Json& params = nullptr) {
  return Message({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}
std::string Notification(const std::string& method, const Json& params = nullptr) {
  return Message({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}
const std::string kInitialize = Request(1, "initialize", {{"capabilities", Json::object()}});

struct Session {
  int status;
  std::string output;  // what the server wrote
  std::string log;     // what it wrote to standard error
};

// Runs the server on `input`, written by a thread of its own; the client
// closes its end after the input, and, with `closeOutput`, stops reading at
// once.
Session Serve(const std::string& input, bool closeOutput = false) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  std::thread writer([&] {
    std::string_view rest = input;
    while (!rest.empty()) {
      const ssize_t put = write(in[1], rest.data(), rest.size());
      if (put <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(put));
    }
    close(in[1]);
  });
  if (closeOutput) close(out[0]);
  auto reader = std::async(std::launch::async, [&] {
    std::string output;
    char buffer[4096];
    ssize_t got;
    while (!closeOutput && (got = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, got);
    return output;
  });
  testing::internal::CaptureStderr();
  const int status = RunLanguageServer(in[0], out[1]);
  const std::string log = testing::internal::GetCapturedStderr();
  close(out[1]);
  close(in[0]);
  writer.join();
  std::string output = reader.get();
  if (!closeOutput) close(out[0]);
  return {status, output, log};
}

// The bodies of the frames in `output`, which must hold nothing else.
std::vector<Json> Frames(const std::string& output) {
  std::vector<Json> frames;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::string prefix = "Content-Length: ";
    EXPECT_EQ(output.compare(at, prefix.size(), prefix), 0) << output.substr(at, 40);
    const std::size_t blank = output.find("\r\n\r\n", at);
    if (blank == std::string::npos) break;
    const std::size_t length = std::stoul(output.substr(at + prefix.size(), blank - at - prefix.size()));
    frames.push_back(Json::parse(output.substr(blank + 4, length)));
    at = blank + 4 + length;
  }
  return frames;
}

// `frame` shows the user an error whose text starts with `start`.
void ExpectShownError(const Json& frame, const std::string& start) {
  EXPECT_EQ(frame["method"], "window/showMessage") << frame.dump();
  EXPECT_EQ(frame["params"]["type"], 1);
  EXPECT_EQ(frame["params"]["message"].get<std::string>().rfind(start, 0), 0u) << frame.dump();
}

TEST(LspServer, EndsWithTheStatusThatTheSessionEarned) {
  struct Case {
    const char* name;
    std::string input;
    int status;
    std::size_t replies;
  };
  const Case kCases[] = {
      {"shutdown, then exit", kInitialize + Request(2, "shutdown") + Notification("exit"), 0, 2},
      {"exit without shutdown", kInitialize + Notification("exit"), 1, 1},
      {"the client closes the pipe", kInitialize, 1, 1},
      {"the client closes the pipe after shutdown", kInitialize + Request(2, "shutdown"), 0, 2},
      {"nothing but garbage", std::string(100000, '\n') + "Content-Length: x\r\n\r\n{", 1, 0},
      {"messages after exit are not read", kInitialize + Notification("exit") + Request(2, "shutdown"), 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Session run = Serve(c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(Frames(run.output).size(), c.replies) << run.output;
  }
}

TEST(LspServer, SurvivesAClientThatStopsReading) {
  std::string input = kInitialize;
  for (int i = 0; i < 200; ++i) input += Request(i + 2, "nothing/such");
  const Session run = Serve(input, /*closeOutput=*/true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.log.find("the client closed its end"), std::string::npos) << run.log;
}

// A 100 MB document is over the limit of a message: it is skipped, the log
// and the user are told so with its size, and the session goes on.
TEST(LspServer, SkipsADocumentOfAHundredMegabytes) {
  const std::string text = "MODULE big;\nBEGIN\n" + std::string(100u << 20, ' ') + "END big;\n";
  const std::string open = Notification(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", "file:///big.mod"}, {"languageId", "parser"}, {"version", 1}, {"text", text}}}});
  const std::size_t openBytes = open.size() - open.find("\r\n\r\n") - 4;
  const std::string input =
      kInitialize + open +
      Notification("textDocument/didChange",
                   {{"textDocument", {{"uri", "file:///big.mod"}, {"version", 2}}}, {"contentChanges", {{{"text", "x"}}}}}) +
      Request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///big.mod"}}}}) +
      Request(3, "shutdown") + Notification("exit");
  const Session run = Serve(input);
  EXPECT_EQ(run.status, 0);
  const auto frames = Frames(run.output);
  ASSERT_EQ(frames.size(), 4u);
  const std::string note = "a message of " + std::to_string(openBytes) +
                           " bytes is over the limit of 67108864 bytes and is skipped";
  ExpectShownError(frames[1], note);
  EXPECT_EQ(frames[2]["error"]["code"], -32602);
  EXPECT_NE(run.log.find(note), std::string::npos) << run.log;
}

// A length far over the limit that no body follows: the server gets back in
// step at the next header and answers the later requests, not waiting for
// bytes that never come.
TEST(LspServer, GetsBackInStepAfterAHugeLength) {
  const std::string input = kInitialize + "Content-Length: 99999999999\r\n\r\n" +
                            Request(2, "nothing/such") + Request(3, "shutdown") + Notification("exit");
  const Session run = Serve(input);
  EXPECT_EQ(run.status, 0);
  const auto frames = Frames(run.output);
  ASSERT_EQ(frames.size(), 4u) << run.output;
  ExpectShownError(frames[1], "a message of 99999999999 bytes is over the limit of 67108864 bytes");
  EXPECT_EQ(frames[2]["id"], 2);
  EXPECT_EQ(frames[2]["error"]["code"], -32601);
  EXPECT_EQ(frames[3]["id"], 3);
  EXPECT_TRUE(frames[3]["result"].is_null());
  EXPECT_NE(run.log.find("parser --lsp: a message of 99999999999 bytes is over the limit"), std::string::npos)
      << run.log;
}

// Before initialize the server may send no notification: a message lost
// then is in the log only, and initialize is still answered first.
TEST(LspServer, ShowsNoMessageBeforeInitialize) {
  const std::string input = "Content-Length: 99999999999\r\n\r\n{}" + kInitialize + Request(2, "shutdown") +
                            Notification("exit");
  const Session run = Serve(input);
  EXPECT_EQ(run.status, 0);
  const auto frames = Frames(run.output);
  ASSERT_EQ(frames.size(), 2u) << run.output;
  EXPECT_EQ(frames[0]["id"], 1);
  EXPECT_TRUE(frames[0]["result"].contains("capabilities")) << frames[0].dump();
  EXPECT_EQ(frames[1]["id"], 2);
  EXPECT_NE(run.log.find("parser --lsp: a message of 99999999999 bytes is over the limit"), std::string::npos)
      << run.log;
}

TEST(LspServer, WritesOnlyFramesAndLogsToStandardError) {
  const std::string input = kInitialize + "Content-Length: 3\r\n\r\n{{{" +
                            Notification("textDocument/didOpen",
                                         {{"textDocument", {{"uri", "file:///m.mod"}, {"languageId", "parser"}, {"version", 1}, {"text", "MODULE m; BEGIN x END m;"}}}}) +
                            Notification("workspace/unknown") + Request(2, "shutdown") +
                            Notification("exit");
  const Session run = Serve(input);
  EXPECT_EQ(run.status, 0);
  const auto frames = Frames(run.output);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[1]["error"]["code"], -32700);
  EXPECT_EQ(frames[2]["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(frames[2]["params"]["diagnostics"][0]["code"], "E4");
  EXPECT_NE(run.log.find("parser --lsp: the notification workspace/unknown is ignored\n"),
            std::string::npos)
      << run.log;
}

}  // namespace
