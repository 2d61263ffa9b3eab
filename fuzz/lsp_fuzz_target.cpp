// Fuzz target over the language server's message handling: the input is
// what a client sends, and the server must answer or skip every part of it,
// never crash, leak or hang. Every frame it writes must be one JSON-RPC 2.0
// object of exactly its Content-Length.
//
// The first byte says how the rest is read. Its low bit: 0 takes the rest
// as the raw byte stream (headers and all, for the framing); 1 takes it as
// message bodies separated by NUL bytes, each framed correctly, so that
// mutations reach the dispatch and the handlers. The other bits give the
// size of each read, so that frames straddle reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.h"
#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view frame) {
  std::fprintf(stderr, "lsp fuzz: %s:\n%.*s\n", what, static_cast<int>(frame.size()), frame.data());
  std::abort();
}

void CheckFrame(std::string_view frame) {
  constexpr std::string_view kPrefix = "Content-Length: ";
  const auto blank = frame.find("\r\n\r\n");
  if (!frame.starts_with(kPrefix) || blank == frame.npos) Fail("a frame without its header", frame);
  const std::string length(frame.substr(kPrefix.size(), blank - kPrefix.size()));
  const std::string_view body = frame.substr(blank + 4);
  if (std::to_string(body.size()) != length) Fail("a Content-Length that is wrong", frame);
  const auto message = nlohmann::json::parse(body, nullptr, false);
  if (message.is_discarded() || !message.is_object() || message.value("jsonrpc", "") != "2.0")
    Fail("a body that is no JSON-RPC 2.0 message", frame);
}

struct Input {
  std::string stream;
  std::size_t chunk;
  std::size_t at = 0;
};

void Serve(void* context) {
  auto& input = *static_cast<Input*>(context);
  lsp::Serve(
      [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, input.chunk, input.stream.size() - input.at});
        std::memcpy(buffer, input.stream.data() + input.at, n);
        input.at += n;
        return static_cast<std::ptrdiff_t>(n);
      },
      [](std::string_view frame) {
        CheckFrame(frame);
        return true;
      },
      [](std::string_view) {}, /*maxBody=*/1 << 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Input input{{}, static_cast<std::size_t>(data[0] >> 1) + 1};
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    input.stream = rest;
  } else {
    std::size_t start = 0;
    while (start <= rest.size()) {
      std::size_t end = rest.find('\0', start);
      if (end == rest.npos) end = rest.size();
      input.stream += lsp::Frame(rest.substr(start, end - start));
      start = end + 1;
    }
  }
  if (!OnRunStack(Serve, &input)) std::abort();
  return 0;
}
