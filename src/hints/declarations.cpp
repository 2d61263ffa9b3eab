#include "hints/declarations.h"

#include <algorithm>
#include <array>
#include <span>

namespace hinting {

static Declares DeclaresBetween(const ScannedToken* before, const ScannedToken* after, TSymbol section) {
  static constexpr TSymbol kSurelyAfter[] = {symVar, symConst, symProcedure};
  const auto is = [&](const ScannedToken* u, TSymbol k) { return u && u->kind == k; };
  if (std::any_of(std::begin(kSurelyAfter), std::end(kSurelyAfter),
                  [&](TSymbol k) { return is(before, k); }))
    return Declares::Surely;
  if (is(before, symComma)) return section == symVar ? Declares::Surely : Declares::No;
  if (!is(before, symSemicolon)) return Declares::No;
  if ((is(after, symComma) && section == symVar) || (is(after, symEql) && section == symConst))
    return Declares::Surely;
  return is(after, symSemicolon) ? Declares::Maybe : Declares::No;
}

// Whether `word` opens the section the tokens after it stand in. (A test
// of each token of a whole text: a bit of a word, not a search.)
static bool OpensSection(TSymbol word) {
  constexpr std::uint64_t kSections = (std::uint64_t{1} << symVar) | (std::uint64_t{1} << symConst) |
                                      (std::uint64_t{1} << symProcedure) | (std::uint64_t{1} << symBegin);
  static_assert(symNone < 64, "a kind is a bit of a word");
  return (kSections >> word) & 1;
}

// Whether the name written at `pos`, `n` bytes long, may declare it, by the
// bytes around it: what DeclaresBetween takes for a declaration, the least
// surely, must have before it VAR, CONST, PROCEDURE or ",", or ";" with ",",
// "=" or ";" after it. Where a comment may stand between, it may.
static bool MayDeclare(std::string_view bytes, std::size_t pos, std::size_t n) {
  const auto blank = [](char c) { return IsBlank(static_cast<unsigned char>(c)); };
  std::size_t before = pos;
  while (before > 0 && blank(bytes[before - 1])) --before;
  if (before == 0) return false;
  const char c = bytes[before - 1];
  if (c == ',') return true;
  if (c == ')') return before >= 2 && bytes[before - 2] == '*';
  if (c == ';') {
    std::size_t after = pos + n;
    // The rest of a name longer than names are kept.
    while (after < bytes.size() && IsNameChar(static_cast<unsigned char>(bytes[after]))) ++after;
    while (after < bytes.size() && blank(bytes[after])) ++after;
    return after < bytes.size() && (bytes[after] == ',' || bytes[after] == '=' || bytes[after] == ';' ||
                                    bytes[after] == '(');
  }
  if (!IsNameChar(static_cast<unsigned char>(c))) return false;
  std::size_t word = before;
  while (word > 0 && IsNameChar(static_cast<unsigned char>(bytes[word - 1]))) --word;
  const std::string_view w = bytes.substr(word, before - word);
  const auto endsWith = [&](std::string_view keyword) {
    return w.size() >= keyword.size() && EqualFolded(w.substr(w.size() - keyword.size()), keyword);
  };
  return endsWith("VAR") || endsWith("CONST") || endsWith("PROCEDURE");
}

// Whether the name of `at` is written anywhere in the text but at `at`, as
// a word of its own (a token, or one inside a comment), letter case aside,
// where it may declare it. For the usual unknown name, one not declared
// elsewhere, this spares reading and walking all the text's tokens: a
// search of its bytes costs far less. A name of four characters or more is
// searched for by Horspool's search, which moves on by up to its length at
// a time; a shorter one moves too little so, and its first character is
// looked for in either case by memchr instead, many bytes at a time.
//
// Before changing this, run `parser_bench --only per-check` (its 1 MB rows).
static bool MayBeDeclaredElsewhere(std::string_view bytes, ScannedToken at) {
  const std::string_view name = NameText(bytes, at);
  const std::size_t n = name.size();
  if (n == 0) return true;
  // The module's name in its heading declares nothing a use can name.
  const auto module = ModuleNameToken(bytes);
  const std::size_t heading = module ? module->begin : npos;
  // As a word of its own: a token of that name (one longer than names are
  // kept may go on past them).
  const auto writtenAt = [&](std::size_t pos) {
    const bool wordStarts = pos == 0 || !IsNameChar(static_cast<unsigned char>(bytes[pos - 1]));
    const bool wordEnds = n == kMaxIdLength || pos + n >= bytes.size() ||
                          !IsNameChar(static_cast<unsigned char>(bytes[pos + n]));
    return pos != at.begin && pos != heading && wordStarts && wordEnds &&
           EqualFolded(bytes.substr(pos, n), name) && MayDeclare(bytes, pos, n);
  };
  if (n < 4) {
    const char upper = Upper(name[0]);
    const char lower = upper >= 'A' && upper <= 'Z' ? static_cast<char>(upper - 'A' + 'a') : upper;
    // The next place of each, found by a search each: the nearer is tried.
    std::size_t nextUpper = bytes.find(upper), nextLower = lower == upper ? npos : bytes.find(lower);
    while (nextUpper != npos || nextLower != npos) {
      const std::size_t pos = std::min(nextUpper, nextLower);
      if (writtenAt(pos)) return true;
      if (pos == nextUpper) nextUpper = bytes.find(upper, pos + 1);
      else nextLower = bytes.find(lower, pos + 1);
    }
    return false;
  }
  // How far the name may move on when the byte under its last character is
  // `c`: to the last place of `c` (in either case) in the name before its end.
  std::array<std::size_t, 256> folded, skip;
  folded.fill(n);
  for (std::size_t i = 0; i + 1 < n; ++i) folded[static_cast<unsigned char>(Upper(name[i]))] = n - 1 - i;
  for (std::size_t c = 0; c < skip.size(); ++c) skip[c] = folded[UpperAscii(static_cast<unsigned char>(c))];
  const char last = Upper(name[n - 1]);
  for (std::size_t pos = 0; pos + n <= bytes.size();) {
    const char c = bytes[pos + n - 1];
    if (Upper(c) == last && writtenAt(pos)) return true;
    pos += skip[static_cast<unsigned char>(c)];
  }
  return false;
}

// The tokens other than `at` that declare the name of `at`, at least as
// surely as `least`, in the order of the text.
std::vector<WrittenDeclaration> DeclarationsElsewhere(const Scene& s, ScannedToken at, Declares least) {
  const std::string_view bytes = s.text.bytes;
  if (!MayBeDeclaredElsewhere(bytes, at)) return {};
  struct Found {
    ScannedToken token;
    int unit;  // -1: outside the module
    std::optional<ScannedToken> owner;
  };
  std::vector<Found> found;
  std::vector<int> openAtUse;
  Walk walk(bytes);
  TSymbol section = symIdent;  // none yet
  // A name declared in many places has this loop take each token of the
  // text. Before changing it, run `parser_bench --only per-check` (its row
  // of a name that every procedure declares).
  const std::size_t length = NameText(bytes, at).size();
  const std::span<const ScannedToken> all = s.tokens.All();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ScannedToken& t = all[i];
    const TSymbol word = walk.Take(t);
    if (t.begin == at.begin)
      for (const Unit& u : walk.units) openAtUse.push_back(u.id);
    if (OpensSection(word)) section = word;
    if (t.kind != symIdent || std::min(t.end - t.begin, kMaxIdLength) != length || t.begin == at.begin ||
        !SameName(bytes, t, at))
      continue;
    const ScannedToken* before = i > 0 ? &all[i - 1] : nullptr;
    const ScannedToken* after = i + 1 < all.size() ? &all[i + 1] : nullptr;
    if (DeclaresBetween(before, after, section) < least) continue;
    const Unit* unit = walk.moduleEnded ? nullptr : walk.DeclaringUnit(before);
    found.push_back({t, unit ? unit->id : -1, unit && unit->id != 0 ? unit->name : std::nullopt});
  }
  std::vector<WrittenDeclaration> declarations;
  for (const Found& f : found) {
    const bool open = std::find(openAtUse.begin(), openAtUse.end(), f.unit) != openAtUse.end();
    declarations.push_back({f.token,
                            f.unit < 0 ? WrittenDeclaration::Outside
                            : open     ? WrittenDeclaration::InSight
                                       : WrittenDeclaration::Hidden,
                            f.owner});
  }
  return declarations;
}

