#include "hints.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>

#include "symbols.h"

// Every rule below looks at one kind of finding and gives a hint only when
// the finding and the text show the cause beyond doubt; where they do not,
// it gives none. The pass runs once, after the check, so nothing here is on
// the checker's path; but it follows a failed check at once, as the language
// server publishes it, so it reads the text from its start once for all the
// findings, and compares names in place.

namespace {

constexpr std::size_t npos = std::string_view::npos;

// ---- The text: positions and tokens ----------------------------------------

// What a byte may be in a token, one bit a class. The tokens are read for
// every byte of a text, so the classes are looked up, not worked out.
enum ByteClass : std::uint8_t { kLetter = 1, kDigit = 2, kHexLetter = 4, kUnderscore = 8 };

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = classes[c - 32] = kLetter;
  for (int c = 'a'; c <= 'f'; ++c) classes[c] = classes[c - 32] = kLetter | kHexLetter;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  classes['_'] = kUnderscore;
  return classes;
}();

bool Of(unsigned char c, unsigned classes) { return (kByteClasses[c] & classes) != 0; }

bool IsBlank(unsigned char c) { return c <= ' '; }
bool IsLetter(unsigned char c) { return Of(c, kLetter); }
bool IsDigit(unsigned char c) { return Of(c, kDigit); }
bool IsNameStart(unsigned char c) { return Of(c, kLetter | kUnderscore); }
bool IsNameChar(unsigned char c) { return Of(c, kLetter | kUnderscore | kDigit); }
bool IsHexDigit(unsigned char c) { return Of(c, kDigit | kHexLetter); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameLetter(char a, char b) { return Upper(a) == Upper(b); }

bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

std::string UpperCase(std::string_view s) {
  std::string u(s);
  std::transform(u.begin(), u.end(), u.begin(), Upper);
  return u;
}

// The source with its line starts, to turn a position into a byte offset and
// back. Lines end in CR LF, LF or CR, as positions count them.
class Text {
 public:
  explicit Text(std::string_view source) : bytes(source) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
      if (source[i] == '\r' || source[i] == '\n') lineStarts_.push_back(i + 1);
    }
  }

  std::size_t Offset(Position p) const {
    if (p.line < 1 || p.column < 1) return 0;
    const auto line = static_cast<std::size_t>(p.line - 1);
    if (line >= lineStarts_.size()) return bytes.size();
    return std::min(bytes.size(), lineStarts_[line] + static_cast<std::size_t>(p.column - 1));
  }

  Position At(std::size_t offset) const {
    const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    const auto line = static_cast<std::size_t>(next - lineStarts_.begin());
    return {static_cast<std::int32_t>(line),
            static_cast<std::int32_t>(offset - lineStarts_[line - 1] + 1)};
  }

  Span SpanOf(std::size_t begin, std::size_t end) const { return {At(begin), At(end)}; }

  // The byte at `offset`, or 0 past either end.
  unsigned char Byte(std::size_t offset) const {
    return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 0;
  }

  std::string_view bytes;

 private:
  std::vector<std::size_t> lineStarts_;
};

// The end of the comment that opens at `open` (its "(*"): the byte after the
// first "*)" that follows the "(*", or npos when none does. Comments do not
// nest.
std::size_t CommentEnd(std::string_view s, std::size_t open) {
  const std::size_t close = s.find("*)", open + 2);
  return close == npos ? npos : close + 2;
}

// The offset of the "(*" of a comment that the text ends inside, if any.
std::optional<std::size_t> UnclosedComment(std::string_view s) {
  for (std::size_t at = 0;;) {
    const std::size_t open = s.find("(*", at);
    if (open == npos) return std::nullopt;
    at = CommentEnd(s, open);
    if (at == npos) return open;
  }
}

// The keywords that the outline and the declarations read, as a token may
// spell them in any letter case.
enum class Word : std::uint8_t {
  None, Module, Procedure, Begin, End, If, ElseIf, Then, Else, While, Do, Var, Const,
};

struct Token {
  std::size_t begin = 0, end = 0;
};

// The keyword that `text`, a token, spells; Word::None for any other token.
Word WordOf(std::string_view text) {
  struct Spelt {
    std::string_view upper;
    Word word;
  };
  static constexpr Spelt kWords[] = {
      {"MODULE", Word::Module}, {"PROCEDURE", Word::Procedure}, {"BEGIN", Word::Begin},
      {"END", Word::End},       {"IF", Word::If},               {"ELSEIF", Word::ElseIf},
      {"THEN", Word::Then},     {"ELSE", Word::Else},           {"WHILE", Word::While},
      {"DO", Word::Do},         {"VAR", Word::Var},             {"CONST", Word::Const},
  };
  constexpr std::size_t kLongestKeyword = 9;  // PROCEDURE
  if (text.size() > kLongestKeyword || !IsLetter(static_cast<unsigned char>(text[0])))
    return Word::None;
  const char first = Upper(text[0]);
  for (const Spelt& w : kWords)
    if (w.upper[0] == first && EqualFolded(text, w.upper)) return w.word;
  return Word::None;
}

Word WordAt(std::string_view s, Token t) { return WordOf(s.substr(t.begin, t.end - t.begin)); }

// The length of the token that starts at `at`, by the scanner's rules (names,
// decimal and "$" literals, ":=", "<=", ">=", and single characters).
template <bool (*More)(unsigned char)>
std::size_t RunLength(std::string_view s, std::size_t at) {
  std::size_t end = at + 1;
  while (end < s.size() && More(static_cast<unsigned char>(s[end]))) ++end;
  return end - at;
}

std::size_t TokenLength(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  if (IsNameStart(c)) return RunLength<IsNameChar>(s, at);
  if (IsDigit(c)) return RunLength<IsDigit>(s, at);
  if (c == '$') return RunLength<IsHexDigit>(s, at);
  const bool pairs = (c == ':' || c == '<' || c == '>') && at + 1 < s.size() && s[at + 1] == '=';
  return pairs ? 2 : 1;
}

