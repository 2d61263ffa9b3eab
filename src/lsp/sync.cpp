// Text sync: the editor's copy of each open document, kept in step by full
// and incremental changes, and checked again after each one; the findings
// go back as diagnostics.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "line_index.h"
#include "lsp/handlers.h"

namespace lsp {
namespace {

constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;

// The code point of the UTF-8 character `bytes`, or none if it is no one.
std::optional<std::uint32_t> CodePoint(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  static constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
  if (bytes.size() > 4 || (bytes.size() > 1 && lead < 0xC0)) return std::nullopt;
  std::uint32_t code = lead & kLeadBits[bytes.size() - 1];
  for (std::size_t i = 1; i < bytes.size(); ++i) code = code << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return code;
}

// Characters that show nothing, or only a gap, where they stand: controls,
// spaces other than the blank, and format characters (the byte order mark,
// the zero-width ones, the marks of writing direction).
bool IsInvisible(std::uint32_t code) {
  static constexpr std::pair<std::uint32_t, std::uint32_t> kRanges[] = {
      {0x00, 0x1F},     {0x7F, 0xA0},     {0xAD, 0xAD},     {0x061C, 0x061C}, {0x1680, 0x1680},
      {0x180E, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000},
      {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
  };
  return std::any_of(std::begin(kRanges), std::end(kRanges),
                     [code](const auto& range) { return code >= range.first && code <= range.second; });
}

// The rejected character as the editor shows it: the whole of it as the
// document holds it (the scanner saw only its first byte), or, where it
// would show nothing, its code point.
std::string CharacterShown(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[end]))) ++end;
  const std::string_view bytes = text.substr(at, end - at);
  const std::optional<std::uint32_t> code = CodePoint(bytes);
  if (!code || !IsInvisible(*code)) return std::string(bytes);
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*code));
  return name;
}

// The scanner's message, made again from the message table and the
// character at the finding's place, which the console form writes as the
// single byte the scanner read.
std::string ConsoleMessageOf(const Finding& finding, Document& document) {
  if (finding.code != ErrUnexpectedChar.code || !finding.span) return finding.message;
  const std::size_t at = document.Lines().Offset(finding.span->start);
  if (at >= document.text.size()) return finding.message;
  return std::string(ErrUnexpectedChar.text) + ": " + CharacterShown(document.text, at);
}

// The message as the editor shows it: the console's text, the name at fault
// in single quotes where the console leaves it out (as the GNU form writes
// it), and each hint on a line of its own.
std::string MessageOf(const Finding& finding, Document& document) {
  std::string message = ConsoleMessageOf(finding, document);
  if (!finding.name.empty()) message.append(" '").append(finding.name).append("'");
  for (const Hint& hint : finding.hints) message.append("\n").append(hint.text);
  return message;
}

}  // namespace

Json DiagnosticOf(const Finding& finding, const std::string& uri, Document& document,
                  Encoding encoding) {
  const LineIndex& lines = document.Lines();
  // A failure that no token caused is shown at the start of the document.
  const TextRange range = finding.span ? lines.Range(*finding.span, encoding) : TextRange{};
  Json diagnostic = {
      {"range", ToJson(range)},
      {"severity", finding.severity == Severity::Error ? kSeverityError : kSeverityWarning},
      {"code", finding.code},
      {"source", "parser"},
      {"message", MessageOf(finding, document)},
  };
  if (finding.hints.empty()) return diagnostic;
  // Most editors show the message alone: the hints go there too, one a
  // line, and to the related information for those that show it.
  Json related = Json::array();
  for (const Hint& hint : finding.hints) {
    const TextRange at = hint.related ? lines.Range(*hint.related, encoding) : range;
    related.push_back({{"location", {{"uri", uri}, {"range", ToJson(at)}}}, {"message", hint.text}});
  }
  diagnostic["relatedInformation"] = std::move(related);
  return diagnostic;
}

