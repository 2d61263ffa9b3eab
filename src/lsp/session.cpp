#include "lsp/session.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "check.h"
#include "lsp/handlers.h"
#include "lsp/message.h"
#include "lsp/written.h"
#include "version.h"

namespace lsp {
namespace {

void Ignore(Session&, const Json&) {}

// Every method the server knows: a request's handler or a notification's.
struct Method {
  std::string_view name;
  Json (*request)(Session&, const Json&);
  void (*notification)(Session&, const Json&);
};

constexpr Method kMethods[] = {
    {"initialize", Initialize, nullptr},
    {"initialized", nullptr, Ignore},
    {"shutdown", Shutdown, nullptr},
    {"exit", nullptr, Exit},
    // Each request is answered before the next message is read, so there
    // is never one to cancel.
    {"$/cancelRequest", nullptr, Ignore},
    {"textDocument/didOpen", nullptr, DidOpen},
    {"textDocument/didChange", nullptr, DidChange},
    {"textDocument/didSave", nullptr, DidSave},
    {"textDocument/didClose", nullptr, DidClose},
    {"textDocument/documentSymbol", DocumentSymbols, nullptr},
    {"textDocument/definition", Definition, nullptr},
    {"textDocument/hover", Hover, nullptr},
    {"textDocument/references", References, nullptr},
    {"textDocument/documentHighlight", DocumentHighlight, nullptr},
    {"textDocument/prepareRename", PrepareRename, nullptr},
    {"textDocument/rename", Rename, nullptr},
    {"textDocument/codeAction", CodeActions, nullptr},
    {"textDocument/completion", Completion, nullptr},
    {"textDocument/foldingRange", FoldingRanges, nullptr},
};

const Method* FindMethod(std::string_view name) {
  const auto found = std::find_if(std::begin(kMethods), std::end(kMethods),
                                  [&](const Method& m) { return m.name == name; });
  return found == std::end(kMethods) ? nullptr : found;
}

bool IsValidId(const Json& id) { return id.is_number_integer() || id.is_string(); }

// The position encodings the client offers, from its capabilities; UTF-8
// is taken where offered, as it is the checker's own count.
Encoding ChooseEncoding(const Json& params) {
  const Json* offered = &params;
  for (const char* key : {"capabilities", "general", "positionEncodings"}) {
    if (!offered->is_object() || !offered->contains(key)) return Encoding::Utf16;
    offered = &(*offered)[key];
  }
  if (!offered->is_array()) return Encoding::Utf16;
  const bool utf8 = std::any_of(offered->begin(), offered->end(),
                                [](const Json& e) { return e.is_string() && e == "utf-8"; });
  return utf8 ? Encoding::Utf8 : Encoding::Utf16;
}

// Whether the client takes documentChanges in a workspace edit.
bool TakesDocumentChanges(const Json& params) {
  const Json* at = &params;
  for (const char* key : {"capabilities", "workspace", "workspaceEdit", "documentChanges"}) {
    if (!at->is_object() || !at->contains(key)) return false;
    at = &(*at)[key];
  }
  return at->is_boolean() && at->get<bool>();
}

}  // namespace

// ---- The life cycle ---------------------------------------------------------

Json Initialize(Session& session, const Json& params) {
  if (session.phase() != Session::Phase::Starting)
    throw ProtocolError{kInvalidRequest, "the server is initialized already"};
  if (!params.is_object()) throw ProtocolError{kInvalidParams, "initialize needs its params"};
  session.encoding = ChooseEncoding(params);
  session.documentChanges = TakesDocumentChanges(params);
  session.SetPhase(Session::Phase::Running);
  return {
      {"capabilities",
       {{"positionEncoding", session.encoding == Encoding::Utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 2 /* incremental */}, {"save", {{"includeText", false}}}}},
        {"documentSymbolProvider", true},
        {"definitionProvider", true},
        {"hoverProvider", true},
        {"referencesProvider", true},
        {"documentHighlightProvider", true},
        {"renameProvider", {{"prepareProvider", true}}},
        {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
        {"completionProvider", Json::object()},
        {"foldingRangeProvider", true}}},
      {"serverInfo", {{"name", "parser"}, {"version", PARSER_VERSION}}},
  };
}

Json Shutdown(Session& session, const Json&) {
  session.SetPhase(Session::Phase::ShutDown);
  return nullptr;
}

void Exit(Session& session, const Json&) { session.SetPhase(Session::Phase::Exited); }

// ---- The session ------------------------------------------------------------

Session::Session(SendFn send, LogFn log) : send_(std::move(send)), log_(std::move(log)) {}

void Session::SetPhase(Phase phase) {
  if (phase == Phase::ShutDown) shutDown_ = true;
  phase_ = phase;
}

