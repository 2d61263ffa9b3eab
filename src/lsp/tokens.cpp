#include "lsp/tokens.h"

#include <algorithm>
#include <cstring>

#include "lsp/names.h"

namespace lsp {
namespace {

// The kind of the word, a keyword's or a name's or a number's.
TSymbol WordKind(std::string_view word, bool dollar) {
  if (dollar || (word.front() >= '0' && word.front() <= '9')) return symNumber;
  return KeywordOf(UpperText(word));
}

// The kind spelled by `spelling`, symUnknown for none.
TSymbol OperatorKind(std::string_view spelling) {
  for (const TToken& token : kTokens)
    if (!token.spelling.empty() && token.spelling == spelling) return token.kind;
  return symUnknown;
}

}  // namespace

std::vector<Comment> FindComments(std::string_view text) {
  std::vector<Comment> comments;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* p = begin; p < end;) {
    p = static_cast<const char*>(std::memchr(p, '(', static_cast<std::size_t>(end - p)));
    if (!p) break;
    if (p + 1 == end || p[1] != '*') {
      ++p;
      continue;
    }
    // The "*" of "(*" cannot close the comment.
    const char* close = p + 2;
    for (;;) {
      close = static_cast<const char*>(std::memchr(close, '*', static_cast<std::size_t>(end - close)));
      if (!close || close + 1 >= end || close[1] == ')') break;
      ++close;
    }
    const char* after = close && close + 1 < end ? close + 2 : end;
    comments.push_back({static_cast<std::size_t>(p - begin), static_cast<std::size_t>(after - begin)});
    p = after;
  }
  return comments;
}

const Comment* CommentAt(const std::vector<Comment>& comments, std::size_t offset) {
  const auto after = std::upper_bound(comments.begin(), comments.end(), offset,
                                      [](std::size_t o, const Comment& c) { return o < c.start; });
  if (after == comments.begin()) return nullptr;
  const Comment& comment = *std::prev(after);
  return offset < comment.end ? &comment : nullptr;
}


TSymbol BackwardTokens::Previous() {
  for (;;) {
    while (at_ > 0 && static_cast<unsigned char>(text_[at_ - 1]) <= ' ') --at_;
    if (at_ == 0) return symNone;
    const Comment* comment = CommentAt(comments_, at_ - 1);
    if (!comment) break;
    at_ = comment->start;
  }
  const std::size_t end = at_;
  if (IsNameByte(static_cast<unsigned char>(text_[at_ - 1]))) {
    while (at_ > 0 && IsNameByte(static_cast<unsigned char>(text_[at_ - 1]))) --at_;
    const bool dollar = at_ > 0 && text_[at_ - 1] == '$';
    const TSymbol kind = WordKind(text_.substr(at_, end - at_), dollar);
    if (dollar) --at_;
    return kind;
  }
  if (at_ >= 2) {
    const TSymbol pair = OperatorKind(text_.substr(at_ - 2, 2));
    if (pair != symUnknown) {
      at_ -= 2;
      return pair;
    }
  }
  --at_;
  return OperatorKind(text_.substr(at_, 1));
}

}  // namespace lsp