namespace {

void Publish(Session& session, const std::string& uri, Document& document) {
  Json diagnostics = Json::array();
  for (const Finding& finding : document.result.findings)
    diagnostics.push_back(DiagnosticOf(finding, uri, document, session.encoding));
  session.Notify("textDocument/publishDiagnostics",
                 {{"uri", uri}, {"version", document.version}, {"diagnostics", std::move(diagnostics)}});
}

// One entry of a didChange: a range and the text that replaces it, or the
// whole new text.
struct Change {
  std::optional<TextRange> range;
  std::string_view text;
  std::string* owned = nullptr;  // the text's string where it may be moved
};

// All changes are read before any is made, so that a malformed one leaves
// the document as it was.
std::vector<Change> ReadChanges(const Json& params) {
  const Json& entries = Member(params, "contentChanges");
  if (!entries.is_array()) throw ProtocolError{kInvalidParams, "contentChanges is no array"};
  std::vector<Change> changes;
  for (const Json& entry : entries) {
    Change change{std::nullopt, StringMember(entry, "text")};
    if (entry.contains("range")) change.range = RangeMember(entry, "range");
    changes.push_back(change);
  }
  return changes;
}

// The changes as the message reader took them (well formed, all of them);
// a whole new text is moved into the document rather than copied.
std::vector<Change> ChangesOf(std::vector<TextChange>& taken) {
  std::vector<Change> changes;
  changes.reserve(taken.size());
  for (TextChange& change : taken) changes.push_back({change.range, change.text, &change.text});
  return changes;
}

// Where `from` moves to past `text`: a line further for each line end in it
// (CR LF, LF or CR), and then the units of its last line.
TextPosition Past(TextPosition from, std::string_view text, Encoding encoding) {
  std::size_t tail = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++from.line;
    from.character = 0;
    tail = i + 1;
  }
  for (std::size_t i = tail; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (encoding == Encoding::Utf8) ++from.character;
    else if ((byte & 0xC0) != 0x80) from.character += byte >= 0xF0 ? 2 : 1;
  }
  return from;
}

// The ranged changes of one didChange, made on the text in one pass at the
// end rather than one after the other: a multi-cursor edit sends thousands
// of small ones, and each made alone would move the rest of the text and
// need a new line index. Each change's range is given in the text that the
// changes before it have made; while they come in order, first to last or
// last to first, each range can be read in the text as it was, by the line
// index that it already has. A change out of that order, or one whose edge
// could join a CR and an LF into one line end, first makes the changes
// gathered so far and is then made alone, as before.
//
// Before changing this, run the many-edit figures of bench/lsp_bench.
class Edits {
 public:
  Edits(Document& document, Encoding encoding) : document_(document), encoding_(encoding) {}

  void Apply(const Change& change) {
    if (!change.range) {
      pending_.clear();
      order_ = Order::Any;
      end_.reset();
      return document_.Assign(change.owned ? std::move(*change.owned) : std::string(change.text));
    }
    if (Gather(*change.range, change.text)) return;
    Make();
    if (Gather(*change.range, change.text)) return;
    // Made alone, on the text as it is now.
    const LineIndex& lines = document_.Lines();
    std::size_t start = lines.Offset(change.range->start, encoding_);
    std::size_t end = lines.Offset(change.range->end, encoding_);
    if (end < start) std::swap(start, end);
    document_.Replace(start, end, change.text);
    end_.reset();
  }

  // Makes the changes gathered, in one pass over the text.
  void Make() {
    if (pending_.empty()) return;
    if (order_ == Order::LastToFirst) std::reverse(pending_.begin(), pending_.end());
    const std::string& old = document_.text;
    std::string text;
    std::size_t size = old.size();
    for (const Pending& p : pending_) size += p.text.size() - (p.end - p.start);
    text.reserve(size);
    std::size_t at = 0;
    for (const Pending& p : pending_) {
      text.append(old, at, p.start - at);
      text.append(p.text);
      at = p.end;
    }
    text.append(old, at);
    document_.Assign(std::move(text));
    pending_.clear();
    order_ = Order::Any;
    end_.reset();
  }

 private:
  struct Pending {
    std::size_t start, end;  // bytes of the text as it was
    std::string_view text;
  };
  enum class Order : std::uint8_t { Any, FirstToLast, LastToFirst };

