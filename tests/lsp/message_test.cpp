// Reading a message: the result must be nlohmann-json's own parse of the
// whole body, also where that refuses the body.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "lsp/message.h"

namespace {

using Json = nlohmann::json;

// A body as a client sends a document: a didOpen whose text is `text` (in
// its JSON form, between quotes), long enough to be read the fast way.
std::string DidOpen(const std::string& json) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///x.mod",)"
         R"("languageId":"mod","version":1,"text":")" + json + R"("}}})";
}

TEST(LspMessage, ReadsLongStringsAsTheLibraryDoes) {
  const std::string filler(70000, 'a');
  struct Case {
    const char* name;
    std::string body;
  };
  const Case kCases[] = {
      {"plain text", DidOpen("MODULE m;\\r\\nBEGIN END m;" + filler)},
      {"every escape", DidOpen(filler + R"(\" \\ \/ \b \f \n \r \t \u0041 \u00e9 \u20AC \ud83d\ude00)" + filler)},
      {"text beyond ASCII", DidOpen(filler + "f\u00fcr \u20ac \U0001F600 \x7f" + filler)},
      {"an escape at the very end", DidOpen(filler + "\\\\")},
      {"a quote escaped after escaped backslashes", DidOpen(filler + R"(\\\"\\)")},
      {"two long strings and short ones",
       R"({"a":")" + filler + R"(","b":["x",")" + filler + R"(Z",""],"c":{"d":"\u0000\u0002"}})"},
      {"a long member name", R"({")" + filler + R"(":1,"b":")" + filler + R"("})"},
      {"params named twice (the last one counts)", R"({"jsonrpc":"2.0","method":"x","params":{},"params":{"a":1}})"},
      {"escaped control characters", R"({"x":"\u0000\u0001","t":")" + filler + R"("})"},
      {"numbers", R"({"n":[-0,1.5,0.1,1E-2,18446744073709551615,18446744073709551616,-9223372036854775808,)"
                  R"(-9223372036854775809,2.2250738585072011e-308,4.9e-324,1e-400,-0.0,123456789012345678901234567890]})"},
      // Refused, by both.
      {"a lone low surrogate", DidOpen(filler + "\\udc00")},
      {"a high surrogate alone", DidOpen(filler + "\\ud800x")},
      {"a bad escape", DidOpen(filler + "\\x")},
      {"short hex", DidOpen(filler + "\\u12")},
      {"a raw line feed", DidOpen(filler + "\n")},
      {"a raw control character", DidOpen(filler + "\x01" + filler)},
      {"no UTF-8", DidOpen(filler + "\xff")},
      {"an overlong form", DidOpen(filler + "\xc0\xaf")},
      {"an encoded surrogate", DidOpen(filler + "\xed\xa0\x80")},
      {"past U+10FFFF", DidOpen(filler + "\xf4\x90\x80\x80")},
      {"a cut character", DidOpen(filler + "\xe2\x82")},
      {"a string never closed", R"({"a":")" + filler},
      {"broken after the string", DidOpen(filler) + ","},
      {"a raw NUL after the body (the end for both)", DidOpen(filler) + std::string(1, '\0') + "x"},
      {"a number too large", R"({"n":1e400})"},
      {"a number just past the largest double", R"({"n":[1.7976931348623157e308,1.8e308]})"},
      {"a name that is no UTF-8", "{\"\xff\":1}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Json expected = Json::parse(c.body, nullptr, false);
    const Json got = lsp::ReadMessage(c.body).json;
    EXPECT_EQ(got.is_discarded(), expected.is_discarded());
    if (!expected.is_discarded()) {
      EXPECT_TRUE(got == expected);
      // Of the same types too: 1 and 1.0, 0 and -0.0 compare equal.
      EXPECT_EQ(got.dump(), expected.dump());
    }
  }
}

// A body nested a million deep is read on the reader's own stack, not the
// program's (the tree is not compared: comparing it would recurse).
TEST(LspMessage, ReadsADeeplyNestedBody) {
  const std::size_t depth = 1000000;
  const Json got = lsp::ReadMessage(std::string(depth, '[') + std::string(depth, ']')).json;
  EXPECT_TRUE(got.is_array());
  EXPECT_TRUE(lsp::ReadMessage(std::string(depth, '[') + std::string(depth - 1, ']')).json.is_discarded());
}

// Long strings made of pieces at every offset: plain runs, escapes, text
// beyond ASCII, and now and then a piece that JSON does not allow.
TEST(LspMessage, ReadsLongStringsOfAnyMakeAsTheLibraryDoes) {
  const char* const kPieces[] = {"a", "abc", "0123456789abcdef", "\\n", "\\r\\n", "\\\"", "\\\\", "\\/",
                                 "\\u00e9", "\\u20AC", "\\ud83d\\ude00", "\u00e9", "\u20ac", "\U0001F600", " ", "\x7f"};
  const char* const kFaults[] = {"\x01", "\t", "\\ud800", "\\udc00", "\\q", "\xff", "\xc3", "\xe0\x80\x80"};
  std::uint32_t seed = 7;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string text;
    while (text.size() < 70000) text += kPieces[next(std::size(kPieces))];
    if (round % 4 == 3) text.insert(next(static_cast<std::uint32_t>(text.size())), kFaults[next(std::size(kFaults))]);
    const std::string body = DidOpen(text);
    const Json expected = Json::parse(body, nullptr, false);
    const Json got = lsp::ReadMessage(body).json;
    ASSERT_EQ(got.is_discarded(), expected.is_discarded());
    if (!expected.is_discarded()) {
      ASSERT_TRUE(got == expected);
    }
  }
}