// Whether the name of token `at` may be declared elsewhere in the text: then
// it is more likely a name meant as written (one that this use cannot see,
// say, declared later or in another procedure) than a slip.
bool DeclaredElsewhere(const Scene& s, ScannedToken at) {
  return !DeclarationsElsewhere(s, at, Declares::Maybe).empty();
}

std::vector<VisibleDeclaration> DeclarationsInSight(const Scene& s, std::string_view name,
                                                    ScannedToken use) {
  const std::string_view bytes = s.text.bytes;
  const std::span<const ScannedToken> read = s.tokens.Before(use.begin);
  const auto named = [&](ScannedToken t) {
    return IsNameStart(s.text.Byte(t.begin)) && EqualFolded(NameText(bytes, t), name);
  };
  if (std::none_of(read.begin(), read.end(), named)) return {};
  struct Found {
    VisibleDeclaration declaration;
    int unit;
  };
  std::vector<Found> found;
  Walk walk(bytes);
  TSymbol section = symIdent;  // none yet
  for (std::size_t i = 0; i < read.size(); ++i) {
    const ScannedToken t = read[i];
    const TSymbol word = walk.Take(t);
    if (OpensSection(word)) section = word;
    if (!named(t)) continue;
    const ScannedToken* before = i > 0 ? &read[i - 1] : nullptr;
    const ScannedToken* after = i + 1 < read.size() ? &read[i + 1] : &use;
    // In statements, "; name;" is a call, no declaration.
    if (section == symBegin || DeclaresBetween(before, after, section) == Declares::No)
      continue;
    const Unit* unit = walk.DeclaringUnit(before);
    if (!unit) continue;
    const bool own = before && before->kind == symProcedure;
    const Declaration::Kind kind = own                  ? Declaration::Procedure
                                   : section == symConst ? Declaration::Const
                                                         : Declaration::Var;
    found.push_back({{t, kind, 0}, unit->id});
  }
  std::vector<VisibleDeclaration> visible;
  for (std::size_t depth = 0; depth < walk.units.size(); ++depth)
    for (auto f = found.rbegin(); f != found.rend(); ++f)
      if (f->unit == walk.units[depth].id) {
        visible.push_back({f->declaration.token, f->declaration.kind, depth});
        break;
      }
  return visible;
}

}  // namespace hinting