  // Reads `range` in the text as it was and gathers the change; false if
  // it cannot be read so.
  bool Gather(TextRange range, std::string_view with) {
    if (range.end < range.start) return false;
    TextLocation start, end;
    // The byte before the change in the text as it will be: the last of
    // the change before it, where this one starts at that one's end.
    std::optional<char> before;
    if (pending_.empty()) {
      start = Locate(range.start);
      end = Locate(range.end);
      if (end.offset < start.offset) return false;
    } else if (order_ != Order::FirstToLast && range.end < firstStart_) {
      // Before every change gathered: the text there is as it was.
      start = Locate(range.start);
      end = Locate(range.end);
      if (end.offset >= pending_.back().start) return false;
      order_ = Order::LastToFirst;
    } else if (order_ != Order::LastToFirst && lastEndNow_ < range.start) {
      start = Locate(Then(range.start));
      end = Locate(Then(range.end));
      const Pending& last = pending_.back();
      if (start.offset < last.end || end.offset < start.offset) return false;
      if (start.offset == last.end) {
        // Clamped to the last change's end (past its line's end, or past
        // the text's): this one follows that one's text there, if it has
        // any; where it changes nothing, it is passed over.
        if (with.empty() && end.offset == start.offset) return true;
        if (last.text.empty()) return false;
        before = last.text.back();
      }
      order_ = Order::FirstToLast;
    } else {
      return false;
    }
    if (JoinsLineEnds(start.offset, end.offset, with, before)) return false;
    // Where the change starts and ends in the text as it is now.
    const TextPosition startThen = start.position;
    TextPosition startNow = startThen;
    if (order_ == Order::FirstToLast) {
      if (startThen.line == lastEndThen_.line)
        startNow = {lastEndNow_.line, lastEndNow_.character + (startThen.character - lastEndThen_.character)};
      else
        startNow.line += lastEndNow_.line - lastEndThen_.line;
    }
    if (pending_.empty()) firstStart_ = startThen;
    if (order_ == Order::LastToFirst) firstStart_ = startThen;
    lastEndNow_ = Past(startNow, with, encoding_);
    lastEndThen_ = end.position;
    pending_.push_back({start.offset, end.offset, with});
    return true;
  }

  // Where `position` is in the text as it was. A position past its last
  // line stands for its end, found once: edits past the end would each
  // count the units of its last line again.
  TextLocation Locate(TextPosition position) {
    const LineIndex& lines = document_.Lines();
    if (position.line < static_cast<std::int64_t>(lines.LineCount())) return lines.Locate(position, encoding_);
    if (!end_) end_ = lines.Locate(position, encoding_);
    return *end_;
  }

  // A position in the text as it is now, after the last change gathered
  // (which came first to last), in the text as it was: lines below that
  // change are moved by the lines it added, and its last line by the units.
  TextPosition Then(TextPosition now) const {
    if (now.line > lastEndNow_.line) return {now.line - (lastEndNow_.line - lastEndThen_.line), now.character};
    return {lastEndThen_.line, lastEndThen_.character + (now.character - lastEndNow_.character)};
  }

  // Whether replacing bytes [start, end) by `with` could put a CR and an LF
  // side by side, which would make two line ends one; `byteBefore` is the
  // byte before them where it is not the text's.
  bool JoinsLineEnds(std::size_t start, std::size_t end, std::string_view with, std::optional<char> byteBefore) const {
    const std::string& text = document_.text;
    const char before = byteBefore ? *byteBefore : start > 0 ? text[start - 1] : '\0';
    const char after = end < text.size() ? text[end] : '\0';
    const char first = with.empty() ? after : with.front();
    const char last = with.empty() ? before : with.back();
    return (before == '\r' && first == '\n') || (last == '\r' && after == '\n');
  }

  Document& document_;
  Encoding encoding_;
  std::vector<Pending> pending_;  // in the order gathered
  Order order_ = Order::Any;
  TextPosition firstStart_;   // of the first change in the text, as it was
  TextPosition lastEndNow_;   // the end of the last change gathered, now
  TextPosition lastEndThen_;  // the same place in the text as it was
  std::optional<TextLocation> end_;  // of the text as it was
};

}  // namespace

void DidOpen(Session& session, const Json& params) {
  const Json& item = Member(params, "textDocument");
  const std::string& uri = StringMember(item, "uri");
  const std::string& text = StringMember(item, "text");
  const std::int64_t version = IntegerMember(item, "version");
  Document& document = session.documents[uri];
  document.Assign(text);
  document.version = version;
  const CheckResult replaced = document.Check();
  Publish(session, uri, document);
}

void DidChange(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  const std::int64_t version = IntegerMember(Member(params, "textDocument"), "version");
  std::optional<std::vector<TextChange>> taken = session.TakeContentChanges();
  Edits edits(document, session.encoding);
  for (const Change& change : taken ? ChangesOf(*taken) : ReadChanges(params)) edits.Apply(change);
  edits.Make();
  document.version = version;
  const CheckResult replaced = document.Check();
  Publish(session, uri, document);
}

void DidSave(Session& session, const Json& params) {
  auto& [uri, document] = OpenDocument(session, params);
  if (params.contains("text")) {
    document.Assign(StringMember(params, "text"));
    const CheckResult replaced = document.Check();
    return Publish(session, uri, document);
  }
  Publish(session, uri, document);
}

void DidClose(Session& session, const Json& params) {
  const std::string uri = OpenDocument(session, params).first;
  session.documents.erase(uri);
  session.Notify("textDocument/publishDiagnostics",
                 {{"uri", uri}, {"diagnostics", Json::array()}});
}

}  // namespace lsp
