// Reading a message body as JSON, fit for the bodies that carry a whole
// document: nlohmann-json takes a string a byte at a time, which for a
// document of a megabyte costs more than checking it. So the long strings of
// a large body are taken out first and read in runs between their escapes,
// and nlohmann-json parses the rest, which is small; the result is the
// same as its parse of the whole body, and so is every body it refuses.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace lsp {

// The body parsed, or a discarded value if it is no JSON.
nlohmann::json ParseMessage(std::string_view body);

}  // namespace lsp
