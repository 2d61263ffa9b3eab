// The language server's latency on a 1 MB document, against the time of
// checking that text once in this process (with the names and hints the
// server asks for, and plainly):
// - after a change of one blank, the time from sending
//   textDocument/didChange to receiving its publishDiagnostics (target: two
//   checks and 1 ms);
// - the same for a client that sends the whole text, by didOpen and by a
//   full didChange (target: two plain checks and 1 ms);
// - one didChange of 20000 one-character edits, sent last to first and
//   first to last, against one whole-text change (target: at most twice
//   its time);
// - each request the server answers, from sending it to its reply (target:
//   one plain check and 1 ms).
// The server is the built program, `parser --lsp`, run as a child over
// pipes, as an editor runs it. Each change inserts or deletes one blank at
// the start, so every check reads the text up to the same place: all of it
// for the clean program, and up to the name at fault for the same program
// with one unknown name near its end, the usual state while typing (a
// check that fails also makes hints for its diagnostic).
//
// Exits with 1 if a target is not met, against the check the server makes
// or against the plain one, or if the server did not end well.
//
// Usage: lsp_bench [--kb N] [--changes N]     (defaults: 1024 KB, 200 changes)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "check.h"
#include "generator.h"

extern char** environ;

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20240501;
const std::string kUri = "file:///bench/big.mod";

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

std::string Program(std::uint64_t bytes) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  GenerateProgram(Profile::Typical, bytes, kSeed, out);
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