// The edits of a didChange come as records where each has the usual shape,
// and the tree is the library's with that array empty; any other shape, or
// another method, leaves them in the tree for the handler to read.
TEST(LspMessage, TakesTheEditsOfADidChangeAsRecords) {
  const std::string filler(70000, 'a');
  const auto body = [](const std::string& method, const std::string& changes) {
    return R"({"jsonrpc":"2.0","method":")" + method +
           R"(","params":{"textDocument":{"uri":"file:///x.mod","version":2},"contentChanges":)" + changes + "}}";
  };
  const std::string range = R"({"start":{"line":1,"character":2},"end":{"character":4,"line":3}})";
  struct Case {
    const char* name;
    std::string body;
    // The records expected, as (has range, start line, start character,
    // end line, end character, text); none where the tree keeps them.
    std::optional<std::vector<std::tuple<bool, int, int, int, int, std::string>>> records;
  };
  const Case kCases[] = {
      {"ranged and whole",
       body("textDocument/didChange", R"([{"range":)" + range + R"(,"rangeLength":2,"text":"x\n"},{"text":")" +
                                          filler + R"("}])"),
       {{{true, 1, 2, 3, 4, "x\n"}, {false, 0, 0, 0, 0, filler}}}},
      {"members the handler passes over", body("textDocument/didChange", R"([{"text":"","extra":[1],"range":)" + range + "}]"),
       std::nullopt},
      {"other scalar members", body("textDocument/didChange", R"([{"text":"y","note":null,"range":{"start":{"line":0,"character":0,"x":1},"end":{"line":0,"character":0}}}])"),
       {{{true, 0, 0, 0, 0, "y"}}}},
      {"none", body("textDocument/didChange", "[]"), {{}}},
      {"a text of another type", body("textDocument/didChange", R"([{"text":5}])"), std::nullopt},
      {"no text", body("textDocument/didChange", R"([{"range":)" + range + "}]"), std::nullopt},
      {"half a range", body("textDocument/didChange", R"([{"text":"","range":{"start":{"line":1,"character":2}}}])"),
       std::nullopt},
      {"a fractional line", body("textDocument/didChange", R"([{"text":"","range":{"start":{"line":1.5,"character":2},"end":{"line":1,"character":2}}}])"),
       std::nullopt},
      {"a member twice", body("textDocument/didChange", R"([{"text":"a","text":"b"}])"), std::nullopt},
      {"no array", body("textDocument/didChange", R"({"text":"a"})"), std::nullopt},
      // Numbers that only a reading to the last bit gets right.
      {"fractions beside the edits",
       body("textDocument/didChange", R"([{"text":"a"}],"x":[0.1,2.2250738585072011e-308,1.7976931348623157e308,)"
                                      R"(9007199254740993.0,0.30000000000000004,5e-324,123456789012345678901234567890])"),
       std::nullopt},
      {"deeper than a plain read goes",
       body("textDocument/didChange", R"([{"text":"a"}],"x":)" + std::string(1000, '[') + std::string(1000, ']')),
       std::nullopt},
      {"another method", body("textDocument/didSave", R"([{"text":"a"}])"), std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const lsp::Message message = lsp::ReadMessage(c.body);
    Json expected = Json::parse(c.body);
    ASSERT_EQ(message.changes.has_value(), c.records.has_value());
    if (!c.records) {
      EXPECT_TRUE(message.json == expected);
      EXPECT_EQ(message.json.dump(), expected.dump());
      continue;
    }
    expected["params"]["contentChanges"] = Json::array();
    EXPECT_TRUE(message.json == expected);
    ASSERT_EQ(message.changes->size(), c.records->size());
    for (std::size_t i = 0; i < c.records->size(); ++i) {
      const auto& [ranged, l1, c1, l2, c2, text] = (*c.records)[i];
      const lsp::TextChange& got = (*message.changes)[i];
      EXPECT_EQ(got.text, text);
      ASSERT_EQ(got.range.has_value(), ranged);
      if (ranged) {
        EXPECT_EQ(got.range->start, (lsp::TextPosition{l1, c1}));
        EXPECT_EQ(got.range->end, (lsp::TextPosition{l2, c2}));
      }
    }
  }
}

}  // namespace
