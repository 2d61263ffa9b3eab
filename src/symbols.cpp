#include "symbols.h"

const std::string_view SymbolNames[kSymbolCount] = {
    "Unknown", "Identifier", "Integer", "+",  "-",  "*",  "/",  "=",  "<",
    ">",  ">=", "<=", "#",  "(",  ")",  ",",  ".",  ";",  ":=", "VAR", "CONST",
    "PROCEDURE", "BEGIN", "END", "IF", "THEN", "ELSEIF", "ELSE", "WHILE", "DO",
    "MODULE", "WRITE", "!none!"};