// Where the next token at or after `at` starts, past blanks and comments;
// npos at the end of the text (or inside a comment that is never closed).
std::size_t TokenStart(std::string_view s, std::size_t at) {
  while (at < s.size()) {
    if (IsBlank(static_cast<unsigned char>(s[at]))) {
      ++at;
    } else if (s[at] == '(' && at + 1 < s.size() && s[at + 1] == '*') {
      at = CommentEnd(s, at);
      if (at == npos) return npos;
    } else {
      return at;
    }
  }
  return npos;
}

// The next token at or after `at`, if any. Reading on from a point costs
// only what lies up to that token, so the rules read what follows a token
// straight from the text.
std::optional<Token> NextToken(std::string_view s, std::size_t at) {
  const std::size_t begin = TokenStart(s, at);
  if (begin == npos) return std::nullopt;
  return Token{begin, begin + TokenLength(s, begin)};
}

bool Is(std::string_view s, Token t, std::string_view upperText) {
  return EqualFolded(s.substr(t.begin, t.end - t.begin), upperText);
}

// The module's name as its heading gives it, with the token.
std::optional<Token> ModuleNameToken(std::string_view s) {
  const auto keyword = NextToken(s, 0);
  if (!keyword || WordAt(s, *keyword) != Word::Module) return std::nullopt;
  const auto name = NextToken(s, keyword->end);
  if (!name || !IsNameStart(static_cast<unsigned char>(s[name->begin]))) return std::nullopt;
  return name;
}

// A name as the checker compares it: its first 255 characters, letter case
// aside.
constexpr std::size_t kNameSignificant = 255;

std::string_view NameText(std::string_view s, Token t) {
  return s.substr(t.begin, std::min(t.end - t.begin, kNameSignificant));
}

// The name in upper case, as messages show it.
std::string NameKey(std::string_view s, Token t) { return UpperCase(NameText(s, t)); }

bool SameName(std::string_view s, Token a, Token b) {
  return EqualFolded(NameText(s, a), NameText(s, b));
}

// ---- The constructs open at a point -----------------------------------------
//
// The text before the token at fault is a correct beginning of a module (the
// check ended at its first error), so its keywords alone show which
// constructs are open there.

enum class Open : std::uint8_t {
  None,
  ModuleHead,      // MODULE ... up to its BEGIN: the module's declarations
  ModuleBody,      // the module's BEGIN ... END
  ProcedureHead,   // PROCEDURE ... up to its BEGIN
  ProcedureBody,   // the procedure's BEGIN ... END
  Block,           // a BEGIN ... END statement
  IfCondition,     // IF or ELSEIF ... THEN
  ThenBranch,      // THEN ... END, after IF or ELSEIF
  ElseBranch,      // ELSE ... END
  WhileCondition,  // WHILE ... DO
  WhileBody,       // DO ... END
};

struct Outline {
  std::vector<Open> open;          // outermost first
  Open closedBefore = Open::None;  // what an END right before the point closed

  Open Innermost() const { return open.empty() ? Open::None : open.back(); }
};

// What a keyword does to the open constructs: a row applies when the
// innermost is `from` (Open::None: whatever it is), and then the innermost
// becomes `to`, or, for `from` Open::None, `to` opens inside it. END closes
// the innermost instead.
struct OutlineStep {
  Word word;
  Open from, to;
};

constexpr OutlineStep kOutlineSteps[] = {
    {Word::Module, Open::None, Open::ModuleHead},
    {Word::Procedure, Open::None, Open::ProcedureHead},
    {Word::Begin, Open::ModuleHead, Open::ModuleBody},
    {Word::Begin, Open::ProcedureHead, Open::ProcedureBody},
    {Word::Begin, Open::None, Open::Block},
    {Word::If, Open::None, Open::IfCondition},
    {Word::ElseIf, Open::None, Open::IfCondition},
    {Word::Then, Open::IfCondition, Open::ThenBranch},
    {Word::Else, Open::None, Open::ElseBranch},
    {Word::While, Open::None, Open::WhileCondition},
    {Word::Do, Open::WhileCondition, Open::WhileBody},
};

void TakeStep(Outline& outline, Word word) {
  outline.closedBefore = Open::None;
  if (word == Word::None) return;
  if (word == Word::End) {
    outline.closedBefore = outline.Innermost();
    if (!outline.open.empty()) outline.open.pop_back();
    return;
  }
  for (const OutlineStep& step : kOutlineSteps) {
    if (step.word != word) continue;
    if (step.from == Open::None)
      outline.open.push_back(step.to);
    else if (outline.Innermost() == step.from)
      outline.open.back() = step.to;
    else
      continue;
    return;
  }
}

// A procedure or the module, while its text is open.
struct Unit {
  int id = 0;                 // in the order the units open; 0 is the module
  std::optional<Token> name;  // the name its heading gives it
};

// The tokens of the text one by one, with what is open after each: the
// constructs, and the module and procedures whose declarations are visible
// there (outermost first).
class Walk {
 public:
  explicit Walk(std::string_view s) : bytes_(s) {}

  // Takes the next token, and returns the keyword it is.
  Word Take(Token t) {
    const Word word = WordAt(bytes_, t);
    if (nameNext_ && IsNameStart(static_cast<unsigned char>(bytes_[t.begin])))
      units.back().name = t;
    nameNext_ = false;
    const Open closing = outline.Innermost();
    if (word == Word::End && (closing == Open::ProcedureBody || closing == Open::ModuleBody)) {
      if (!units.empty()) units.pop_back();
      if (closing == Open::ModuleBody) moduleEnded = true;
    }
    if (word == Word::Module || word == Word::Procedure) {
      units.push_back({opened_++, std::nullopt});
      nameNext_ = true;
    }
    TakeStep(outline, word);
    return word;
  }

  // The unit that a name just taken declares its name in, `before` being
  // the token before it: a procedure's own name belongs to the unit around
  // the procedure.
  const Unit* DeclaringUnit(const Token* before) const {
    const bool ownName = before && WordAt(bytes_, *before) == Word::Procedure;
    const std::size_t depth = units.size() - (ownName ? 1 : 0);
    return depth == 0 ? nullptr : &units[depth - 1];
  }

  Outline outline;
  std::vector<Unit> units;
  bool moduleEnded = false;  // the END of the module's body has been taken

 private:
  std::string_view bytes_;
  int opened_ = 0;
  bool nameNext_ = false;
};

