// The JSON form: one object per file on one line (JSON Lines), for scripts
// and tools that would rather not parse text. The manual page documents the
// schema; `kJsonVersion` goes up with every change that breaks a reader.
#include "cli/json_form.h"

#include "cli/forms.h"

namespace {

constexpr int kJsonVersion = 2;

constexpr std::string_view kOutcomeNames[] = {"clean", "diagnostic", "failure"};

using json = JsonObject;

std::string_view Name(const std::string_view* names, auto value) {
  return names[static_cast<std::size_t>(value)];
}

// The four numbers of a place in the source, each null where there is none,
// and the fields `extra` adds to a place.
void PutSpan(json& object, const std::optional<Span>& span, const PlaceFields& extra) {
  object["line"] = span ? json(span->start.line) : json(nullptr);
  object["column"] = span ? json(span->start.column) : json(nullptr);
  object["endLine"] = span ? json(span->end.line) : json(nullptr);
  object["endColumn"] = span ? json(span->end.column) : json(nullptr);
  if (span && extra) extra(object, *span);
}

json HintObject(const Hint& hint, const PlaceFields& extra) {
  json related = nullptr;
  if (hint.related) PutSpan(related, hint.related, extra);
  json fix = nullptr;
  if (hint.fix) {
    PutSpan(fix, hint.fix->span, extra);
    fix["text"] = hint.fix->text;
  }
  return {{"text", hint.text}, {"related", std::move(related)}, {"fix", std::move(fix)}};
}

// `consoleMessage` is the text the console shows for the finding: the
// failure's own for the finding of a failure, else the message itself.
json FindingObject(const Finding& finding, std::string_view consoleMessage,
                   const PlaceFields& extra) {
  json object = {
      {"severity", SeverityName(finding.severity)},
      {"code", finding.code},
      {"message", finding.message},
      {"consoleMessage", consoleMessage},
      {"name", finding.name.empty() ? json(nullptr) : json(finding.name)},
  };
  PutSpan(object, finding.span, extra);
  object["consoleLine"] = finding.consoleLine > 0 ? json(finding.consoleLine) : json(nullptr);
  json hints = json::array();
  for (const Hint& hint : finding.hints) hints.push_back(HintObject(hint, extra));
  object["hints"] = std::move(hints);
  return object;
}

// The failure of a source that could not be checked; null for any other
// outcome (a fault of the program, which the console reports as a failure,
// is a diagnostic here).
json FailureObject(const CheckResult& result) {
  if (result.outcome != Outcome::Failure || !result.failure) return nullptr;
  return {{"kind", FailureJsonName(result.failure->kind)}, {"message", result.failure->message}};
}

}  // namespace

json JsonForm(const CheckResult& result, std::string_view file, const PlaceFields& extra) {
  json findings = json::array();
  for (const Finding& finding : result.findings) {
    const bool failed = result.failure && &finding == result.Error();
    findings.push_back(
        FindingObject(finding, failed ? result.failure->message : finding.message, extra));
  }
  return {
      {"version", kJsonVersion},
      {"file", file},
      {"outcome", Name(kOutcomeNames, result.outcome)},
      {"findings", std::move(findings)},
      {"failure", FailureObject(result)},
  };
}

std::string JsonLine(const CheckResult& result, std::string_view file) {
  // Source bytes and paths need not be UTF-8; what is not comes out as U+FFFD
  // rather than as a JSON text that readers reject.
  std::string line = JsonForm(result, file).dump(-1, ' ', false, json::error_handler_t::replace);
  line += '\n';
  return line;
}
