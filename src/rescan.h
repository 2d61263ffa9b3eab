// The scanner run again over a text in memory, after a check has ended,
// for the passes that read tokens the check never reached (hints read what
// follows the fault).
//
// Before changing this, run tests/unit/rescan_test.cpp, fault_test.cpp and
// the hint tables, and the benchmarks that show what a finding costs on a
// large source, `parser_bench --only per-check` (its 1 MB rows) and
// `lsp_bench` (the unknown name near the end), beside the build before the
// change. The hints may add at most one plain check to a check: the reading
// below is most of that, so it costs a call of the scanner a token and no
// more (the loop is inline, with nothing on its path that allocates or
// calls through a pointer), and it starts at the parser's restart before
// the fault, not at the text's start, where it can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "failure.h"
#include "line_index.h"
#include "result.h"
#include "scanner.h"
#include "symbols.h"

struct ScannedToken {
  std::size_t begin = 0, end = 0;  // byte offsets into the text
  TSymbol kind = symUnknown;
};

// Reads the tokens of `text` one at a time, from byte `from` (0, or the end
// of a token), in a loop the caller drives:
//
//   TokenReader reader(text, from);
//   for (ScannedToken t; reader.Next(t);) ...
//
// Goes on where a check would stop: an unexpected character is a token of
// kind symUnknown, one byte long; a number that does not convert is a token
// of kind symNumber. Holds the scanner's state while it lives, so it lives
// only when no check runs and no other reader does.
class TokenReader {
 public:
  explicit TokenReader(std::string_view text, std::size_t from = 0);
  ~TokenReader();
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;

  // The next token into `token`; false once the text has ended.
  bool Next(ScannedToken& token) {
    if (ended_) return false;
    TokenExtent e;
    try {
      e = GetSymbolAndOffsets();
    } catch (const RunEnded&) {
      token = Stop(symUnknown);
      return true;
    } catch (const Failure&) {
      token = Stop(symNumber);
      return true;
    }
    if (Sym == symNone) {
      ended_ = true;
      return false;
    }
    // A text in memory fits its offsets in a size_t.
    token = {at_ + static_cast<std::size_t>(e.begin), at_ + static_cast<std::size_t>(e.end), Sym};
    return true;
  }

 private:
  // The token at which the scanner stopped a run (as a check would end);
  // starts the next run after it.
  ScannedToken Stop(TSymbol kind);
  // Starts the scanner afresh at byte `at`.
  void StartAt(std::size_t at);

  std::string_view text_;
  std::size_t at_;  // where the scanner's current run started
  bool ended_ = false;
  CheckResult scratch_;  // where the diagnostic of an unexpected character goes
};

// Hands each token of `text` from `from` on to `take` until it returns
// false or the text ends; returns whether `take` stopped it.
template <typename Take>
bool ScanText(std::string_view text, std::size_t from, Take&& take) {
  TokenReader reader(text, from);
  for (ScannedToken t; reader.Next(t);)
    if (!take(std::as_const(t))) return true;
  return false;
}

// The tokens of a text, read once for all who ask after a check (the
// fault's record, then the hints) and only as far as they ask. The first
// reading may start at a token inside the text rather than at its start, as
// the fault's record does where the parser gave it a place to start from:
// questions about the tokens after that point read no further back, and
// the first question about those before it reads the text again from its
// start. With them, the check's places in the text, from its line index.
class TextTokens {
 public:
  explicit TextTokens(std::string_view text) : text_(text) {}

  std::string_view Text() const { return text_; }

  // The tokens that begin at or after `from` (0, or where a token begins)
  // and before `to`, in order.
  std::span<const ScannedToken> Between(std::size_t from, std::size_t to);

  // The tokens that begin before `offset` (npos: all of them), in order.
  std::span<const ScannedToken> Before(std::size_t offset) { return Between(0, offset); }
  std::span<const ScannedToken> All() { return Before(std::string_view::npos); }

  // The last token that ends at or before `offset`. Only the last token
  // that begins before it may reach past it.
  std::optional<ScannedToken> EndingBefore(std::size_t offset);

  // The check's place of byte `offset` (at most the text's size), and the
  // byte offset of a place, as LineIndex gives them.
  Position Place(std::size_t offset) { return Lines().Place(offset); }
  std::size_t Offset(Position place) { return Lines().Offset(place); }

  const LineIndex& Lines();

 private:
  // Reads on until a token begins at or after `offset`, or the tokens end.
  void ReadTo(std::size_t offset);

  std::string_view text_;
  std::vector<ScannedToken> read_;  // from `start_` on
  std::size_t start_ = 0;           // where the reading started
  std::size_t next_ = 0;            // where the next token is looked for
  bool started_ = false;
  bool ended_ = false;
  std::optional<LineIndex> lines_;
};