// The tokens of the text from its start, read once for all the findings of
// a check and only as far as the rules ask: the token before a point, and
// what is open there, need every token before it. The walk through them is
// kept too, so that the findings, which come in the order of the text, are
// walked to in one pass.
class Tokens {
 public:
  explicit Tokens(std::string_view s) : bytes_(s), walk_(s) {}

  // The tokens that begin before `offset` (npos: all of them), in order.
  std::span<const Token> Before(std::size_t offset) {
    ReadTo(offset);
    const auto end = std::lower_bound(read_.begin(), read_.end(), offset,
                                      [](const Token& t, std::size_t o) { return t.begin < o; });
    return {read_.data(), static_cast<std::size_t>(end - read_.begin())};
  }

  std::span<const Token> All() { return Before(npos); }

  // The last token that ends at or before `offset`. Only the last token
  // that begins before it may reach past it.
  std::optional<Token> EndingBefore(std::size_t offset) {
    std::span<const Token> before = Before(offset);
    if (!before.empty() && before.back().end > offset) before = before.first(before.size() - 1);
    return before.empty() ? std::nullopt : std::optional<Token>(before.back());
  }

  // What is open at `offset`, after the tokens that begin before it.
  Walk WalkTo(std::size_t offset) {
    const std::span<const Token> before = Before(offset);
    if (before.size() < walked_) {  // a point before the last one: walk anew
      walk_ = Walk(bytes_);
      walked_ = 0;
    }
    for (; walked_ < before.size(); ++walked_) walk_.Take(before[walked_]);
    return walk_;
  }

 private:
  // Reads on until a token begins at or after `offset`, or the tokens end.
  void ReadTo(std::size_t offset) {
    // Room for the tokens of a text of usual density at once: growing the
    // vector step by step, for a large text, costs more than the reading.
    if (read_.empty()) read_.reserve(bytes_.size() / 4);
    while (!ended_ && (read_.empty() || read_.back().begin < offset)) {
      const std::size_t begin = TokenStart(bytes_, next_);
      ended_ = begin == npos;
      if (ended_) return;
      next_ = begin + TokenLength(bytes_, begin);
      read_.push_back({begin, next_});
    }
  }

  std::string_view bytes_;
  std::vector<Token> read_;
  std::size_t next_ = 0;  // where the next token is looked for
  bool ended_ = false;
  Walk walk_;
  std::size_t walked_ = 0;  // the tokens `walk_` has taken
};

// ---- Names one edit apart ---------------------------------------------------

std::array<std::string_view, symWrite - symVar + 1> Keywords() {
  std::array<std::string_view, symWrite - symVar + 1> all{};
  for (int k = symVar; k <= symWrite; ++k)
    all[static_cast<std::size_t>(k - symVar)] = Spelling(static_cast<TSymbol>(k));
  return all;
}

// Whether `word` is likely a slip for `candidate`: one edit apart, the same
// first letter (a slip seldom starts a word wrong, and `AND` is no `END`),
// and long enough that one edit still leaves most of it (`ID` is no `IF`).
bool LikelySlip(std::string_view word, std::string_view candidate) {
  return word.size() >= 3 && !candidate.empty() && SameLetter(word[0], candidate[0]) &&
         OneEditApart(word, candidate);
}

// The one candidate that `word` is likely a slip for; none when there is no
// such candidate or more than one.
template <typename Range>
std::optional<std::string> OnlySlip(std::string_view word, const Range& candidates) {
  std::optional<std::string> found;
  for (const auto& c : candidates) {
    if (!LikelySlip(word, c)) continue;
    const std::string upper = UpperCase(c);
    if (found && *found != upper) return std::nullopt;
    found = upper;
  }
  return found;
}

// ---- UTF-8 ------------------------------------------------------------------

struct Character {
  std::uint32_t codePoint = 0;
  std::size_t length = 0;  // 0: the byte starts no UTF-8 character
};

// The UTF-8 character that starts at `at`: well formed, shortest form, no
// surrogate, at most U+10FFFF.
Character DecodeUtf8(std::string_view s, std::size_t at) {
  struct Lead {
    unsigned char mask, bits;
    std::size_t length;
    std::uint32_t min;
  };
  static constexpr Lead kLeads[] = {
      {0x80, 0x00, 1, 0}, {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
  const auto first = static_cast<unsigned char>(s[at]);
  for (const Lead& lead : kLeads) {
    if ((first & lead.mask) != lead.bits) continue;
    if (at + lead.length > s.size()) return {};
    std::uint32_t cp = first & static_cast<unsigned char>(~lead.mask);
    for (std::size_t i = 1; i < lead.length; ++i) {
      const auto next = static_cast<unsigned char>(s[at + i]);
      if ((next & 0xC0) != 0x80) return {};
      cp = (cp << 6) | (next & 0x3F);
    }
    const bool valid = cp >= lead.min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    return valid ? Character{cp, lead.length} : Character{};
  }
  return {};
}

// Characters beyond ASCII that are surely no letter: Latin-1 signs and
// controls, the punctuation of some scripts, the blocks of punctuation,
// symbols, arrows, signs, emoji and private use. Whatever else stands in a
// name is taken for a letter, as a character next to a name most likely is.
bool IsNoLetter(std::uint32_t cp) {
  struct Range {
    std::uint32_t first, last;
  };
  static constexpr Range kNoLetters[] = {
      {0x0080, 0x00A9},   {0x00AB, 0x00B4},   {0x00B6, 0x00B9},   {0x00BB, 0x00BF},
      {0x00D7, 0x00D7},   {0x00F7, 0x00F7},   {0x037E, 0x037E},   {0x0387, 0x0387},
      {0x055A, 0x055F},   {0x0589, 0x058A},   {0x05BE, 0x05BE},   {0x05C0, 0x05C0},
      {0x05C3, 0x05C3},   {0x05F3, 0x05F4},   {0x0600, 0x060F},   {0x061B, 0x061F},
      {0x066A, 0x066D},   {0x06D4, 0x06D4},   {0x0964, 0x0965},   {0x0E3F, 0x0E3F},
      {0x2000, 0x2BFF},   {0x2E00, 0x2E7F},   {0x3000, 0x3004},   {0x3008, 0x3020},
      {0x3030, 0x3030},   {0xE000, 0xF8FF},   {0xFE00, 0xFE0F},   {0xFE10, 0xFE6F},
      {0xFEFF, 0xFEFF},   {0xFF01, 0xFF0F},   {0xFF1A, 0xFF20},   {0xFF3B, 0xFF40},
      {0xFF5B, 0xFF65},   {0xFFE0, 0xFFFF},   {0x1F000, 0x1FAFF}, {0xE0000, 0x10FFFF}};
  return std::any_of(std::begin(kNoLetters), std::end(kNoLetters),
                     [&](Range r) { return cp >= r.first && cp <= r.last; });
}

// Characters that look like nothing, or like a blank, when printed.
std::optional<std::string_view> InvisibleName(std::uint32_t cp) {
  struct Named {
    std::uint32_t cp;
    std::string_view name;
  };
  static constexpr Named kNames[] = {
      {0x00A0, "a no-break space"},      {0x00AD, "a soft hyphen"},
      {0x200B, "a zero-width space"},    {0x200C, "a zero-width non-joiner"},
      {0x200D, "a zero-width joiner"},   {0x2028, "a line separator"},
      {0x2029, "a paragraph separator"}, {0x2060, "a word joiner"},
      {0xFEFF, "a byte order mark"}};
  for (const Named& n : kNames)
    if (n.cp == cp) return n.name;
  return std::nullopt;
}

bool IsQuote(std::uint32_t cp) {
  static constexpr std::uint32_t kQuotes[] = {'"', '\'', 0x2018, 0x2019, 0x201C, 0x201D};
  return std::find(std::begin(kQuotes), std::end(kQuotes), cp) != std::end(kQuotes);
}

// The parts one after the other. (Built by appending: GCC 12 warns
// wrongly on chains of string additions.)
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) out += p;
  return out;
}

