// The protocol's framing: each message is a header block ("Name: value"
// lines, a Content-Length among them, ended by an empty line) and then
// exactly Content-Length bytes of JSON.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

// Reads up to `size` bytes into `buffer`: the count read, 0 at the end of
// the input, below 0 after an error.
using ReadFn = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;
using LogFn = std::function<void(std::string_view)>;

// The largest message body taken in; a longer one is skipped unread.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;

class FrameReader {
 public:
  // `log` takes every note on the input; `alert`, if given, also those that
  // the client should hear of (a message it sent that is lost).
  FrameReader(ReadFn read, LogFn log, std::size_t maxBody = kMaxMessageBytes, LogFn alert = {});

  // The next message's body, or none when the input has ended. A header
  // block without a usable Content-Length is logged and skipped; a
  // malformed header line is skipped, and a Content-Length header inside it
  // still found, so that the reader gets back in step after a sender's
  // mistake. A length over the limit is alerted and not trusted: the reader
  // drops bytes up to the next Content-Length header, holding no more than
  // a line's tail of them.
  std::optional<std::string> Next();

 private:
  // The Content-Length of the next header block, below 0 if it had none that
  // is usable or one too long to count (kNoLength, kPastAnyCount), none at
  // the end of the input.
  std::optional<long long> ReadHeaders();
  bool ReadLine(std::string& line);
  bool ReadBody(std::size_t length, std::string& body);
  bool Fill();

  ReadFn read_;
  LogFn log_;
  LogFn alert_;
  std::size_t maxBody_;
  // After a length over the limit: every line up to the next Content-Length
  // header is dropped without a note.
  bool resyncing_ = false;
  std::vector<char> buffer_;  // bytes read; [pos_, end_) not yet consumed
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

// The bytes of room that a body read has past its end (see ReadMessage).
inline constexpr std::size_t kBodySlack = 16;

// A message body with its header, ready to write.
std::string Frame(std::string_view body);

}  // namespace lsp
