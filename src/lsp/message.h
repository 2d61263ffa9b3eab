// Reading a message body as JSON, fit for the bodies that carry a whole
// document or thousands of edits.
//
// nlohmann-json takes a string a byte at a time, which for a document of a
// megabyte costs more than checking it; RapidJSON reads the body instead,
// plain text in runs, and hands its events to a builder.
//
// A tree of nlohmann-json objects costs more again: the 20000 edits of one
// multi-cursor change make a tree far slower to build and free than the
// check of the text. So the builder makes the tree itself, and takes the
// edits of a didChange (params.contentChanges) as plain records instead,
// leaving that array empty in the tree.
//
// The result is the same as nlohmann-json's parse of the whole body, and so
// is every body it refuses: an edit that is not of the usual shape (a
// member of the wrong type, one missing) makes the reader read the body
// again into a tree alone, for the handler to refuse as before.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/text.h"

namespace lsp {

// One entry of a didChange's contentChanges: a range and the text that
// replaces it, or the whole new text.
struct TextChange {
  std::optional<TextRange> range;
  std::string text;
};

struct Message {
  nlohmann::json json;  // a discarded value if the body is no JSON
  // The contentChanges of a didChange, where they were taken as records.
  std::optional<std::vector<TextChange>> changes;
};

// Takes the body, whose bytes it uses as room for the strings it decodes.
Message ReadMessage(std::string body);

}  // namespace lsp
