#include "diagnostics.h"

std::int32_t LineNr = 0;

namespace {
CheckResult* Result = nullptr;
PlaceOfToken Place = nullptr;

Finding AtCurrentToken(const TMessage& m, Severity severity, std::string text) {
  Finding f;
  f.severity = severity;
  f.code = m.code;
  f.message = std::move(text);
  f.consolePrefix = m.consolePrefix;
  f.consoleLine = LineNr;
  f.span = Place();
  return f;
}
}  // namespace

void InitDiagnostics(CheckResult& result, PlaceOfToken place) {
  Result = &result;
  Place = place;
  LineNr = 0;
}

void Warn(const TMessage& m) {
  Result->findings.push_back(AtCurrentToken(m, Severity::Warning, std::string(m.text)));
}

void EndWithDiagnostic(Finding finding) {
  Result->findings.push_back(std::move(finding));
  Result->outcome = Outcome::Diagnostic;
  throw RunEnded{};
}

void ReportError(const TMessage& m, std::initializer_list<std::string_view> args,
                 std::string_view name) {
  Finding f = AtCurrentToken(m, Severity::Error, Format(m.text, args));
  f.name = name;
  EndWithDiagnostic(std::move(f));
}

void ReportExpected(std::initializer_list<TSymbol> expected, TSymbol found) {
  std::string list;
  for (const TSymbol kind : expected) {
    if (!list.empty()) list += ", ";
    list += SymbolName(kind);
  }
  ReportError(ErrExpected, {list, SymbolName(found)});
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  const std::string_view* arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                             (pattern[i + 1] == 's' || pattern[i + 1] == 'd' ||
                              pattern[i + 1] == 'p');
    if (placeholder && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}
