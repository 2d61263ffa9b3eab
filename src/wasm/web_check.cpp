// The checker as the browser page calls it: one function that takes the
// source text and answers with JSON. The page shows the console text in its
// status line and marks the findings in its editor.
//
// The answer:
//   {"console": "<the console text, CR LF line ends>",
//    "status":  "<the same without the CRs>",
//    "result":  <the JSON form's object, as `parser --format=json` writes it,
//                with "from16" and "to16" beside each place: its start and
//                end as UTF-16 offsets into the text, as the editor counts>}
//
// A check runs on the module's own stack (there are no threads here); the
// build's nesting limit keeps the deepest recursion the parser allows within
// what the browser's JavaScript engine gives a WebAssembly call.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "cli/console.h"
#include "cli/json_form.h"
#include "line_index.h"

namespace {

// The last answer, kept until the next check so that the page can read it.
std::string Answer;

// The JSON form's object of `result` with the UTF-16 offsets of every place
// of its findings, hints and fixes beside the place's line and column.
JsonObject FormWithOffsets(const CheckResult& result, std::string_view text) {
  const LineIndex lines(text);
  return JsonForm(result, "", [&lines](JsonObject& place, const Span& span) {
    const std::size_t from = lines.Offset(span.start);
    place["from16"] = lines.Utf16Offset(from);
    place["to16"] = lines.Utf16Offset(std::max(from, lines.Offset(span.end)));
  });
}

std::string WithoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace

extern "C" {

// Checks the `size` bytes of UTF-8 text at `text`; returns the answer, a
// NUL-terminated JSON text that stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* parser_check(const char* text, int size) {
  const std::string_view source(text, static_cast<std::size_t>(size));
  using json = JsonObject;
  const CheckResult result = CheckText(source, {.hints = true, .allErrors = true});
  const std::string console = ConsoleText(result);
  json answer;
  answer["console"] = console;
  answer["status"] = WithoutCarriageReturns(console);
  answer["result"] = FormWithOffsets(result, source);
  // A character outside the language may be a lone byte of a multi-byte
  // character, which the console prints as it is; JSON holds only whole
  // characters, so such a byte becomes U+FFFD, as in the JSON form. (The
  // JSON form's ordered_json, so that the module holds one serializer.)
  Answer = answer.dump(-1, ' ', false, json::error_handler_t::replace);
  return Answer.c_str();
}

// The deepest nesting a check may reach in this build.
EMSCRIPTEN_KEEPALIVE std::int32_t parser_nesting() { return RunStackNesting(); }

}  // extern "C"
