// One client's session with the language server: the protocol's state, the
// open documents, and the dispatch of each message to its method's handler.
// It reads and writes no stream: it takes message bodies and hands the
// bodies of its replies and notifications to a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp/framing.h"
#include "lsp/message.h"
#include "lsp/text.h"
#include "result.h"

namespace lsp {

using Json = nlohmann::json;

// The error codes of JSON-RPC and of the protocol that this server sends.
enum ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
};

// The type of a window/showMessage or window/logMessage that tells of an
// error.
inline constexpr int kMessageError = 1;

// Thrown by a handler: the request is answered with this error (a
// notification's is logged).
struct ProtocolError {
  int code;
  std::string message;
};

// An open document: its text as the editor has it and the check of that
// text, made again after every change.
struct Document {
  std::string text;  // changed only through Assign and Replace
  std::int64_t version = 0;
  CheckResult result;

  void Assign(std::string newText);
  // Replaces the bytes [start, end) with `with`.
  void Replace(std::size_t start, std::size_t end, std::string_view with);
  // The line index of the current text, made when first asked for.
  const LineIndex& Lines();
  // Checks the current text. Returns the result it replaces, for the
  // caller to free once the diagnostics are out: freeing the names of a
  // long program is work that the editor need not wait for.
  [[nodiscard]] CheckResult Check();

 private:
  std::optional<LineIndex> lines_;
};

class Session {
 public:
  using SendFn = std::function<void(std::string_view body)>;

  Session(SendFn send, LogFn log);

  // Handles one message body: answers a request, acts on a notification,
  // and answers whatever is no valid message with the protocol's error.
  void Handle(std::string body);

  bool Exited() const { return phase_ == Phase::Exited; }
  // The process's exit status once the session is over (by exit or by the
  // end of the input): 0 if shutdown came first, else 1.
  int ExitStatus() const { return shutDown_ ? 0 : 1; }

  // For the handlers.
  enum class Phase : std::uint8_t { Starting, Running, ShutDown, Exited };
  Phase phase() const { return phase_; }
  void SetPhase(Phase phase);
  Encoding encoding = Encoding::Utf16;
  // Whether the client takes a workspace edit's documentChanges, which
  // name the version of the document they were made for.
  bool documentChanges = false;
  std::map<std::string, Document, std::less<>> documents;
  void Notify(std::string_view method, Json params);
  // The contentChanges of the didChange being handled, where the reader
  // took them as records (they are then missing from its params).
  std::optional<std::vector<TextChange>> TakeContentChanges() { return std::move(contentChanges_); }
  void Log(std::string_view text) const { log_(text); }

 private:
  void Dispatch(const Json& message, const Json* id, const std::string& method);
  void Reply(const Json& id, Json result);
  void ReplyError(const Json& id, int code, std::string_view message);
  void Send(const Json& message);

  SendFn send_;
  LogFn log_;
  Phase phase_ = Phase::Starting;
  bool shutDown_ = false;
  std::optional<std::vector<TextChange>> contentChanges_;
};

// ---- Reading params: each throws InvalidParams for a missing member or a
// member of the wrong type.

const Json& Member(const Json& object, std::string_view key);
const std::string& StringMember(const Json& object, std::string_view key);
std::int64_t IntegerMember(const Json& object, std::string_view key);
TextPosition PositionMember(const Json& object, std::string_view key);
TextRange RangeMember(const Json& object, std::string_view key);
// The open document that params.textDocument.uri names, with that uri.
std::pair<const std::string, Document>& OpenDocument(Session& session, const Json& params);

// The workspace edit that makes `edits` (a JSON array, as text) in the
// document at `uri`: as documentChanges, naming its version, where the
// client takes them, else as changes.
std::string WorkspaceEditText(const Session& session, const std::string& uri, const Document& document,
                              std::string_view edits);
// The same as a value, for `edits` as a value.
Json WorkspaceEdit(const Session& session, const std::string& uri, const Document& document, Json edits);

Json ToJson(TextPosition position);
Json ToJson(TextRange range);

}  // namespace lsp
