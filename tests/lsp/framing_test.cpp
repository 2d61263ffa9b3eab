// The framing: message bodies found by their Content-Length, whatever the
// sender gets wrong, and read the same however the bytes are split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lsp/framing.h"

namespace {

struct Read {
  std::vector<std::string> bodies;
  std::vector<std::string> logged;
  std::vector<std::string> alerted;  // what the client is told
};

// Reads all of `input`, handed over `chunk` bytes at a time.
Read ReadAll(const std::string& input, std::size_t chunk, std::size_t maxBody = 1000) {
  std::size_t at = 0;
  Read result;
  lsp::FrameReader reader(
      [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, chunk, input.size() - at});
        std::memcpy(buffer, input.data() + at, n);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
      },
      [&](std::string_view text) { result.logged.emplace_back(text); }, maxBody,
      [&](std::string_view text) { result.alerted.emplace_back(text); });
  while (auto body = reader.Next()) result.bodies.push_back(*body);
  return result;
}

std::string Framed(const std::string& body) { return lsp::Frame(body); }

TEST(LspFraming, FindsEachBody) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> bodies;
    bool logs;
  };
  const std::string big(5000, 'x');
  const Case kCases[] = {
      {"two in a row", Framed("{}") + Framed("[1]"), {"{}", "[1]"}, false},
      {"other headers, any letter case, LF alone",
       "content-type: application/vscode-jsonrpc; charset=utf-8\nCONTENT-LENGTH:  3 \n\nabcContent-Length: 1\r\n\r\nd",
       {"abc", "d"}, false},
      {"an empty body", Framed(""), {""}, false},
      {"line ends between messages", "\r\n\r\n" + Framed("a") + "\r\n" + Framed("b"), {"a", "b"}, false},
      {"no Content-Length", "Content-Type: x\r\n\r\n" + Framed("ok"), {"ok"}, true},
      {"a length that is no number", "Content-Length: 1e3\r\n\r\n" + Framed("ok"), {"ok"}, true},
      {"a negative length", "Content-Length: -4\r\n\r\n" + Framed("ok"), {"ok"}, true},
      {"over the limit: skipped unread", Framed(std::string(1001, '{')) + Framed("ok"), {"ok"}, true},
      {"over the limit, with blank lines in the body",
       Framed("[\n\n" + std::string(1000, ' ') + "\r\n\r\n]") + Framed("ok"), {"ok"}, true},
      {"a huge length: back in step at the next header",
       "Content-Length: 99999999999\r\n\r\n{\"id\":1}" + Framed("a") + Framed("b"), {"a", "b"}, true},
      {"a huge length, then other headers first",
       "Content-Length: 5000\r\n\r\n{}\r\nContent-Type: x\r\nContent-Length: 1\r\n\r\na", {"a"}, true},
      {"a length past any number", "Content-Length: 99999999999999999999999\r\n\r\n{}", {}, true},
      {"a length that is too short: back in step at the next header",
       "Content-Length: 4\r\n\r\n{\"a\":1}" + Framed("ok"), {"{\"a\"", "ok"}, true},
      {"a length that is too long: the input ends inside the body", "Content-Length: 50\r\n\r\n{}", {}, true},
      {"a header line of garbage", "garbage without colon\r\n" + Framed("ok"), {"ok"}, true},
      {"a very long line without a header", big + Framed("ok"), {"ok"}, true},
      {"the input ends inside a header", Framed("a") + "Content-Length: 3\r\n", {"a"}, true},
      {"nothing at all", "", {}, false},
  };
  for (const Case& c : kCases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, c.input.size() + 1}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      const Read read = ReadAll(c.input, chunk);
      EXPECT_EQ(read.bodies, c.bodies);
      EXPECT_EQ(!read.logged.empty(), c.logs);
    }
  }
}

// Both the log and the client hear of it, once, however long the lost body
// is, and the log has no line for each of the body's lines. The note names
// the size the header gave, and no size where it gave more digits than a
// count holds.
TEST(LspFraming, SaysSoWhenAMessageIsOverTheLimit) {
  std::string body(2000, ' ');
  for (std::size_t i = 100; i < body.size(); i += 100) body[i] = '\n';
  struct Case {
    const char* name;
    std::string input;
    std::string note;
  };
  const Case kCases[] = {
      {"a body of 2000 bytes", Framed(body) + Framed("ok"),
       "a message of 2000 bytes is over the limit of 1000 bytes and is skipped"},
      {"a length just past any count", "Content-Length: 9223372036854775808\r\n\r\n{}\r\n" + Framed("ok"),
       "a message longer than the limit of 1000 bytes is skipped"},
      {"a length of many more digits", "Content-Length: " + std::string(300, '9') + "\r\n\r\n{}" + Framed("ok"),
       "a message longer than the limit of 1000 bytes is skipped"},
      {"the largest count", "Content-Length: 9223372036854775807\r\n\r\n{}" + Framed("ok"),
       "a message of 9223372036854775807 bytes is over the limit of 1000 bytes and is skipped"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadAll(c.input, 4096);
    EXPECT_EQ(read.bodies, std::vector<std::string>{"ok"});
    EXPECT_EQ(read.logged, std::vector<std::string>{c.note});
    EXPECT_EQ(read.alerted, std::vector<std::string>{c.note});
  }
}

TEST(LspFraming, FramesABody) {
  EXPECT_EQ(lsp::Frame("{\"id\":1}"), "Content-Length: 8\r\n\r\n{\"id\":1}");
}

}  // namespace
