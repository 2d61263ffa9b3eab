#include "wasm/result_json.h"

#include <string_view>

namespace {

using nlohmann::json;

constexpr std::string_view kOutcomes[] = {"clean", "diagnostic", "failure"};
constexpr std::string_view kSeverities[] = {"error", "warning"};

json PositionJson(const Position& p) { return {{"line", p.line}, {"column", p.column}}; }

json SpanJson(const std::optional<Span>& span) {
  if (!span) return nullptr;
  return {{"start", PositionJson(span->start)}, {"end", PositionJson(span->end)}};
}

json HintJson(const Hint& hint) {
  return {{"text", hint.text}, {"related", SpanJson(hint.related)}};
}

json FindingJson(const Finding& f) {
  json hints = json::array();
  for (const Hint& h : f.hints) hints.push_back(HintJson(h));
  json out = {
      {"code", f.code},
      {"severity", kSeverities[static_cast<int>(f.severity)]},
      {"message", f.message},
      {"line", f.consoleLine},
      {"span", SpanJson(f.span)},
      {"hints", hints},
  };
  if (!f.name.empty()) out["name"] = f.name;
  return out;
}

}  // namespace

nlohmann::json ResultJson(const CheckResult& result) {
  json findings = json::array();
  for (const Finding& f : result.findings) findings.push_back(FindingJson(f));
  return {{"outcome", kOutcomes[static_cast<int>(result.outcome)]}, {"findings", findings}};
}
