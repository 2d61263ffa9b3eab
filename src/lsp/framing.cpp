#include "lsp/framing.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lsp {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
// A header line longer than this is no header; only its tail is kept, which
// is long enough to hold a Content-Length header that follows a lost body.
constexpr std::size_t kMaxHeaderLine = 8 * 1024;
constexpr std::size_t kKeptTail = 64;
constexpr std::string_view kContentLength = "content-length";

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A header's name is a token as HTTP defines it.
bool IsHeaderName(std::string_view name) {
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != kMarks.npos;
  });
}

// What ReadHeaders finds instead of a length: no usable Content-Length, or
// one whose digits are too many for a long long (over any limit anyway, but
// no count that could be named).
constexpr long long kNoLength = -1;
constexpr long long kPastAnyCount = -2;

// A byte count of decimal digits, kPastAnyCount for too many of them.
std::optional<long long> ByteCount(std::string_view text) {
  text = Trim(text);
  if (text.empty() || !std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc::result_out_of_range ? kPastAnyCount : value;
}

// The note on a message over the limit: its size where the header gave one
// that fits a count.
std::string OverTheLimit(long long length, std::size_t maxBody) {
  const std::string limit = "the limit of " + std::to_string(maxBody) + " bytes";
  if (length == kPastAnyCount) return "a message longer than " + limit + " is skipped";
  return "a message of " + std::to_string(length) + " bytes is over " + limit + " and is skipped";
}

}  // namespace

FrameReader::FrameReader(ReadFn read, LogFn log, std::size_t maxBody, LogFn alert)
    : read_(std::move(read)), log_(std::move(log)), alert_(std::move(alert)), maxBody_(maxBody) {}

bool FrameReader::Fill() {
  if (ended_) return false;
  // Called only when every byte read so far is consumed.
  if (buffer_.size() < kReadBlock) buffer_.resize(kReadBlock);
  pos_ = end_ = 0;
  const std::ptrdiff_t got = read_(buffer_.data(), kReadBlock);
  if (got <= 0) {
    if (got < 0) log_("reading the input failed; the server stops");
    ended_ = true;
    return false;
  }
  end_ = static_cast<std::size_t>(got);
  return true;
}

bool FrameReader::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    if (pos_ == end_ && !Fill()) return false;
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + end_;
    const char* newline = std::find(begin, end, '\n');
    line.append(begin, newline);
    pos_ = static_cast<std::size_t>(newline - buffer_.data());
    if (line.size() > kMaxHeaderLine) line.erase(0, line.size() - kKeptTail);
    if (newline != end) {
      ++pos_;
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::optional<long long> FrameReader::ReadHeaders() {
  long long length = kNoLength;
  bool any = false;
  std::string line;
  while (ReadLine(line)) {
    // A Content-Length header after other text on its line is the tail of
    // a body that a wrong length cut short: the next message starts there.
    // The last one on the line is taken, as text of the lost body may
    // hold the same words.
    auto found = Lower(line).rfind(std::string(kContentLength) + ":");
    if (resyncing_) {
      if (found == std::string::npos) continue;
      resyncing_ = false;
      line.erase(0, found);
      found = 0;
    }
    if (line.empty()) {
      if (any) return length;
      continue;  // stray line ends between messages
    }
    any = true;
    std::string_view header = line;
    if (found != std::string::npos && found > 0) {
      log_("text before a header is skipped");
      header = header.substr(found);
    }
    const auto colon = header.find(':');
    const std::string_view name = colon == header.npos ? header : Trim(header.substr(0, colon));
    if (colon == header.npos || !IsHeaderName(name)) {
      log_("a malformed header line is skipped");
      continue;
    }
    if (Lower(name) != kContentLength) continue;  // Content-Type and others
    const auto count = ByteCount(header.substr(colon + 1));
    if (!count) log_("a Content-Length that is no byte count is ignored");
    length = count.value_or(kNoLength);
  }
  if (any) log_("the input ended inside a header");
  return std::nullopt;
}

bool FrameReader::ReadBody(std::size_t length, std::string& body) {
  // Room past the end for the message reader's sixteen-byte loads.
  body.reserve(length + kBodySlack);
  body.assign(buffer_.data() + pos_, std::min(length, end_ - pos_));
  pos_ += body.size();
  // The rest is read straight into the body, as much at a time as the
  // input gives: a whole document comes in a few reads, not copied again.
  std::size_t have = body.size();
  if (have < length) body.resize(length);
  while (have < length) {
    if (ended_) {
      body.resize(have);
      return false;
    }
    const std::ptrdiff_t got = read_(body.data() + have, length - have);
    if (got <= 0) {
      if (got < 0) log_("reading the input failed; the server stops");
      ended_ = true;
      continue;
    }
    have += static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::string> FrameReader::Next() {
  for (;;) {
    const auto length = ReadHeaders();
    if (!length) return std::nullopt;
    if (*length == kNoLength) {
      log_("a message without a usable Content-Length is skipped");
      continue;
    }
    if (*length == kPastAnyCount || static_cast<unsigned long long>(*length) > maxBody_) {
      // Such a length may as well be a lie: skipping that many bytes could
      // swallow every later message, so the next header is looked for.
      const std::string note = OverTheLimit(*length, maxBody_);
      log_(note);
      if (alert_) alert_(note);
      resyncing_ = true;
      continue;
    }
    std::string body;
    if (!ReadBody(static_cast<std::size_t>(*length), body)) {
      log_("the input ended inside a message");
      return std::nullopt;
    }
    return body;
  }
}

std::string Frame(std::string_view body) {
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  frame.append(body);
  return frame;
}

}  // namespace lsp