std::string CodePointText(std::uint32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

std::string ByteText(unsigned char b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(b));
  return buffer;
}

// ---- The finding at hand ----------------------------------------------------

// An "Error 1" message taken apart: what was expected and what was found,
// as the message names them.
struct Expectation {
  std::string_view expected, found;
};

std::optional<Expectation> ParseExpectation(std::string_view message) {
  constexpr std::string_view prefix = "Error 1: Parser: ", middle = " expected, ",
                             suffix = " found instead";
  if (!message.starts_with(prefix) || !message.ends_with(suffix)) return std::nullopt;
  message.remove_prefix(prefix.size());
  message.remove_suffix(suffix.size());
  const std::size_t split = message.find(middle);
  if (split == npos) return std::nullopt;
  return Expectation{message.substr(0, split), message.substr(split + middle.size())};
}

constexpr std::string_view kFactorStart = "Identifier, Integer, (";

// What every rule reads: the text, the finding, what the parser saw, and the
// finding's token as offsets into the text.
struct Scene {
  const Text& text;
  Tokens& tokens;  // shared by the findings of the check
  const Finding& finding;
  const HintContext& context;
  Expectation expectation;  // for an "Error 1"; empty otherwise
  Token token;              // the token at fault

  std::string_view TokenText() const {
    return text.bytes.substr(token.begin, token.end - token.begin);
  }
  bool Expects(std::string_view expected, std::string_view found) const {
    return expectation.expected == expected && expectation.found == found;
  }
};

using Hints = std::vector<Hint>;

// Whether ":=" or "=" follows the token at fault: a name there is assigned
// to (or meant to be), so it is no keyword and no call.
bool AssignedTo(const Scene& s) {
  const auto after = NextToken(s.text.bytes, s.token.end);
  return after && (Is(s.text.bytes, *after, ":=") || Is(s.text.bytes, *after, "="));
}

// ---- Rules ------------------------------------------------------------------
// Each rule returns whether it applies; the first rule of a code that
// applies gives the finding's hints.

bool CommentNeverClosed(const Scene& s, Hints& hints) {
  if (s.expectation.found != "!none!") return false;
  const auto open = UnclosedComment(s.text.bytes);
  if (!open) return false;
  hints.push_back(
      {"this comment is never closed, so it takes the rest of the file; '*)' ends a comment",
       s.text.SpanOf(*open, *open + 2)});
  return true;
}

bool EqualsForAssignment(const Scene& s, Hints& hints) {
  if (!s.Expects(":=", "=")) return false;
  hints.push_back({"an assignment is written ':='; '=' compares two values in a condition",
                   {},
                   Fix{*s.finding.span, ":="}});
  return true;
}

bool AnglesForNotEqual(const Scene& s, Hints& hints) {
  const bool angle = s.Expects(kFactorStart, ">") || s.Expects(kFactorStart, ">=");
  if (!angle || s.token.begin == 0 || s.text.Byte(s.token.begin - 1) != '<') return false;
  hints.push_back({"not-equal is written '#'; '<>' is read as '<' followed by '>'",
                   s.text.SpanOf(s.token.begin - 1, s.token.begin + 1)});
  return true;
}

bool IsSign(std::string_view found) { return found == "+" || found == "-"; }

bool SignAfterOperator(const Scene& s, Hints& hints) {
  if (s.expectation.expected != kFactorStart || !IsSign(s.expectation.found)) return false;
  const auto before = s.tokens.EndingBefore(s.token.begin);
  const bool afterOperator = before && before->end - before->begin == 1 &&
                             std::string_view("+-*/").find(s.text.bytes[before->begin]) != npos;
  if (!afterOperator) return false;
  hints.push_back(
      {"a sign may stand only before the first term of an expression; put a signed "
       "term in parentheses, as in a * (-b)",
       {}});
  return true;
}

bool SignedConstant(const Scene& s, Hints& hints) {
  if (s.expectation.expected != "Integer" || !IsSign(s.expectation.found)) return false;
  hints.push_back({"a constant's value is a number without a sign, as in CONST c = 1", {}});
  return true;
}

bool ElseWithoutEnd(const Scene& s, Hints& hints) {
  const bool isElse = s.Expects("END", "ELSE");
  if (!isElse && !s.Expects("END", "ELSEIF")) return false;
  // Only a THEN branch left open is at fault; an ELSE inside a WHILE or a
  // block, after a ";" or after an ELSE branch is another fault.
  if (s.tokens.WalkTo(s.token.begin).outline.Innermost() != Open::ThenBranch) return false;
  hints.push_back(
      {isElse ? "every branch of an IF ends in its own END: IF a = 1 THEN ... END ELSE ... END"
              : "every branch of an IF ends in its own END: IF a = 1 THEN ... END "
                "ELSEIF a = 2 THEN ... END",
       {}});
  return true;
}