void Session::Send(const Json& message) {
  // Text from the source may hold bytes that are no UTF-8 (a rejected
  // byte in a message); they are sent as U+FFFD rather than refused.
  send_(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Session::Reply(const Json& id, Json result) {
  if (!IsWritten(result)) return Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  std::string reply = R"({"jsonrpc":"2.0","id":)" + id.dump() + R"(,"result":)";
  reply.append(WrittenText(result)).push_back('}');
  send_(reply);
}

void Session::ReplyError(const Json& id, int code, std::string_view message) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Session::Notify(std::string_view method, Json params) {
  Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void Session::Handle(std::string body) {
  Message read = ReadMessage(std::move(body));
  const Json& message = read.json;
  if (message.is_discarded()) return ReplyError(nullptr, kParseError, "the message is no JSON");
  if (!message.is_object())
    return ReplyError(nullptr, kInvalidRequest, "a message is a JSON object");
  const auto id = message.find("id");
  const bool isRequest = id != message.end();
  if (isRequest && !IsValidId(*id))
    return ReplyError(nullptr, kInvalidRequest, "a request's id is a number or a string");
  const Json& replyId = isRequest ? *id : Json(nullptr);
  const auto method = message.find("method");
  if (method == message.end()) {
    // A reply to a request of ours: the server sends none, so it is dropped.
    if (isRequest && (message.contains("result") || message.contains("error"))) return;
    return ReplyError(replyId, kInvalidRequest, "a message without a method");
  }
  if (!method->is_string() || message.value("jsonrpc", Json()) != "2.0") {
    if (isRequest) return ReplyError(replyId, kInvalidRequest, "not a JSON-RPC 2.0 request");
    return Log("a notification that is no JSON-RPC 2.0 message is dropped");
  }
  contentChanges_ = std::move(read.changes);
  Dispatch(message, isRequest ? &*id : nullptr, method->get<std::string>());
  contentChanges_.reset();
}

void Session::Dispatch(const Json& message, const Json* id, const std::string& name) {
  if (phase_ == Phase::Starting && name != "initialize" && name != "exit") {
    if (id) ReplyError(*id, kServerNotInitialized, "initialize comes first");
    return;
  }
  if (phase_ == Phase::ShutDown && name != "exit") {
    if (id) ReplyError(*id, kInvalidRequest, "the server is shut down");
    return;
  }
  const Method* method = FindMethod(name);
  if (id && (!method || !method->request))
    return ReplyError(*id, kMethodNotFound, "no such method: " + name);
  if (!id && (!method || !method->notification)) {
    if (!name.starts_with("$/")) Log("the notification " + name + " is ignored");
    return;
  }
  static const Json kNoParams;
  const auto params = message.find("params");
  const Json& args = params == message.end() ? kNoParams : *params;
  std::optional<ProtocolError> error;
  try {
    if (id) return Reply(*id, method->request(*this, args));
    return method->notification(*this, args);
  } catch (const ProtocolError& e) {
    error = e;
  } catch (const Json::exception& e) {
    error = ProtocolError{kInvalidParams, e.what()};
  } catch (const std::bad_alloc&) {
    error = ProtocolError{kInternalError, "out of memory"};
  } catch (const std::exception& e) {
    error = ProtocolError{kInternalError, e.what()};
  }
  if (id) return ReplyError(*id, error->code, error->message);
  Log(name + ": " + error->message);
}

// ---- Documents --------------------------------------------------------------

const LineIndex& Document::Lines() {
  if (!lines_) lines_.emplace(text);
  return *lines_;
}

void Document::Assign(std::string newText) {
  text = std::move(newText);
  lines_.reset();
}

void Document::Replace(std::size_t start, std::size_t end, std::string_view with) {
  text.replace(start, end - start, with);
  lines_.reset();
}

CheckResult Document::Check() {
  return std::exchange(
      result, CheckText(text, CheckOptions{.recordNames = true, .hints = true, .allErrors = true}));
}

// ---- Reading params ---------------------------------------------------------

const Json& Member(const Json& object, std::string_view key) {
  if (!object.is_object()) throw ProtocolError{kInvalidParams, "an object is expected"};
  const auto found = object.find(key);
  if (found == object.end())
    throw ProtocolError{kInvalidParams, "the member " + std::string(key) + " is missing"};
  return *found;
}

const std::string& StringMember(const Json& object, std::string_view key) {
  const Json& value = Member(object, key);
  if (!value.is_string())
    throw ProtocolError{kInvalidParams, "the member " + std::string(key) + " is no string"};
  return value.get_ref<const std::string&>();
}

std::int64_t IntegerMember(const Json& object, std::string_view key) {
  const Json& value = Member(object, key);
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(u, std::numeric_limits<std::int64_t>::max()));
  }
  if (!value.is_number_integer())
    throw ProtocolError{kInvalidParams, "the member " + std::string(key) + " is no integer"};
  return value.get<std::int64_t>();
}

TextPosition PositionMember(const Json& object, std::string_view key) {
  const Json& position = Member(object, key);
  return {IntegerMember(position, "line"), IntegerMember(position, "character")};
}

TextRange RangeMember(const Json& object, std::string_view key) {
  const Json& range = Member(object, key);
  return {PositionMember(range, "start"), PositionMember(range, "end")};
}

std::pair<const std::string, Document>& OpenDocument(Session& session, const Json& params) {
  const std::string& uri = StringMember(Member(params, "textDocument"), "uri");
  const auto found = session.documents.find(uri);
  if (found == session.documents.end())
    throw ProtocolError{kInvalidParams, "the document is not open: " + uri};
  return *found;
}

std::string WorkspaceEditText(const Session& session, const std::string& uri, const Document& document,
                              std::string_view edits) {
  JsonText text;
  if (!session.documentChanges) return text.Raw("{\"changes\":{").String(uri).Raw(":").Raw(edits).Raw("}}").Take();
  return text.Raw("{\"documentChanges\":[{\"textDocument\":{\"uri\":")
      .String(uri)
      .Raw(",\"version\":")
      .Integer(document.version)
      .Raw("},\"edits\":")
      .Raw(edits)
      .Raw("}]}")
      .Take();
}

Json WorkspaceEdit(const Session& session, const std::string& uri, const Document& document, Json edits) {
  if (!session.documentChanges) return {{"changes", {{uri, std::move(edits)}}}};
  return {{"documentChanges", Json::array({{{"textDocument", {{"uri", uri}, {"version", document.version}}},
                                            {"edits", std::move(edits)}}})}};
}

Json ToJson(TextPosition position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json ToJson(TextRange range) { return {{"start", ToJson(range.start)}, {"end", ToJson(range.end)}}; }

}  // namespace lsp
