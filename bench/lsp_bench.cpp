// The language server's latency: after a change to a 1 MB document, the
// time from sending textDocument/didChange to receiving its
// publishDiagnostics, against the time of checking that text once in this
// process (with the names and hints the server asks for, and plainly).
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

  void Send(const Json& message) {
    const std::string body = message.dump();
    const std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (std::size_t at = 0; at < frame.size();) {
      const ssize_t put = write(to_, frame.data() + at, frame.size() - at);
      if (put <= 0) std::exit(2);
      at += static_cast<std::size_t>(put);
    }
  }

  // The next message from the server.
  Json Receive() {
    std::size_t blank;
    while ((blank = buffer_.find("\r\n\r\n")) == std::string::npos) Fill();
    const std::size_t length = std::stoul(buffer_.substr(std::strlen("Content-Length: "), blank));
    while (buffer_.size() < blank + 4 + length) Fill();
    Json message = Json::parse(buffer_.substr(blank + 4, length));
    buffer_.erase(0, blank + 4 + length);
    return message;
  }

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

// The time from each of `changes` changes to `document` to its diagnostics;
// `status` is the server's exit status.
std::vector<double> EditLatency(const Document& document, int changes, int& status) {
  Server server;
  server.Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", Json::object()}}}});
  server.Receive();
  server.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
  server.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
               {"params", {{"textDocument", {{"uri", kUri}, {"languageId", "mod"}, {"version", 1}, {"text", document.text}}}}}});
  server.ReceiveDiagnostics(1, document.code);

  const Json at0 = {{"line", 0}, {"character", 0}};
  const Json at1 = {{"line", 0}, {"character", 1}};
  std::vector<double> latency;
  for (int version = 2; version < changes + 2; ++version) {
    // Even versions insert a blank, odd ones take it out again.
    const Json change = version % 2 == 0 ? Json{{"range", {{"start", at0}, {"end", at0}}}, {"text", " "}}
                                    : Json{{"range", {{"start", at0}, {"end", at1}}}, {"text", ""}};
    const Json message = {{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
                          {"params", {{"textDocument", {{"uri", kUri}, {"version", version}}},
                                      {"contentChanges", Json::array({change})}}}};
    const auto start = Clock::now();
    server.Send(message);
    server.ReceiveDiagnostics(version, document.code);
    latency.push_back(Milliseconds(Clock::now() - start));
  }
  status = server.Finish();
  return latency;
}

// Prints a target's verdict; true if it is met.
bool Verdict(const char* against, double check, double median) {
  const double target = 2 * check + 1;
  const bool met = median <= target;
  std::printf("  target against %-22s at most 2 x %.3f + 1 = %.3f ms: %s\n", against, check, target,
              met ? "met" : "NOT met");
  return met;
}

// Measures one document and prints its figures; true if both targets are
// met and the server ended well.
bool Measure(const Document& document, int changes) {
  int status = -1;
  const std::vector<double> latency = EditLatency(document, changes, status);
  const double check = MedianCheck(document, {.recordNames = true, .hints = true}, changes);
  const double plain = MedianCheck(document, {}, changes);
  const double median = Median(latency);
  std::printf("%s (server exit status %d):\n", document.title, status);
  std::printf("  check once, with names and hints (median): %8.3f ms\n", check);
  std::printf("  check once, plain (median):                %8.3f ms\n", plain);
  std::printf("  didChange -> publishDiagnostics (median):  %8.3f ms  (p90 %.3f ms, best %.3f ms)\n", median,
              Percentile(latency, 0.9), Percentile(latency, 0.0));
  const bool server = Verdict("the server's check:", check, median);
  const bool plainMet = Verdict("the plain check:", plain, median);
  return server && plainMet && status == 0;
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