// How surely a name token declares its name, judged by its neighbours and
// the section it stands in (the last VAR, CONST, PROCEDURE or BEGIN before
// it). It surely does after VAR, CONST or PROCEDURE, after the "," of a list
// of variables, and after a ";" when a "," follows in a VAR section (a list
// of variables) or an "=" in a CONST section (a constant); in statements the
// same "; NAME =" is a comparison written for an assignment. After a ";"
// and before another it may (a variable, or a call statement, which calls a
// name that PROCEDURE declares anyway).
enum class Declares : std::uint8_t { No, Maybe, Surely };

Declares DeclaresBetween(std::string_view bytes, const Token* before, const Token* after,
                         Word section) {
  static constexpr std::string_view kSurelyAfter[] = {"VAR", "CONST", "PROCEDURE"};
  const auto is = [&](const Token* u, std::string_view text) {
    return u && Is(bytes, *u, text);
  };
  if (std::any_of(std::begin(kSurelyAfter), std::end(kSurelyAfter),
                  [&](std::string_view k) { return is(before, k); }))
    return Declares::Surely;
  if (is(before, ",")) return section == Word::Var ? Declares::Surely : Declares::No;
  if (!is(before, ";")) return Declares::No;
  if ((is(after, ",") && section == Word::Var) || (is(after, "=") && section == Word::Const))
    return Declares::Surely;
  return is(after, ";") ? Declares::Maybe : Declares::No;
}

// Whether `word` opens the section the tokens after it stand in.
bool OpensSection(Word word) {
  static constexpr Word kSections[] = {Word::Var, Word::Const, Word::Procedure, Word::Begin};
  return std::find(std::begin(kSections), std::end(kSections), word) != std::end(kSections);
}

// A declaration of a name found in the text, and where it stands from a use
// of that name.
struct Declaration {
  enum Where : std::uint8_t {
    InSight,  // in the module or a procedure that is open at the use
    Hidden,   // in a procedure that is not
    Outside,  // after the END of the module's body, or before its heading
  };
  Token token;
  Where where;
};

// Whether the name of `at` is written in the text from `from` on, but not
// at `at`, as a token or inside one, letter case aside. Horspool's search,
// which skips ahead by up to the name's length.
bool WrittenFrom(std::string_view bytes, std::size_t from, Token at) {
  const std::string_view name = NameText(bytes, at);
  const std::size_t n = name.size();
  if (n == 0) return true;
  // How far the name may move on when the byte under its last character is
  // `c`: to the last place of `c` in the name before its end.
  std::array<std::size_t, 256> skip;
  skip.fill(n);
  for (std::size_t i = 0; i + 1 < n; ++i) skip[static_cast<unsigned char>(Upper(name[i]))] = n - 1 - i;
  for (std::size_t pos = from; pos + n <= bytes.size();
       pos += skip[static_cast<unsigned char>(Upper(bytes[pos + n - 1]))])
    if (pos != at.begin && EqualFolded(bytes.substr(pos, n), name)) return true;
  return false;
}

// Whether a token other than `at` may have the name of `at`: one of the
// tokens up to `at` has it, or the text after them holds it. The rules read
// the tokens before a name at fault anyway; for the usual unknown name, one
// written once, this spares reading and walking through those after it.
bool NamedElsewhere(const Scene& s, Token at) {
  const std::string_view bytes = s.text.bytes;
  const std::span<const Token> read = s.tokens.Before(at.end);
  return std::any_of(read.begin(), read.end(),
                     [&](Token t) { return t.begin != at.begin && SameName(bytes, t, at); }) ||
         WrittenFrom(bytes, read.empty() ? 0 : read.back().end, at);
}

// The tokens other than `at` that declare the name of `at`, at least as
// surely as `least`, in the order of the text.
std::vector<Declaration> DeclarationsElsewhere(const Scene& s, Token at, Declares least) {
  const std::string_view bytes = s.text.bytes;
  if (!NamedElsewhere(s, at)) return {};
  struct Found {
    Token token;
    int unit;  // -1: outside the module
  };
  std::vector<Found> found;
  std::vector<int> openAtUse;
  Walk walk(bytes);
  Word section = Word::None;
  const std::span<const Token> all = s.tokens.All();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Token t = all[i];
    const Word word = walk.Take(t);
    if (t.begin == at.begin)
      for (const Unit& u : walk.units) openAtUse.push_back(u.id);
    if (OpensSection(word)) section = word;
    if (t.begin == at.begin || !SameName(bytes, t, at) || !IsNameStart(s.text.Byte(t.begin)))
      continue;
    const Token* before = i > 0 ? &all[i - 1] : nullptr;
    const Token* after = i + 1 < all.size() ? &all[i + 1] : nullptr;
    if (DeclaresBetween(bytes, before, after, section) < least) continue;
    const Unit* unit = walk.moduleEnded ? nullptr : walk.DeclaringUnit(before);
    found.push_back({t, unit ? unit->id : -1});
  }
  std::vector<Declaration> declarations;
  for (const Found& f : found) {
    const bool open = std::find(openAtUse.begin(), openAtUse.end(), f.unit) != openAtUse.end();
    declarations.push_back({f.token, f.unit < 0 ? Declaration::Outside
                                     : open     ? Declaration::InSight
                                                : Declaration::Hidden});
  }
  return declarations;
}

// Whether the name of token `at` may be declared elsewhere in the text: then
// it is more likely a name meant as written (one that this use cannot see,
// say, declared later or in another procedure) than a slip.
bool DeclaredElsewhere(const Scene& s, Token at) {
  return !DeclarationsElsewhere(s, at, Declares::Maybe).empty();
}

// The keywords that may stand where an "Error 1" expected one: those it
// names, and the declaration keywords where BEGIN ends the declarations.
std::vector<std::string_view> KeywordsExpected(std::string_view expected) {
  std::vector<std::string_view> words;
  for (const std::string_view k : Keywords())
    if (expected == k) words.push_back(k);
  if (expected == "BEGIN")
    words.insert(words.end(), {Spelling(symVar), Spelling(symConst), Spelling(symProcedure)});
  return words;
}

