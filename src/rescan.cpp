#include "rescan.h"

#include "diagnostics.h"
#include "failure.h"
#include "result.h"
#include "scanner.h"
#include "source.h"

bool ScanText(std::string_view text, std::size_t from,
              const std::function<bool(const ScannedToken&)>& take) {
  CheckResult scratch;  // where the diagnostic of an unexpected character goes
  InitDiagnostics(scratch);
  // Each character or number that the scanner stops at ends one run of it;
  // the next run starts after that token, as a scan after a token does.
  for (std::size_t at = from; at <= text.size();) {
    ScannedToken stop{};
    try {
      OpenMemorySource(text.substr(at), 0);
      StartScan();
      for (GetSymbol(); Sym != symNone; GetSymbol()) {
        const TokenExtent e = TokenOffsets();
        if (!take({Sym, at + e.begin, at + e.end})) {
          ReleaseSource();
          return true;
        }
      }
      ReleaseSource();
      return false;
    } catch (const RunEnded&) {
      const std::size_t bad = at + TokenOffsets().begin;
      stop = {symUnknown, bad, bad + 1};
    } catch (const Failure&) {
      const TokenExtent e = TokenOffsets();
      stop = {symNumber, at + e.begin, at + e.end};
    }
    ReleaseSource();
    scratch.findings.clear();
    if (!take(stop)) return true;
    at = stop.end;
  }
  return false;
}
