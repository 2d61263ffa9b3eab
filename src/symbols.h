// The token vocabulary: the 33 token kinds, their spellings in source text
// and the names by which diagnostics refer to them, in one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Token kinds. The codes are fixed and their order matters: the parser tests
// the additive operators, the multiplicative operators, the relations and the
// declaration keywords as ranges of consecutive codes.
enum TSymbol : std::uint8_t {
  symUnknown,    // 0: operator characters that form no spelling (a lone ':')
  symIdent,      // 1
  symNumber,     // 2
  symPlus,       // 3  additive operators 3..4
  symMinus,      // 4
  symTimes,      // 5  multiplicative operators 5..6
  symSlash,      // 6
  symEql,        // 7  relations 7..12
  symLss,        // 8
  symGtr,        // 9
  symGeq,        // 10
  symLeq,        // 11
  symNeq,        // 12
  symLParen,     // 13
  symRParen,     // 14
  symComma,      // 15
  symPeriod,     // 16
  symSemicolon,  // 17
  symBecomes,    // 18
  symVar,        // 19 declaration keywords 19..21
  symConst,      // 20
  symProcedure,  // 21
  symBegin,      // 22
  symEnd,        // 23
  symIf,         // 24
  symThen,       // 25
  symElseIf,     // 26
  symElse,       // 27
  symWhile,      // 28
  symDo,         // 29
  symModule,     // 30
  symWrite,      // 31
  symNone,       // 32: no token; the kind at end of input
};

// A kind, its source text (empty for the four kinds without a fixed text)
// and its name in the "expected ... found" message (the spelling, but for
// those four).
struct TToken {
  TSymbol kind;
  std::string_view spelling;
  std::string_view name;
};

inline constexpr TToken kTokens[] = {
    {symUnknown, "", "Unknown"},    {symIdent, "", "Identifier"},
    {symNumber, "", "Integer"},     {symPlus, "+", "+"},
    {symMinus, "-", "-"},           {symTimes, "*", "*"},
    {symSlash, "/", "/"},           {symEql, "=", "="},
    {symLss, "<", "<"},             {symGtr, ">", ">"},
    {symGeq, ">=", ">="},           {symLeq, "<=", "<="},
    {symNeq, "#", "#"},             {symLParen, "(", "("},
    {symRParen, ")", ")"},          {symComma, ",", ","},
    {symPeriod, ".", "."},          {symSemicolon, ";", ";"},
    {symBecomes, ":=", ":="},       {symVar, "VAR", "VAR"},
    {symConst, "CONST", "CONST"},   {symProcedure, "PROCEDURE", "PROCEDURE"},
    {symBegin, "BEGIN", "BEGIN"},   {symEnd, "END", "END"},
    {symIf, "IF", "IF"},            {symThen, "THEN", "THEN"},
    {symElseIf, "ELSEIF", "ELSEIF"}, {symElse, "ELSE", "ELSE"},
    {symWhile, "WHILE", "WHILE"},   {symDo, "DO", "DO"},
    {symModule, "MODULE", "MODULE"}, {symWrite, "WRITE", "WRITE"},
    {symNone, "", "!none!"},
};

inline constexpr int kSymbolCount = static_cast<int>(std::size(kTokens));

constexpr bool TokensInKindOrder() {
  for (int k = 0; k < kSymbolCount; ++k)
    if (kTokens[k].kind != k) return false;
  return true;
}
static_assert(TokensInKindOrder(), "kTokens must list the kinds in code order");
static_assert(kSymbolCount == symNone + 1, "every kind has its row");

// A kind's spelling and its display name, looked up by code.
constexpr std::string_view Spelling(TSymbol s) { return kTokens[s].spelling; }
constexpr std::string_view SymbolName(TSymbol s) { return kTokens[s].name; }

// Keywords are the spellings that start with a letter.
constexpr bool IsKeyword(std::string_view spelling) {
  return !spelling.empty() && spelling[0] >= 'A' && spelling[0] <= 'Z';
}

// The keyword that `upper` (a word in upper case) spells; symIdent where it
// spells none.
constexpr TSymbol KeywordOf(std::string_view upper) {
  for (const TToken& t : kTokens)
    if (IsKeyword(t.spelling) && t.spelling == upper) return t.kind;
  return symIdent;
}

// Operators are the other fixed spellings; the characters that start one.
constexpr bool StartsOperator(unsigned char c) {
  for (const TToken& t : kTokens)
    if (!t.spelling.empty() && !IsKeyword(t.spelling) &&
        static_cast<unsigned char>(t.spelling[0]) == c)
      return true;
  return false;
}

// The bytes of names and numbers, as the scanner reads them: letters A to Z
// in either case, digits, and "_" in names; "$" starts a hexadecimal number.
constexpr bool IsLetterByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexByte(unsigned char c) {
  return IsDigitByte(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
constexpr bool IsNameStartByte(unsigned char c) { return IsLetterByte(c) || c == '_'; }
constexpr bool IsNameByte(unsigned char c) { return IsNameStartByte(c) || IsDigitByte(c); }

// A blank: the space and every byte below it separate tokens.
constexpr bool IsBlankByte(unsigned char c) { return c <= ' '; }

// A byte upper case as the checker compares names and keywords: ASCII
// letters only, every other byte as it is.
constexpr unsigned char UpperAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The text of a name token, upper case, with its first sixteen characters
// also as two words: the first character in the lowest byte of `lo`, zeros
// beyond the name. The scanner makes the words as it reads the name, and
// the identifier table keys on them.
struct TName {
  std::string_view text;
  std::uint64_t lo = 0, hi = 0;
};