bool MisspeltKeyword(const Scene& s, Hints& hints) {
  if (s.expectation.found != "Identifier" || AssignedTo(s) || DeclaredElsewhere(s, s.token))
    return false;
  std::vector<std::string_view> words = KeywordsExpected(s.expectation.expected);
  // Right after the END of a THEN branch the IF may go on.
  if (s.expectation.expected == "END" &&
      s.tokens.WalkTo(s.token.begin).outline.closedBefore == Open::ThenBranch)
    words.insert(words.end(), {Spelling(symElseIf), Spelling(symElse)});
  const auto keyword = OnlySlip(s.TokenText(), words);
  if (!keyword) return false;
  hints.push_back({Join({"did you mean '", *keyword, "'?"}), {}});
  return true;
}

// A keyword written wrong where a VAR or CONST section may go on is taken
// for the next name declared in it; the parser stumbles only on the token
// after it, where it wanted the ";" of a variable or the "=" of a constant.
bool KeywordTakenForName(const Scene& s, Hints& hints) {
  if (s.expectation.expected != ";" && s.expectation.expected != "=") return false;
  const std::string_view bytes = s.text.bytes;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!name || !IsNameStart(s.text.Byte(name->begin))) return false;
  const auto before = s.tokens.EndingBefore(name->begin);
  if (!before || !Is(bytes, *before, ";")) return false;
  if (DeclaredElsewhere(s, *name)) return false;
  const std::string_view word = bytes.substr(name->begin, name->end - name->begin);
  const auto keyword = OnlySlip(word, KeywordsExpected("BEGIN"));
  if (!keyword) return false;
  hints.push_back({Join({"'", UpperCase(word), "' was taken for a declared name; did you mean '",
                         *keyword, "'?"}),
                   s.text.SpanOf(name->begin, name->end)});
  return true;
}

// What may follow the point where the parser wanted END or ";": a statement
// after the ";" of a statement sequence; after any other ";", a name of the
// same section, a declaration keyword or BEGIN.
bool FollowsSemicolon(const Expectation& e) {
  static constexpr std::string_view kAfterStatementEnd[] = {"Identifier", "BEGIN", "IF", "WHILE",
                                                            "WRITE"};
  static constexpr std::string_view kAfterDeclarationEnd[] = {"Identifier", "VAR", "CONST",
                                                              "PROCEDURE", "BEGIN"};
  const auto among = [&](const auto& kinds) {
    return std::find(std::begin(kinds), std::end(kinds), e.found) != std::end(kinds);
  };
  if (e.expected == "END") return among(kAfterStatementEnd);
  return e.expected == ";" && among(kAfterDeclarationEnd);
}

// Whether the token at fault and the two after it have the shape of a
// closing "END name;": a name, a name and ";". Then it is most likely that
// END written wrong, not a statement after a missing ";".
bool ClosingNameShape(const Scene& s) {
  const std::string_view bytes = s.text.bytes;
  const auto name = NextToken(bytes, s.token.end);
  if (!name || !IsNameStart(s.text.Byte(name->begin))) return false;
  const auto semicolon = NextToken(bytes, name->end);
  return semicolon && Is(bytes, *semicolon, ";");
}

// Whether a statement may start at the token at fault, where END was
// wanted: only in the body of the module or a procedure. After the
// statements of an IF, a WHILE or a block, a missing END is as likely as a
// missing ";". A BEGIN starts a block statement only in the module's body;
// after a procedure's statements it is as likely the module's BEGIN after
// the procedure's missing END. The module's name, which no statement can
// hold, and the name of the procedure at hand before a ";" (a call of
// itself, or the closing name) more likely follow a missing END.
bool StatementMayFollow(const Scene& s) {
  const std::string_view bytes = s.text.bytes;
  const Walk walk = s.tokens.WalkTo(s.token.begin);
  const Open innermost = walk.outline.Innermost();
  if (innermost != Open::ModuleBody && innermost != Open::ProcedureBody) return false;
  if (s.expectation.found == "BEGIN") return innermost == Open::ModuleBody;
  if (s.expectation.found != "Identifier" || walk.units.empty()) return true;
  const auto names = [&](const Unit& u) {
    return u.name && SameName(bytes, *u.name, s.token);
  };
  const auto after = NextToken(bytes, s.token.end);
  const bool closingName = after && Is(bytes, *after, ";") && names(walk.units.back());
  return !closingName && !names(walk.units.front());
}

// The parser wanted END or ";" and found what may follow a ";", on a later
// line than the token before it: that line most likely lacks its ";".
bool SemicolonMissing(const Scene& s, Hints& hints) {
  if (!FollowsSemicolon(s.expectation)) return false;
  if (s.expectation.found == "Identifier" && !AssignedTo(s)) {
    // A name that is a slip for a keyword is more likely that keyword.
    if (OnlySlip(s.TokenText(), Keywords()) || ClosingNameShape(s)) return false;
  }
  if (s.expectation.expected == "END" && !StatementMayFollow(s)) return false;
  const auto before = s.tokens.EndingBefore(s.token.begin);
  if (!before) return false;
  const Position end = s.text.At(before->end);
  if (end.line >= s.text.At(s.token.begin).line) return false;
  hints.push_back(
      {Join({"a ';' is probably missing at the end of line ", std::to_string(end.line)}),
       Span{end, end}});
  return true;
}

bool ModuleNameUsed(const Scene& s, Hints& hints) {
  const auto heading = ModuleNameToken(s.text.bytes);
  if (!heading || NameKey(s.text.bytes, *heading) != s.finding.name) return false;
  hints.push_back({Join({"'", s.finding.name,
                         "' is the module's own name, which declares nothing: it cannot be used "
                         "in statements or expressions"}),
                   s.text.SpanOf(heading->begin, heading->end)});
  return true;
}