// The server as a child process, and the client's end of its pipes.
class Server {
 public:
  Server() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(PARSER_EXE), const_cast<char*>("--lsp"), nullptr};
    if (posix_spawn(&pid_, PARSER_EXE, &actions, nullptr, argv, environ) != 0) {
      std::fprintf(stderr, "lsp_bench: cannot start %s\n", PARSER_EXE);
      std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }

  void Send(const Json& message) { SendFrame(FrameOf(message)); }

  static std::string FrameOf(const Json& message) {
    const std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  // A message made beforehand, so that making it is not timed.
  void SendFrame(const std::string& frame) {
    for (std::size_t at = 0; at < frame.size();) {
      const ssize_t put = write(to_, frame.data() + at, frame.size() - at);
      if (put <= 0) std::exit(2);
      at += static_cast<std::size_t>(put);
    }
  }

  // The body of the next message from the server, unparsed.
  std::string ReceiveBody() {
    std::size_t blank;
    while ((blank = buffer_.find("\r\n\r\n")) == std::string::npos) Fill();
    const std::size_t length = std::stoul(buffer_.substr(std::strlen("Content-Length: "), blank));
    while (buffer_.size() < blank + 4 + length) Fill();
    std::string body = buffer_.substr(blank + 4, length);
    buffer_.erase(0, blank + 4 + length);
    return body;
  }

  // The next message from the server.
  Json Receive() { return Json::parse(ReceiveBody()); }

  // The next publishDiagnostics, which must be for `version` and hold the
  // diagnostic coded `code` alone, or nothing for an empty code.
  void ReceiveDiagnostics(int version, std::string_view code) {
    for (;;) {
      const Json message = Receive();
      if (message.value("method", "") != "textDocument/publishDiagnostics") continue;
      const Json& diagnostics = message["params"]["diagnostics"];
      const bool expected = code.empty() ? diagnostics.empty()
                                         : diagnostics.size() == 1 && diagnostics[0].value("code", "") == code;
      if (message["params"]["version"] != version || !expected) {
        std::fprintf(stderr, "lsp_bench: unexpected diagnostics: %.300s\n", message.dump().c_str());
        std::exit(2);
      }
      return;
    }
  }

  int Finish() {
    Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    Receive();
    Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    close(to_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(from_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void Fill() {
    char block[65536];
    const ssize_t got = read(from_, block, sizeof block);
    if (got <= 0) {
      std::fprintf(stderr, "lsp_bench: the server has gone\n");
      std::exit(2);
    }
    buffer_.append(block, static_cast<std::size_t>(got));
  }

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffer_;
};

// A document the benchmark edits: its text and the code of the one
// diagnostic that its check ends with (empty: the text is clean).
struct Document {
  const char* title;
  std::string text;
  std::string_view code;
};

// The code of the diagnostic that ends `result`, empty if it is clean.
std::string_view ErrorCode(const CheckResult& result) {
  const Finding* error = result.Error();
  return error ? error->code : std::string_view();
}

struct Timing {
  const Document* document;
  CheckOptions options;
  int runs;
  std::vector<double> ms;
};

// The checks run on the run stack, as in the server, each a direct call.
void TimeChecks(void* context) {
  auto& timing = *static_cast<Timing*>(context);
  for (int i = 0; i < timing.runs; ++i) {
    const auto start = Clock::now();
    const CheckResult result = CheckText(timing.document->text, timing.options);
    timing.ms.push_back(Milliseconds(Clock::now() - start));
    if (ErrorCode(result) != timing.document->code) {
      std::fprintf(stderr, "lsp_bench: the %s checks as \"%.*s\", not \"%.*s\"\n", timing.document->title,
                   static_cast<int>(ErrorCode(result).size()), ErrorCode(result).data(),
                   static_cast<int>(timing.document->code.size()), timing.document->code.data());
      std::exit(2);
    }
  }
}

double MedianCheck(const Document& document, CheckOptions options, int runs) {
  Timing timing{&document, options, runs, {}};
  if (!OnRunStack(TimeChecks, &timing)) std::exit(2);
  return Median(timing.ms);
}

int LineOf(const std::string& text, std::size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// A server with `document` open as version 1.
void OpenIn(Server& server, const Document& document) {
  server.Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", Json::object()}}}});
  server.Receive();
  server.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
  server.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
               {"params", {{"textDocument", {{"uri", kUri}, {"languageId", "mod"}, {"version", 1}, {"text", document.text}}}}}});
  server.ReceiveDiagnostics(1, document.code);
}

Json DidChange(int version, Json changes) {
  return {{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
          {"params", {{"textDocument", {{"uri", kUri}, {"version", version}}}, {"contentChanges", std::move(changes)}}}};
}

// The change of version `version` of the one-blank changes: even versions
// insert a blank at the start, odd ones take it out again.
Json OneBlank(int version) {
  const Json at0 = {{"line", 0}, {"character", 0}};
  const Json at1 = {{"line", 0}, {"character", 1}};
  return version % 2 == 0 ? Json{{"range", {{"start", at0}, {"end", at0}}}, {"text", " "}}
                          : Json{{"range", {{"start", at0}, {"end", at1}}}, {"text", ""}};
}

// The time from each of `changes` changes to `document` to its diagnostics;
// `status` is the server's exit status.
std::vector<double> EditLatency(const Document& document, int changes, int& status) {
  Server server;
  OpenIn(server, document);
  std::vector<double> latency;
  for (int version = 2; version < changes + 2; ++version) {
    const Json message = DidChange(version, {OneBlank(version)});
    const auto start = Clock::now();
    server.Send(message);
    server.ReceiveDiagnostics(version, document.code);
    latency.push_back(Milliseconds(Clock::now() - start));
  }
  status = server.Finish();
  return latency;
}

// The times of sending each of `frames` in turn (didChange versions from 2
// on) to receiving its diagnostics.
std::vector<double> ChangeLatency(Server& server, const Document& document, const std::vector<std::string>& frames) {
  std::vector<double> latency;
  int version = 2;
  for (const std::string& frame : frames) {
    const auto start = Clock::now();
    server.SendFrame(frame);
    server.ReceiveDiagnostics(version++, document.code);
    latency.push_back(Milliseconds(Clock::now() - start));
  }
  return latency;
}

struct FullSync {
  double open, change;  // medians, ms
};

// A client that sends the whole text: didOpen of a fresh document (closed
// again after its diagnostics), and didChange with the whole text, the
// text and the text after one more blank in turn.
FullSync FullSyncLatency(const Document& document, int runs) {
  Server server;
  OpenIn(server, document);
  std::vector<double> opens;
  for (int i = 0; i < runs; ++i) {
    const std::string uri = "file:///bench/open" + std::to_string(i) + ".mod";
    const std::string frame = Server::FrameOf(
        {{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
         {"params", {{"textDocument", {{"uri", uri}, {"languageId", "mod"}, {"version", 1}, {"text", document.text}}}}}});
    const auto start = Clock::now();
    server.SendFrame(frame);
    server.ReceiveDiagnostics(1, document.code);
    opens.push_back(Milliseconds(Clock::now() - start));
    server.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didClose"}, {"params", {{"textDocument", {{"uri", uri}}}}}});
    server.Receive();
  }
  const std::string frames[] = {Server::FrameOf(DidChange(0, {{{"text", " " + document.text}}})),
                                Server::FrameOf(DidChange(0, {{{"text", document.text}}}))};
  std::vector<std::string> changes;
  for (int version = 2; version < runs + 2; ++version) {
    // The version is the only difference between the frames of one text.
    std::string frame = frames[version % 2];
    const std::string from = "\"version\":0", to = "\"version\":" + std::to_string(version);
    const std::size_t at = frame.rfind(from);
    frame.replace(at, from.size(), to);
    frame.replace(0, frame.find("\r\n"), "Content-Length: " + std::to_string(frame.size() - frame.find("\r\n\r\n") - 4));
    changes.push_back(std::move(frame));
  }
  const double change = Median(ChangeLatency(server, document, changes));
  server.Finish();
  return {Median(opens), change};
}

constexpr int kManyEdits = 20000;

// The order of the edits of one didChange.
enum class EditOrder { LastToFirst, FirstToLast, PastTheEnd };

// One didChange of kManyEdits one-character edits, a blank put at the
// start of every other line and then taken away again, the edits sent last
// to first or first to last; or each on a line of its own past the text's
// end, first to last, so that all stand at its end (the taking away there
// changes nothing). The median over `runs` changes.
double ManyEditsLatency(const Document& document, int runs, EditOrder order) {
  const int lines = static_cast<int>(std::count(document.text.begin(), document.text.end(), '\n'));
  if (lines < 2 * kManyEdits) {
    std::fprintf(stderr, "lsp_bench: the document has too few lines for %d edits\n", kManyEdits);
    std::exit(2);
  }
  Json insert = Json::array(), remove = Json::array();
  for (int i = 0; i < kManyEdits; ++i) {
    const int line = order == EditOrder::LastToFirst ? 2 * (kManyEdits - 1 - i)
                     : order == EditOrder::FirstToLast ? 2 * i
                                                       : lines + 1 + i;
    const Json at0 = {{"line", line}, {"character", 0}};
    const Json at1 = {{"line", line}, {"character", 1}};
    insert.push_back({{"range", {{"start", at0}, {"end", at0}}}, {"text", " "}});
    remove.push_back({{"range", {{"start", at0}, {"end", at1}}}, {"text", ""}});
  }
  Server server;
  OpenIn(server, document);
  std::vector<std::string> frames;
  for (int version = 2; version < runs + 2; ++version)
    frames.push_back(Server::FrameOf(DidChange(version, version % 2 == 0 ? insert : remove)));
  const double median = Median(ChangeLatency(server, document, frames));
  server.Finish();
  return median;
}

// The line and character of byte `offset` of an ASCII text.
Json PositionOf(const std::string& text, std::size_t offset) {
  const std::size_t lineStart = text.rfind('\n', offset - 1) + 1;
  return {{"line", LineOf(text, offset) - 1}, {"character", offset - lineStart}};
}

struct RequestTiming {
  std::string method;
  double median;
};

// Each request the server answers, `runs` times, on the name x0 (a global
// used all through the program) in an assignment near the document's end.
std::vector<RequestTiming> RequestLatency(const Document& document, int runs) {
  // Before the unknown name, where there is one: the check got that far.
  const std::size_t use = document.text.rfind(":= x0", document.text.find("undeclared0"));
  if (use == std::string::npos) {
    std::fprintf(stderr, "lsp_bench: the generated program never assigns x0\n");
    std::exit(2);
  }
  const Json doc = {{"uri", kUri}};
  const Json at = PositionOf(document.text, use + 3);
  const Json atName = {{"textDocument", doc}, {"position", at}};
  const Json whole = {{"start", {{"line", 0}, {"character", 0}}}, {"end", at}};
  Json references = atName, rename = atName, completion = atName, action = {{"textDocument", doc}};
  references["context"] = {{"includeDeclaration", true}};
  rename["newName"] = "renamed0";
  completion["position"]["character"] = at["character"].get<int>() - 1;  // before the name: an operand
  action["range"] = whole;
  action["context"] = {{"diagnostics", Json::array()}};
  const std::pair<const char*, Json> requests[] = {
      {"textDocument/documentSymbol", {{"textDocument", doc}}},
      {"textDocument/foldingRange", {{"textDocument", doc}}},
      {"textDocument/definition", atName},
      {"textDocument/hover", atName},
      {"textDocument/references", references},
      {"textDocument/documentHighlight", atName},
      {"textDocument/prepareRename", atName},
      {"textDocument/rename", rename},
      {"textDocument/completion", completion},
      {"textDocument/codeAction", action},
  };
  Server server;
  OpenIn(server, document);
  std::vector<RequestTiming> timings;
  int id = 10;
  int version = 2;
  for (const auto& [method, params] : requests) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      // Each request follows a change, as while typing, so that none finds
      // the work of an earlier one (the line index) made already.
      server.Send(DidChange(version, {OneBlank(version)}));
      server.ReceiveDiagnostics(version++, document.code);
      Json request = {{"jsonrpc", "2.0"}, {"id", ++id}, {"method", method}, {"params", params}};
      if (version % 2 == 1) {
        // The text starts with a blank now: the first line's places move.
        if (request["params"].contains("position") && request["params"]["position"]["line"] == 0)
          request["params"]["position"]["character"] = request["params"]["position"]["character"].get<int>() + 1;
      }
      const std::string frame = Server::FrameOf(request);
      // Until the reply has arrived; the client's own reading of it is
      // not the server's time.
      const auto start = Clock::now();
      server.SendFrame(frame);
      const std::string body = server.ReceiveBody();
      ms.push_back(Milliseconds(Clock::now() - start));
      const Json reply = Json::parse(body);
      if (reply.value("id", 0) != id) {
        std::fprintf(stderr, "lsp_bench: not the reply to %s: %.300s\n", method, body.c_str());
        std::exit(2);
      }
      if (reply.contains("error")) {
        std::fprintf(stderr, "lsp_bench: %s failed: %.300s\n", method, reply.dump().c_str());
        std::exit(2);
      }
    }
    timings.push_back({method, Median(ms)});
  }
  server.Finish();
  return timings;
}

// Prints a target's verdict; true if it is met.
bool Verdict(const char* against, double check, double median) {
  const double target = 2 * check + 1;
  const bool met = median <= target;
  std::printf("  target against %-22s at most 2 x %.3f + 1 = %.3f ms: %s\n", against, check, target,
              met ? "met" : "NOT met");
  return met;
}

// Prints one figure against its target; true if it is met.
bool Against(const char* what, double ms, const char* target, double limit) {
  const bool met = ms <= limit;
  std::printf("  %-44s %8.3f ms  (target %s = %.3f ms: %s)\n", what, ms, target, limit, met ? "met" : "NOT met");
  return met;
}

// Measures one document and prints its figures; true if every target is
// met and the server ended well.
bool Measure(const Document& document, int changes) {
  int status = -1;
  const std::vector<double> latency = EditLatency(document, changes, status);
  // With the options the server checks with: names, hints and all errors.
  const double check =
      MedianCheck(document, {.recordNames = true, .hints = true, .allErrors = true}, changes);
  const double plain = MedianCheck(document, {}, changes);
  const double median = Median(latency);
  std::printf("%s (server exit status %d):\n", document.title, status);
  std::printf("  check once, as the server does (median):   %8.3f ms\n", check);
  std::printf("  check once, plain (median):                %8.3f ms\n", plain);
  std::printf("  didChange -> publishDiagnostics (median):  %8.3f ms  (p90 %.3f ms, best %.3f ms)\n", median,
              Percentile(latency, 0.9), Percentile(latency, 0.0));
  bool met = Verdict("the server's check:", check, median);
  met = Verdict("the plain check:", plain, median) && met;
  met = status == 0 && met;

  const int runs = std::max(changes / 10, 5);
  char twoPlain[64], onePlain[64];
  std::snprintf(twoPlain, sizeof twoPlain, "2 x %.3f + 1", plain);
  std::snprintf(onePlain, sizeof onePlain, "%.3f + 1", plain);
  std::printf(" the whole text sent (medians of %d):\n", runs);
  const FullSync full = FullSyncLatency(document, runs);
  met = Against("didOpen -> publishDiagnostics", full.open, twoPlain, 2 * plain + 1) && met;
  met = Against("full didChange -> publishDiagnostics", full.change, twoPlain, 2 * plain + 1) && met;

  std::printf(" one didChange of %d one-character edits (medians of %d):\n", kManyEdits, runs);
  char twiceWhole[64];
  std::snprintf(twiceWhole, sizeof twiceWhole, "2 x whole text %.3f", full.change);
  const std::pair<const char*, EditOrder> orders[] = {
      {"last to first -> publishDiagnostics", EditOrder::LastToFirst},
      {"first to last -> publishDiagnostics", EditOrder::FirstToLast},
      {"past the text's end -> publishDiagnostics", EditOrder::PastTheEnd},
  };
  for (const auto& [what, order] : orders)
    met = Against(what, ManyEditsLatency(document, runs, order), twiceWhole, 2 * full.change) && met;

  std::printf(" each request after a change, to its reply (medians of %d):\n", runs);
  for (const RequestTiming& timing : RequestLatency(document, runs))
    met = Against(timing.method.c_str(), timing.median, onePlain, plain + 1) && met;
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t kb = 1024;
  int changes = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--kb") == 0) kb = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--changes") == 0) changes = std::atoi(argv[i + 1]);
  }
  changes = std::max(changes, 2);
  const std::string clean = Program(kb * 1024);
  const Document documents[] = {
      {"the clean program", clean, ""},
      {"the same with one unknown name near its end", WithUnknownNameNearItsEnd(clean), "E4"},
  };
  std::printf("document: %.1f KB (typical profile), %d changes of one blank at its start\n",
              static_cast<double>(clean.size()) / 1024, changes);
  std::printf("server: %s --lsp, a child over pipes\n", PARSER_EXE);
  std::printf("unknown name: on line %d of %d\n", LineOf(documents[1].text, documents[1].text.rfind("undeclared0")),
              static_cast<int>(std::count(clean.begin(), clean.end(), '\n')));
  bool met = true;
  for (const Document& document : documents) met = Measure(document, changes) && met;
  return met ? 0 : 1;
}
