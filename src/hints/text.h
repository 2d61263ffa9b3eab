// The hints' view of the text: byte offsets and positions, the tokens as the
// rules read them, names compared in place, likely slips, and the walk
// through a whole text with the units open at each token. Shared by every
// rule file; each function is small, so all are defined here.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fault.h"
#include "hints.h"
#include "line_index.h"
#include "rescan.h"
#include "result.h"
#include "scanner.h"
#include "symbols.h"

namespace hinting {

constexpr std::size_t npos = std::string_view::npos;

// ---- The text: positions and tokens ----------------------------------------

// The bytes of names as the token table defines them (symbols.h); every
// byte up to the space is a blank, as the scanner reads it.
inline bool IsBlank(unsigned char c) { return IsBlankByte(c); }
inline bool IsLetter(unsigned char c) { return IsLetterByte(c); }
inline bool IsNameStart(unsigned char c) { return IsNameStartByte(c); }
inline bool IsNameChar(unsigned char c) { return IsNameByte(c); }

inline char Upper(char c) { return static_cast<char>(UpperAscii(static_cast<unsigned char>(c))); }

inline bool SameLetter(char a, char b) { return Upper(a) == Upper(b); }

inline bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

inline std::string UpperCase(std::string_view s) {
  std::string u(s);
  std::transform(u.begin(), u.end(), u.begin(), Upper);
  return u;
}

// The source with its line index, to turn a position into a byte offset and
// back: the places the check's tokens know (which need no line index for
// those the scanner gave as it read them), or its own.
class Text {
 public:
  explicit Text(std::string_view source) : bytes(source), own_(std::in_place, source), places_(&*own_) {}
  Text(std::string_view source, TextTokens& tokens) : bytes(source), places_(&tokens) {}
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  std::size_t Offset(Position p) const { return places_->Offset(p); }
  Position At(std::size_t offset) const { return places_->Place(offset); }
  Span SpanOf(std::size_t begin, std::size_t end) const { return {At(begin), At(end)}; }

  // The byte at `offset`, or 0 past either end.
  unsigned char Byte(std::size_t offset) const {
    return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 0;
  }

  std::string_view bytes;

 private:
  std::optional<TextTokens> own_;
  TextTokens* places_;
};

// The end of the comment that opens at `open` (its "(*"): the byte after the
// first "*)" that follows the "(*", or npos when none does. Comments do not
// nest.
inline std::size_t CommentEnd(std::string_view s, std::size_t open) {
  const std::size_t close = s.find("*)", open + 2);
  return close == npos ? npos : close + 2;
}

// The offset of the "(*" of a comment that the text ends inside, if any.
inline std::optional<std::size_t> UnclosedComment(std::string_view s) {
  for (std::size_t at = 0;;) {
    const std::size_t open = s.find("(*", at);
    if (open == npos) return std::nullopt;
    at = CommentEnd(s, open);
    if (at == npos) return open;
  }
}

// The keyword that `text`, a token, spells in any letter case, as the token
// table spells it; symIdent for any other token.
inline TSymbol KeywordOf(std::string_view text) {
  // The table's own lookup, on the word in upper case; no keyword is longer
  // than the longest spelling of the table.
  constexpr std::size_t kLongest = [] {
    std::size_t n = 0;
    for (const TToken& t : kTokens) n = std::max(n, t.spelling.size());
    return n;
  }();
  if (text.empty() || text.size() > kLongest) return symIdent;
  char upper[kLongest];
  for (std::size_t i = 0; i < text.size(); ++i) upper[i] = UpperAscii(text[i]);
  return ::KeywordOf(std::string_view(upper, text.size()));
}

inline TSymbol KeywordAt(std::string_view s, ScannedToken t) {
  return KeywordOf(s.substr(t.begin, t.end - t.begin));
}

// The next token at or after `at` (0 or the end of a token), if any, as the
// scanner reads it. Reading on from a point costs only what lies up to that
// token, so the rules read what follows a token straight from the text.
inline std::optional<ScannedToken> NextToken(std::string_view s, std::size_t at) {
  std::optional<ScannedToken> next;
  ScanText(s, at, [&](const ScannedToken& t) {
    next = t;
    return false;
  });
  return next;
}

// The module's name as its heading gives it, with the token.
inline std::optional<ScannedToken> ModuleNameToken(std::string_view s) {
  const auto keyword = NextToken(s, 0);
  if (!keyword || KeywordAt(s, *keyword) != symModule) return std::nullopt;
  const auto name = NextToken(s, keyword->end);
  if (!name || !IsNameStart(static_cast<unsigned char>(s[name->begin]))) return std::nullopt;
  return name;
}

// A name as the checker compares it: its first kMaxIdLength characters,
// letter case aside.

inline std::string_view NameText(std::string_view s, ScannedToken t) {
  return s.substr(t.begin, std::min(t.end - t.begin, kMaxIdLength));
}

// The name in upper case, as messages show it.
inline std::string NameKey(std::string_view s, ScannedToken t) { return UpperCase(NameText(s, t)); }

inline bool SameName(std::string_view s, ScannedToken a, ScannedToken b) {
  return EqualFolded(NameText(s, a), NameText(s, b));
}

// ---- The constructs open at a point -----------------------------------------
//
// A rule that reads the whole text (its declarations, also those after the
// fault) walks its tokens with the core's outline of the open constructs.

// A procedure or the module, while its text is open.
struct Unit {
  int id = 0;                 // in the order the units open; 0 is the module
  std::optional<ScannedToken> name;  // the name its heading gives it
};

// The tokens of the text one by one, with what is open after each: the
// constructs, and the module and procedures whose declarations are visible
// there (outermost first).
class Walk {
 public:
  explicit Walk(std::string_view s) : bytes_(s) {}