// An unknown name that the text declares where this use cannot see it: only
// later in the module or a procedure around the use, or inside another
// procedure. Declarations on both sides of the use, or some later in sight
// and some hidden, leave it unclear which was meant; a declaration after the
// module's END declares nothing.
bool DeclaredOutOfSight(const Scene& s, Hints& hints) {
  std::vector<Declaration> found = DeclarationsElsewhere(s, s.token, Declares::Surely);
  std::erase_if(found, [](const Declaration& d) { return d.where == Declaration::Outside; });
  if (found.empty()) return false;
  const auto isLater = [&](const Declaration& d) { return d.token.begin > s.token.begin; };
  const bool later = isLater(found.front());
  const Declaration::Where where = found.front().where;
  const bool oneKind = std::all_of(found.begin(), found.end(), [&](const Declaration& d) {
    return isLater(d) == later && d.where == where;
  });
  // One in sight before the use would have been found: the text is not
  // what it seems to be here.
  if (!oneKind || (!later && where == Declaration::InSight)) return false;
  const Token d = later ? found.front().token : found.back().token;
  const std::string line = std::to_string(s.text.At(d.begin).line);
  hints.push_back({where == Declaration::InSight
                       ? Join({"'", s.finding.name, "' is declared only later, on line ", line,
                               ": a name can be used only after its declaration"})
                       : Join({"'", s.finding.name, "' is declared on line ", line,
                               " inside a procedure, and is not visible here"}),
                   s.text.SpanOf(d.begin, d.end)});
  return true;
}

// Where an unknown name stands, which decides what it may be a slip for.
enum class Place : std::uint8_t {
  Target,      // starts a statement, before ":=" or "=": a variable
  Call,        // a statement of its own: a procedure, or a keyword
  Statement,   // starts a statement, before anything else: a keyword
  Expression,  // a constant or a variable
};

Place PlaceOf(const Scene& s) {
  static constexpr std::string_view kBeforeStatement[] = {";", "BEGIN", "THEN", "DO", "ELSE"};
  static constexpr std::string_view kAfterCall[] = {";", "END", "ELSE", "ELSEIF"};
  const std::string_view bytes = s.text.bytes;
  const auto is = [&](const std::optional<Token>& t, const auto& words) {
    return t && std::any_of(std::begin(words), std::end(words),
                            [&](std::string_view w) { return Is(bytes, *t, w); });
  };
  if (!is(s.tokens.EndingBefore(s.token.begin), kBeforeStatement)) return Place::Expression;
  if (AssignedTo(s)) return Place::Target;
  const auto after = NextToken(bytes, s.token.end);
  return !after || is(after, kAfterCall) ? Place::Call : Place::Statement;
}

// The keywords that may start a statement, or end the statement sequence.
constexpr std::string_view kStatementKeywords[] = {"BEGIN", "IF", "WHILE", "WRITE", "END"};

// The names that may stand at `place`: the visible names of the kinds that
// fit there, and at a statement's start the keywords that may stand there.
std::vector<std::string_view> CandidatesAt(Place place, const HintContext& context) {
  using Kind = HintContext::Name::Kind;
  const auto fits = [place](Kind kind) {
    switch (place) {
      case Place::Target: return kind == Kind::Variable;
      case Place::Call: return kind == Kind::Procedure;
      case Place::Statement: return false;
      case Place::Expression: return kind != Kind::Procedure;
    }
    return false;
  };
  std::vector<std::string_view> candidates;
  for (const HintContext::Name& n : context.visibleNames)
    if (fits(n.kind)) candidates.push_back(n.name);
  if (place == Place::Call || place == Place::Statement)
    candidates.insert(candidates.end(), std::begin(kStatementKeywords),
                      std::end(kStatementKeywords));
  return candidates;
}

bool NameMisspelt(const Scene& s, Hints& hints) {
  const auto name = OnlySlip(s.finding.name, CandidatesAt(PlaceOf(s), s.context));
  if (!name || DeclaredElsewhere(s, s.token)) return false;
  hints.push_back({Join({"did you mean '", *name, "'?"}), {}});
  return true;
}

bool ProcedureAsValue(const Scene& s, Hints& hints) {
  hints.push_back({Join({"'", s.finding.name,
                         "' is a procedure: it is called as a statement of its own, and only "
                         "constants and variables can stand in an expression"}),
                   {}});
  return true;
}

// A statement that starts with a constant's name: assigned to, or standing
// alone as a call. Followed by anything else, what was meant is unclear.
bool ConstantAssigned(const Scene& s, Hints& hints) {
  if (AssignedTo(s)) {
    hints.push_back({Join({"'", s.finding.name,
                           "' is a constant: its value is fixed where it is declared, and only a "
                           "variable can be assigned"}),
                     {}});
    return true;
  }
  if (PlaceOf(s) != Place::Call) return false;
  hints.push_back({Join({"'", s.finding.name,
                         "' is a constant; only a procedure's name can stand alone as a "
                         "statement"}),
                   {}});
  return true;
}

bool ByteOrderMark(const Scene& s, Hints& hints) {
  if (s.token.begin != 0 || !s.text.bytes.starts_with("\xEF\xBB\xBF")) return false;
  hints.push_back(
      {"the file starts with a byte order mark (U+FEFF), an invisible character; "
       "save the file as UTF-8 without a byte order mark",
       {}});
  return true;
}

constexpr std::string_view kNameCharacters =
    "names use only the letters A to Z, the digits 0 to 9 and '_'";

// An apostrophe right after a name and before a blank or ":=", as in
// "a' := 1": a prime on the name.
bool IsPrime(const Scene& s, Character c) {
  if (c.codePoint != '\'' && c.codePoint != 0x2019) return false;
  const std::string_view bytes = s.text.bytes;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!name || name->end != s.token.begin || !IsNameStart(s.text.Byte(name->begin))) return false;
  const std::size_t next = s.token.begin + c.length;
  return next >= bytes.size() || IsBlank(s.text.Byte(next)) || bytes.compare(next, 2, ":=") == 0;
}

bool QuoteCharacter(const Scene& s, Hints& hints) {
  const Character c = DecodeUtf8(s.text.bytes, s.token.begin);
  if (c.length == 0 || !IsQuote(c.codePoint)) return false;
  if (c.codePoint >= 0x80)
    hints.push_back({Join({"this is the character '", s.text.bytes.substr(s.token.begin, c.length),
                           "' (", CodePointText(c.codePoint), ")"}),
                     {}});
  if (IsPrime(s, c))
    hints.push_back({Join({"a name takes no prime ('); ", kNameCharacters}), {}});
  // A quote straight after a letter or digit closes or marks a word more
  // likely than it opens a string.
  else if (s.token.begin == 0 || !IsNameChar(s.text.Byte(s.token.begin - 1)))
    hints.push_back({"the language has no strings: WRITE writes the value of an expression", {}});
  return true;
}

