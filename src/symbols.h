// The token vocabulary: the 33 token kinds, their spellings in source text
// and the names by which diagnostics refer to them.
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

inline constexpr int kSymbolCount = 33;

// Source text of each kind; empty for the four kinds without a fixed text.
inline constexpr std::string_view Spellings[kSymbolCount] = {
    "",   "",   "",   "+",  "-",  "*",  "/",  "=",  "<",  ">",     ">=",
    "<=", "#",  "(",  ")",  ",",  ".",  ";",  ":=", "VAR", "CONST", "PROCEDURE",
    "BEGIN", "END", "IF", "THEN", "ELSEIF", "ELSE", "WHILE", "DO", "MODULE",
    "WRITE", ""};

// Name of each kind in the "expected ... found" message: the spelling, but for
// the four kinds without one.
extern const std::string_view SymbolNames[kSymbolCount];
