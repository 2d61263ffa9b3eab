// Replies that a JSON tree would make slowly: a list of thousands of places
// (the references of a global name in a long program) costs far more as a
// tree of nlohmann-json objects, made, written and freed, than the check of
// the program. Such a result is written straight into its JSON text, with
// every string written by nlohmann-json, and handed to the session as a
// written result, which it puts into the reply as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lsp/session.h"

namespace lsp {

class JsonText {
 public:
  // Appends JSON syntax as it is: brackets, commas, a member's name with
  // its colon ("\"uri\":").
  JsonText& Raw(std::string_view text) {
    text_.append(text);
    return *this;
  }
  JsonText& Integer(std::int64_t value);
  // A string value, escaped by nlohmann-json (bytes that are no UTF-8 as
  // U+FFFD, as every message the session sends).
  JsonText& String(std::string_view value);
  // {"line":L,"character":C} and {"start":...,"end":...}.
  JsonText& Position(TextPosition position);
  JsonText& Range(const TextRange& range);
  // A comma before every element of a list but its first.
  JsonText& Comma(bool& first) {
    if (!first) text_.push_back(',');
    first = false;
    return *this;
  }

  // The result, to return from a handler; or the text so far.
  Json Result();
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// Whether `result` is a written one, and its text.
bool IsWritten(const Json& result);
std::string_view WrittenText(const Json& result);

}  // namespace lsp
