// The source's comments, and its tokens read backward from a place: what an
// editor needs around the cursor without a check of its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "symbols.h"

namespace lsp {

// A comment's bytes, from its "(*" to just past its "*)" (or to the end of a
// text that never closes it).
struct Comment {
  std::size_t start, end;
};

// The comments of `text` in source order, as the scanner finds them: every
// "(*" outside a comment starts one, and the first "*)" after it ends it.
std::vector<Comment> FindComments(std::string_view text);

// The comment that holds byte `offset` (its end excluded), or null.
const Comment* CommentAt(const std::vector<Comment>& comments, std::size_t offset);

// Reads tokens backward from an offset, over blanks and comments.
class BackwardTokens {
 public:
  BackwardTokens(std::string_view text, const std::vector<Comment>& comments, std::size_t offset)
      : text_(text), comments_(comments), at_(offset) {}

  // The kind of the token that ends before the current offset, which moves
  // to that token's start; symNone at the start of the text.
  TSymbol Previous();

 private:
  std::string_view text_;
  const std::vector<Comment>& comments_;
  std::size_t at_;
};

}  // namespace lsp
