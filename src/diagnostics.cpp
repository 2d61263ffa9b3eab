#include "diagnostics.h"

#include <string>

#include "platform.h"

std::int32_t LineNr = 0;

void InitDiagnostics() { LineNr = 0; }

void WriteDiagnosticLine(std::string_view message) {
  std::string line = std::to_string(LineNr);
  line += ": ";
  line += message;
  WriteLine(line);
}

void ReportError(std::string_view message) {
  WriteDiagnosticLine(message);
  WaitForEnter();
  throw RunEnded{};
}

void ReportExpected(std::initializer_list<TSymbol> expected, TSymbol found) {
  std::string list;
  for (const TSymbol kind : expected) {
    if (!list.empty()) list += ", ";
    list += SymbolNames[kind];
  }
  ReportError(Format(ErrExpected, {list, SymbolNames[found]}));
}
