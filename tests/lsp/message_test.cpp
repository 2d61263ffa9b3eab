// Reading a large message: the long strings are read apart from the rest,
// and the result must be the library's own parse of the whole body, also
// where that refuses the body.
#include <gtest/gtest.h>

#include <string>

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
      {"the stand-in itself in the body", R"({"x":"\u0000\u0001","t":")" + filler + R"("})"},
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
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Json expected = Json::parse(c.body, nullptr, false);
    const Json got = lsp::ParseMessage(c.body);
    EXPECT_EQ(got.is_discarded(), expected.is_discarded());
    if (!expected.is_discarded()) {
      EXPECT_TRUE(got == expected);
    }
  }
}

}  // namespace