bool BangForNotEqual(const Scene& s, Hints& hints) {
  if (s.text.Byte(s.token.begin) != '!' || s.text.Byte(s.token.begin + 1) != '=') return false;
  hints.push_back({"not-equal is written '#'", {}});
  return true;
}

// Whether the character `c` at fault, one that may be a letter, stands in a
// name: straight before or after a letter, digit or "_", or right after a
// word that only a name may follow.
bool StandsInName(const Scene& s, Character c) {
  static constexpr std::string_view kBeforeName[] = {"MODULE", "VAR", "CONST", "PROCEDURE", ","};
  if (IsNoLetter(c.codePoint) || InvisibleName(c.codePoint)) return false;
  const std::size_t at = s.token.begin;
  if ((at > 0 && IsNameChar(s.text.Byte(at - 1))) || IsNameChar(s.text.Byte(at + c.length)))
    return true;
  const auto before = s.tokens.EndingBefore(at);
  return before && std::any_of(std::begin(kBeforeName), std::end(kBeforeName),
                               [&](std::string_view w) { return Is(s.text.bytes, *before, w); });
}

// A byte that starts a character beyond ASCII, or a control byte: the
// console shows it raw, often as nothing at all.
bool CharacterShown(const Scene& s, Hints& hints) {
  const unsigned char byte = s.text.Byte(s.token.begin);
  if (byte < 0x80) {
    if (byte != 0x7F) return false;
    hints.push_back({"this is the byte 0x7F, a control character", {}});
    return true;
  }
  const Character c = DecodeUtf8(s.text.bytes, s.token.begin);
  if (c.length == 0) {
    hints.push_back(
        {Join({"this is the byte ", ByteText(byte), ", which starts no UTF-8 character"}), {}});
    return true;
  }
  const std::string code = CodePointText(c.codePoint);
  if (const auto name = InvisibleName(c.codePoint))
    hints.push_back({Join({"this is ", *name, " (", code, "), an invisible character"}), {}});
  else if (c.codePoint < 0xA0)
    hints.push_back({Join({"this is the control character ", code}), {}});
  else
    hints.push_back({Join({"this is the character '", s.text.bytes.substr(s.token.begin, c.length),
                           "' (", code, ")"}),
                     {}});
  if (StandsInName(s, c)) hints.push_back({std::string(kNameCharacters), {}});
  return true;
}

bool LiteralTooLarge(const Scene& s, Hints& hints) {
  const std::string_view literal = s.TokenText();
  if (literal.empty()) return false;
  const Span at = s.text.SpanOf(s.token.begin, s.token.end);
  if (literal == "$")
    hints.push_back(
        {"'$' starts a hexadecimal literal and needs at least one digit 0-9 or A-F after it", at});
  else
    hints.push_back(
        {"a decimal literal may be at most 2147483647, a hexadecimal one at most $FFFFFFFF", at});
  return true;
}

bool ModuleEndName(const Scene& s, Hints& hints) {
  const auto heading = ModuleNameToken(s.text.bytes);
  if (!heading) return false;
  hints.push_back({Join({"the module is named '", NameKey(s.text.bytes, *heading),
                         "' in its heading, and the name after its END should be the same"}),
                   s.text.SpanOf(heading->begin, heading->end)});
  return true;
}

bool CodeAfterEnd(const Scene&, Hints& hints) {
  hints.push_back(
      {"the module ends at the ';' after its closing name; what follows is not checked", {}});
  return true;
}

using Rule = bool (*)(const Scene&, Hints&);

struct RulesOf {
  std::string_view code;
  std::vector<Rule> rules;  // tried in order; the first that applies wins
};

const std::vector<RulesOf>& RuleTable() {
  static const std::vector<RulesOf> table = {
      {"E0", {ByteOrderMark, QuoteCharacter, BangForNotEqual, CharacterShown}},
      {"E1",
       {CommentNeverClosed, EqualsForAssignment, AnglesForNotEqual, SignAfterOperator,
        SignedConstant, ElseWithoutEnd, MisspeltKeyword, KeywordTakenForName, SemicolonMissing}},
      {"E4", {ModuleNameUsed, DeclaredOutOfSight, NameMisspelt}},
      {"E5", {ProcedureAsValue}},
      {"E8", {ConstantAssigned}},
      {"F2", {LiteralTooLarge}},
      {"W1", {ModuleEndName}},
      {"W2", {CodeAfterEnd}},
  };
  return table;
}

void HintFinding(const Text& text, Tokens& tokens, const HintContext& context,
                 Finding& finding) {
  const auto entry = std::find_if(RuleTable().begin(), RuleTable().end(),
                                  [&](const RulesOf& r) { return r.code == finding.code; });
  if (entry == RuleTable().end()) return;
  if (!finding.span) return;  // every rule reads the token at fault
  const Token token{text.Offset(finding.span->start), text.Offset(finding.span->end)};
  const Scene scene{text, tokens, finding, context,
                    ParseExpectation(finding.message).value_or(Expectation{}), token};
  for (const Rule rule : entry->rules)
    if (rule(scene, finding.hints)) return;
}

}  // namespace

bool OneEditApart(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > 1) return false;
  std::size_t i = 0;
  while (i < b.size() && SameLetter(a[i], b[i])) ++i;
  if (i == b.size()) return a.size() != b.size();          // equal unless one is longer
  const std::size_t skipB = a.size() == b.size() ? 1 : 0;  // replace, or delete from a
  return EqualFolded(a.substr(i + 1), b.substr(i + skipB));
}

void AddHints(CheckResult& result, std::string_view source, const HintContext& context) {
  if (result.findings.empty()) return;
  const Text text(source);
  Tokens tokens(source);
  // The first error and the warnings before it: the parser's facts are those
  // of the first error, and later ones come after recovery.
  for (Finding& finding : result.findings) {
    HintFinding(text, tokens, context, finding);
    if (finding.severity == Severity::Error) break;
  }
}
