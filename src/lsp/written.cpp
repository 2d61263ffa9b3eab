#include "lsp/written.h"

#include <charconv>

namespace lsp {

JsonText& JsonText::Integer(std::int64_t value) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, end);
  return *this;
}

JsonText& JsonText::String(std::string_view value) {
  text_.append(Json(value).dump(-1, ' ', false, Json::error_handler_t::replace));
  return *this;
}

JsonText& JsonText::Position(TextPosition position) {
  Raw("{\"line\":").Integer(position.line).Raw(",\"character\":").Integer(position.character);
  return Raw("}");
}

JsonText& JsonText::Range(const TextRange& range) {
  Raw("{\"start\":").Position(range.start).Raw(",\"end\":").Position(range.end);
  return Raw("}");
}

// A written result travels as a JSON binary value, which no JSON text can
// hold, so that it cannot be taken for any other result.
Json JsonText::Result() {
  return Json::binary(Json::binary_t::container_type(text_.begin(), text_.end()));
}

bool IsWritten(const Json& result) { return result.is_binary(); }

std::string_view WrittenText(const Json& result) {
  const auto& bytes = result.get_binary();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace lsp