  // Takes the next token, and returns the keyword it is (symIdent for any
  // other token).
  TSymbol Take(ScannedToken t) {
    using Construct = FaultFacts::Construct;
    // The scanner gave the token its kind; only keywords count here.
    const TSymbol word = t.kind >= symVar && t.kind <= symWrite ? t.kind : symIdent;
    if (word == symIdent && !nameNext_) {  // most tokens: no keyword, no unit's name
      outline.Take(word);
      return word;
    }
    if (nameNext_ && IsNameStart(static_cast<unsigned char>(bytes_[t.begin])))
      units.back().name = t;
    nameNext_ = false;
    const auto closing = outline.Innermost();
    if (word == symEnd &&
        (closing == Construct::ProcedureBody || closing == Construct::ModuleBody)) {
      if (!units.empty()) units.pop_back();
      if (closing == Construct::ModuleBody) moduleEnded = true;
    }
    if (word == symModule || word == symProcedure) {
      units.push_back({opened_++, std::nullopt});
      nameNext_ = true;
    }
    outline.Take(word);
    return word;
  }

  // The unit that a name just taken declares its name in, `before` being
  // the token before it: a procedure's own name belongs to the unit around
  // the procedure.
  const Unit* DeclaringUnit(const ScannedToken* before) const {
    const bool ownName = before && KeywordAt(bytes_, *before) == symProcedure;
    const std::size_t depth = units.size() - (ownName ? 1 : 0);
    return depth == 0 ? nullptr : &units[depth - 1];
  }

  ConstructOutline outline;
  std::vector<Unit> units;
  bool moduleEnded = false;  // the END of the module's body has been taken

 private:
  std::string_view bytes_;
  int opened_ = 0;
  bool nameNext_ = false;
};

// ---- Names one edit apart ---------------------------------------------------

inline std::array<std::string_view, symWrite - symVar + 1> Keywords() {
  std::array<std::string_view, symWrite - symVar + 1> all{};
  for (int k = symVar; k <= symWrite; ++k)
    all[static_cast<std::size_t>(k - symVar)] = Spelling(static_cast<TSymbol>(k));
  return all;
}

// `keyword`, upper case, in the letter case of `written`, the word it is
// offered for: the language takes a keyword in any case, and a student who
// writes "whiel" means "while". Mixed case but a capital first gets that.
inline std::string InCaseOf(std::string_view keyword, std::string_view written) {
  const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const bool anyUpper = std::any_of(written.begin(), written.end(), isUpper);
  const bool capitalOnly = !written.empty() && isUpper(written[0]) &&
                           std::none_of(written.begin() + 1, written.end(), isUpper);
  std::string out(keyword);
  if (anyUpper && !(capitalOnly && written.size() > 1)) return out;
  for (std::size_t i = anyUpper ? 1 : 0; i < out.size(); ++i)
    if (isUpper(out[i])) out[i] = static_cast<char>(out[i] - 'A' + 'a');
  return out;
}

// Whether `word` is likely a slip for `candidate`: one edit apart, the same
// first letter (a slip seldom starts a word wrong, and `AND` is no `END`),
// and long enough that one edit still leaves most of it (`ID` is no `IF`).
inline bool LikelySlip(std::string_view word, std::string_view candidate) {
  return word.size() >= 3 && !candidate.empty() && SameLetter(word[0], candidate[0]) &&
         OneEditApart(word, candidate);
}

// The one candidate that `word` is likely a slip for; none when there is no
// such candidate or more than one.
template <typename Range>
inline std::optional<std::string> OnlySlip(std::string_view word, const Range& candidates) {
  std::optional<std::string> found;
  for (const auto& c : candidates) {
    if (!LikelySlip(word, c)) continue;
    const std::string upper = UpperCase(c);
    if (found && *found != upper) return std::nullopt;
    found = upper;
  }
  return found;
}

// The parts one after the other. (Built by appending: GCC 12 warns
// wrongly on chains of string additions.)
inline std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) out += p;
  return out;
}

}  // namespace hinting
